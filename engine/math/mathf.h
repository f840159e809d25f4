// Scalar helpers for gameplay and physics: interpolation, clamping, angles in degrees,
// rounding, damping and 2-D noise. Typical values: angles 0..360, interpolation t 0..1,
// smoothDamp smoothTime 0.1..1 s with a 1/60 s step.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace engine::Mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// Smallest positive (denormal) float.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The lower bound is tested first, so clamp(5, 10, 0) is 10.
constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A float between bounds written as whole numbers: clamp(x, 0, 30) reads them as floats.
template <class Lo, class Hi>
  requires std::integral<Lo> || std::integral<Hi>
constexpr float clamp(float v, Lo lo, Hi hi) { return clamp(v, float(lo), float(hi)); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
// Where v sits between a and b, clamped to 0..1; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }

constexpr float sign(float f) { return f >= 0 ? 1.0f : -1.0f; }

// t - floor(t / length) * length: in [0, length) for a positive length, also for negative t.
inline float repeat(float t, float length) {
  if (length == 0) return 0;
  float r = t - std::floor(t / length) * length;
  // Rounding can land exactly on length (t = -1e-6, length = 360).
  if (length > 0 && r >= length) r -= length;
  if (length > 0 && r < 0) r = 0;
  return r;
}
// Bounces between 0 and length.
inline float pingPong(float t, float length) { return length - std::fabs(repeat(t, length * 2) - length); }

// Shortest signed turn from current to target, in (-180, 180].
inline float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// Like lerp, but the shortest way round (lerpAngle(350, 10, 0.5) is 360).
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}
inline float moveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = deltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return moveTowards(current, current + delta, maxDelta);
}

// Banker's rounding: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2. Independent of the FPU rounding mode.
inline float roundHalfEven(float f) {
  const float lower = std::floor(f);
  const float frac = f - lower;  // exact for every float
  if (frac > 0.5f) return lower + 1;
  if (frac < 0.5f) return lower;
  return std::fmod(lower, 2.0f) == 0 ? lower : lower + 1;
}
// 2.5 -> 3, -2.5 -> -3.
inline float roundHalfAway(float f) { return std::round(f); }
// The int versions expect results within int range.
inline int roundToIntHalfEven(float f) { return static_cast<int>(roundHalfEven(f)); }
inline int roundToIntHalfAway(float f) { return static_cast<int>(roundHalfAway(f)); }
inline int floorToInt(float f) { return static_cast<int>(std::floor(f)); }
inline int ceilToInt(float f) { return static_cast<int>(std::ceil(f)); }

// Equal within a relative 1e-6, or a few denormals near zero.
inline bool approximately(float a, float b) {
  const float tolerance = std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), kEpsilon * 8);
  return std::fabs(b - a) < tolerance;
}

// Hermite ease between from and to; t is clamped.
constexpr float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return from + (to - from) * t;
}

// Critically damped spring towards target; velocity carries over between calls.
// A smoothTime of 0 is treated as 1e-4 s so the step stays finite.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  smoothTime = std::fmax(1e-4f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A cheap rational stand-in for exp(-x), close enough for a spring.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  const float change = clamp(current - target, -maxChange, maxChange);
  const float clampedTarget = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = clampedTarget + (change + temp) * decay;
  // Never overshoot the real target.
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = 0;
  }
  return output;
}

// sRGB transfer functions for colour components in 0..1.
inline float gammaToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline float linearToGamma(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// 2-D gradient noise in 0..1, 0.5 at integer lattice points. Smooth (C2) and the same on
// every run: the permutation table is fixed at compile time. Repeats every 256 units.
float perlinNoise(float x, float y);

}  // namespace engine::Mathf
