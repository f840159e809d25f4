#include "engine/math/random.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

void Random::initState(uint32_t seed) {
  // splitmix32 spreads nearby seeds over the whole state.
  uint32_t x = seed;
  for (uint32_t& word : s_) {
    x += 0x9E3779B9u;
    uint32_t z = x;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    word = z ^ (z >> 16);
  }
  // The all-zero state never leaves zero.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

float Random::range(float min, float max) {
  const float r = min + (max - min) * value();
  // Rounding must not step past either end.
  return min <= max ? Mathf::clamp(r, min, max) : Mathf::clamp(r, max, min);
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
  // Multiply-shift with rejection of the short tail: no modulo bias.
  uint64_t product = static_cast<uint64_t>(nextU32()) * span;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>(-span) % span;
    while (low < threshold) {
      product = static_cast<uint64_t>(nextU32()) * span;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}

Vector3 Random::onUnitSphere() {
  const float z = range(-1.0f, 1.0f);
  const float phi = value() * 2.0f * Mathf::kPi;
  const float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 Random::insideUnitSphere() {
  // Radius as the cube root keeps the density uniform over the volume.
  const Vector3 direction = onUnitSphere();
  return direction * std::cbrt(value());
}

Vector2 Random::insideUnitCircle() {
  const float r = std::sqrt(value());
  const float phi = value() * 2.0f * Mathf::kPi;
  return {r * std::cos(phi), r * std::sin(phi)};
}

Quaternion Random::rotation() {
  // Uniform over the unit 3-sphere, hence over rotations.
  const float u1 = value();
  const float a = value() * 2.0f * Mathf::kPi;
  const float b = value() * 2.0f * Mathf::kPi;
  const float s1 = std::sqrt(1.0f - u1), s2 = std::sqrt(u1);
  return Quaternion{s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b), s2 * std::cos(b)}.normalized();
}

}  // namespace engine
