// Seedable random numbers for gameplay, AI and procedural placement: xoshiro128** with a
// 128-bit state, seeded through splitmix32. For a seed, nextU32(), value() and the ranges
// give the same stream on every run and platform; the geometric helpers also use libm.
// Not for cryptography. Typical use: Random rng(levelSeed); rng.range(0, 4).
#pragma once

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Random {
 public:
  explicit Random(uint32_t seed = 0) { initState(seed); }
  void initState(uint32_t seed);

  uint32_t nextU32() {
    const uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
  }

  // [0, 1], both ends included, in steps of 1 / (2^24 - 1).
  float value() { return static_cast<float>(nextU32() >> 8) * (1.0f / 16777215.0f); }
  // [min, max], both ends included.
  float range(float min, float max);
  // [min, max): never max; min when max <= min. Unbiased.
  int range(int min, int max);

  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
  Vector2 insideUnitCircle();
  // Uniformly distributed over all rotations.
  Quaternion rotation();

 private:
  static constexpr uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  uint32_t s_[4];
};

}  // namespace engine
