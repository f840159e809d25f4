// RGBA colours, each component a float 0..1 (a = 1 is opaque); from255() takes 0..255 values
// as art tools show them. Arithmetic is unclamped (HDR tints are fine); saturated() clamps.
#pragma once

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

// A plain value with no range check on its components; a default Color is opaque black.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  // Dividing by a float avoids integer division: from255(255, 51, 0) is about (1, 0.2, 0, 1).
  // Values above 255 are not clamped and come out above 1.
  static constexpr Color from255(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 1, 0, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color grey() { return gray(); }
  // Transparent black, so a lerp from here to white() passes through half-transparent grey, not
  // half-transparent white.
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  // t is clamped to 0..1.
  static constexpr Color lerp(Color a, Color b, float t) {
    t = Mathf::clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }

  // Each component is clamped alone, which can shift the hue: (2, 0.5, 0) becomes (1, 0.5, 0).
  constexpr Color saturated() const {
    return {Mathf::clamp01(r), Mathf::clamp01(g), Mathf::clamp01(b), Mathf::clamp01(a)};
  }
};

// Alpha takes part in the arithmetic like the other components: the sum of two opaque colours has
// a = 2 until saturated() is applied.
constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
// Scales alpha too: white() * 0.5f is half transparent, not just darker.
constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
constexpr Color operator*(float s, Color x) { return x * s; }
// Exact comparison; for computed colours use approxEqual, since rounding can differ in the last
// bits.
constexpr bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
constexpr bool operator!=(Color x, Color y) { return !(x == y); }

// The tolerance applies to each component separately, alpha included, and a NaN component makes
// the result false.
inline bool approxEqual(Color x, Color y, float eps = 1e-5f) {
  return std::fabs(x.r - y.r) <= eps && std::fabs(x.g - y.g) <= eps && std::fabs(x.b - y.b) <= eps &&
         std::fabs(x.a - y.a) <= eps;
}

}  // namespace engine
