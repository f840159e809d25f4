#include "engine/math/mathf.h"

#include <array>
#include <cstdint>

namespace engine::Mathf {
namespace {

// A fixed shuffle of 0..255, made at compile time so every build and run agrees.
constexpr std::array<uint8_t, 512> makePermutation() {
  std::array<uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
  uint32_t state = 0x9E3779B9u;
  for (int i = 255; i > 0; --i) {
    // splitmix32 step
    state += 0x9E3779B9u;
    uint32_t z = state;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    const int j = static_cast<int>(z % static_cast<uint32_t>(i + 1));
    const uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
  std::array<uint8_t, 512> doubled{};
  for (int i = 0; i < 512; ++i) doubled[i] = p[i & 255];
  return doubled;
}

constexpr std::array<uint8_t, 512> kPerm = makePermutation();

// Eight unit gradients, 45 degrees apart.
constexpr float kDiag = 0.70710678f;
constexpr float kGradX[8] = {1, kDiag, 0, -kDiag, -1, -kDiag, 0, kDiag};
constexpr float kGradY[8] = {0, kDiag, 1, kDiag, 0, -kDiag, -1, -kDiag};

inline float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

inline float gradient(int hash, float dx, float dy) { return kGradX[hash & 7] * dx + kGradY[hash & 7] * dy; }

// Lattice cell of a coordinate, wrapped to the table's 256 period.
inline int cell(float floored) { return static_cast<int>(std::fmod(floored, 256.0f)) & 255; }

}  // namespace

float perlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const float x0 = std::floor(x), y0 = std::floor(y);
  const int xi = cell(x0), yi = cell(y0);
  const float fx = x - x0, fy = y - y0;
  const int a = kPerm[xi] + yi, b = kPerm[xi + 1] + yi;
  const float n00 = gradient(kPerm[a], fx, fy);
  const float n10 = gradient(kPerm[b], fx - 1, fy);
  const float n01 = gradient(kPerm[a + 1], fx, fy - 1);
  const float n11 = gradient(kPerm[b + 1], fx - 1, fy - 1);
  const float u = fade(fx), v = fade(fy);
  const float n = lerpUnclamped(lerpUnclamped(n00, n10, u), lerpUnclamped(n01, n11, u), v);
  // Unit gradients keep n within +-sqrt(2)/2.
  return clamp01(0.5f + n * kDiag);
}

}  // namespace engine::Mathf
