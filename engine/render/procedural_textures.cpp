/*
 * Computes ground, road and effect images from integer-hashed noise. Each generator passes a
 * shading function of (u, v) to make(), which wraps it in a callback that fills the RGBA bytes
 * later. The shaders blend fixed colours by tileNoise() and fbm(), and both of these rest on
 * lattice() and hash(). No state is kept between calls, so a pixel depends just on its
 * coordinates, the size and the seed.
 */
#include "engine/render/procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/mathf.h"

namespace engine::ProceduralTextures {

namespace {

// Relies on unsigned overflow wrapping around. The shifts fold high bits into the low ones, which
// lattice() keeps.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float lattice(int x, int y, int period, std::uint32_t seed) {
  // The second modulo brings negative cells into range: with period 4, cell -1 becomes 3 and cell
  // 4 becomes 0, which is what makes opposite edges match.
  const auto wrap = [period](int v) { return std::uint32_t(((v % period) + period) % period); };
  // 24 bits convert to float exactly, so the result spans 0 to 1 inclusive.
  return float(hash(wrap(x), wrap(y), seed) & 0xFFFFFF) / float(0xFFFFFF);
}

// Value noise on a lattice of `period` cells across the texture: wraps at the edges.
float tileNoise(float u, float v, int period, std::uint32_t seed) {
  const float x = u * float(period), y = v * float(period);
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  // Smoothstep weights have zero slope at the cell borders, which hides the grid that plain linear
  // blending would show.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
  const float c = lattice(x0, y0 + 1, period, seed), d = lattice(x0 + 1, y0 + 1, period, seed);
  return Mathf::lerpUnclamped(Mathf::lerpUnclamped(a, b, sx), Mathf::lerpUnclamped(c, d, sx), sy);
}

// Sums octaves of halving strength and doubling period; whole-number periods keep the sum
// tileable. Needs at least one octave, since zero would divide 0 by 0.
float fbm(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
  float sum = 0, amplitude = 0.5f, total = 0;
  int period = basePeriod;
  for (int o = 0; o < octaves; ++o) {
    // A different seed per octave keeps the layers from sharing lattice values.
    sum += tileNoise(u, v, period, seed + std::uint32_t(o) * 101u) * amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    period *= 2;
  }
  // Brings the sum back to 0..1: four octaves total 0.9375.
  return sum / total;
}

// A texture whose pixels are shaded on their first read (a headless run never reads them).
template <class Shade>
std::shared_ptr<Texture> make(int size, const char* name, Shade shade) {
  size = std::max(4, size);
  // Captures by value because the callback can run after make() has returned.
  auto t = std::make_shared<Texture>(size, size, [size, shade] {
    std::vector<std::uint8_t> px(std::size_t(size) * std::size_t(size) * 4);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Samples at pixel centres. Channels must be within 0..1 before the conversion to bytes
        // below.
        const Color c = shade((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size)).saturated();
        std::uint8_t* p = &px[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
        p[0] = std::uint8_t(std::lround(c.r * 255)), p[1] = std::uint8_t(std::lround(c.g * 255));
        p[2] = std::uint8_t(std::lround(c.b * 255)), p[3] = std::uint8_t(std::lround(c.a * 255));
      }
    }
    return px;
  });
  t->setName(name);
  return t;
}

Color mix(Color a, Color b, float t) { return Color::lerp(a, b, t); }

}  // namespace

std::shared_ptr<Texture> grass(int size, std::uint32_t seed) {
  return make(size, "Grass", [seed](float u, float v) {
    const float patches = fbm(u, v, 4, 4, seed);
    const float blades = tileNoise(u, v, 64, seed + 7);
    Color c = mix(Color::from255(78, 122, 48), Color::from255(118, 150, 62), patches);
    return mix(c, Color::from255(60, 98, 40), blades * 0.35f);
  });
}

std::shared_ptr<Texture> dirt(int size, std::uint32_t seed) {
  return make(size, "Dirt", [seed](float u, float v) {
    const float n = fbm(u, v, 4, 5, seed);
    const float pebbles = tileNoise(u, v, 48, seed + 3);
    Color c = mix(Color::from255(112, 84, 58), Color::from255(148, 114, 80), n);
    // Only noise peaks become pebbles, and they fade in from the threshold: 0.9 gives a weight of
    // 0.4, 1.0 gives 0.8.
    return pebbles > 0.8f ? mix(c, Color::from255(170, 150, 128), (pebbles - 0.8f) * 4) : c;
  });
}

std::shared_ptr<Texture> sand(int size, std::uint32_t seed) {
  return make(size, "Sand", [seed](float u, float v) {
    // Twelve whole waves along v let the ripples meet at the seam; a fractional count would break
    // there. The noise bends them by up to 2.5 waves.
    const float ripples = 0.5f + 0.5f * std::sin((v * 12 + fbm(u, v, 4, 3, seed) * 2.5f) * 2 * Mathf::kPi);
    const float grain = tileNoise(u, v, 96, seed + 5);
    return mix(Color::from255(206, 184, 138), Color::from255(226, 208, 162), ripples * 0.6f + grain * 0.4f);
  });
}

std::shared_ptr<Texture> rock(int size, std::uint32_t seed) {
  return make(size, "Rock", [seed](float u, float v) {
    const float n = fbm(u, v, 4, 5, seed);
    // Distance from the noise's mid value, so small values trace thin winding lines where it
    // crosses 0.5.
    const float cracks = std::fabs(tileNoise(u, v, 16, seed + 9) - 0.5f);
    const float grain = tileNoise(u, v, 64, seed + 2);
    Color c = mix(Color::from255(104, 100, 96), Color::from255(150, 144, 136), n * 0.8f + grain * 0.2f);
    return cracks < 0.025f ? c * 0.85f : c;
  });
}

std::shared_ptr<Texture> asphalt(int size, std::uint32_t seed) {
  return make(size, "Asphalt", [seed](float u, float v) {
    const float grain = tileNoise(u, v, 96, seed) * 0.6f + fbm(u, v, 4, 3, seed + 1) * 0.4f;
    Color c = mix(Color::from255(52, 54, 58), Color::from255(78, 80, 84), grain);
    const Color paint = Color::from255(236, 236, 228);
    const bool edge = (u > 0.05f && u < 0.08f) || (u > 0.92f && u < 0.95f);
    // Four dashes along v, each painted for the first half of its quarter: 0 to 0.125, then 0.25
    // to 0.375.
    const bool centre = std::fabs(u - 0.5f) < 0.015f && std::fmod(v * 4, 1.0f) < 0.5f;
    // Up to a quarter of the asphalt shows through, so the paint looks worn.
    if (edge || centre) c = mix(paint, c, grain * 0.25f);
    c.a = 1;
    return c;
  });
}

std::shared_ptr<Texture> detailNoise(int size, std::uint32_t seed) {
  return make(size, "Detail noise", [seed](float u, float v) {
    // The weights add up to 1, keeping the result in 0..1.
    const float n = tileNoise(u, v, 32, seed) * 0.5f + tileNoise(u, v, 64, seed + 1) * 0.3f + tileNoise(u, v, 128, seed + 2) * 0.2f;
    return Color{n, n, n, 1};
  });
}

std::shared_ptr<Texture> softDot(int size) {
  auto t = make(size, "Soft dot", [](float u, float v) {
    // Reaches 1 at the middle of each side and exceeds it in the corners, where the clamp below
    // gives alpha 0.
    const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
    const float a = Mathf::clamp01(1 - r);
    return Color{1, 1, 1, a * a * (3 - 2 * a)};
  });
  t->setWrapMode(WrapMode::Clamp);
  return t;
}

}  // namespace engine::ProceduralTextures
