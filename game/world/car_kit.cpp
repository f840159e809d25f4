/*
 * Makes the parts that cars are dressed with: trim, wheel and decal pictures, wheel and spoiler
 * meshes, the map marker, the nitro flames and the materials for them. Pictures are computed pixel
 * by pixel from small shading functions, and meshes are collected in a Builder that hands its
 * arrays over to an engine mesh. The constructor prepares what does not depend on a particular
 * car. Wheels and far bodies are made at the first request and kept in maps, while paints, glass,
 * decals and spoilers are put together at each call. Wheel meshes and the wheel picture share one
 * texture layout, so they must change together.
 */
#include "game/world/car_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/math/mathf.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/texture.h"
#include "game/world/car_shape.h"

namespace game {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
namespace Mathf = engine::Mathf;

namespace {

// Calls shade once per pixel with u and v at the pixel's centre, so both stay strictly between 0
// and 1 and int(u * 4) can never reach 4. Row 0 holds the smallest v.
std::shared_ptr<engine::Texture> picture(int w, int h, const char* name, const std::function<Color(float, float)>& shade) {
  std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The colour is limited before it becomes bytes, since a channel above 1 would wrap round:
      // 1.2 gives 306, which a byte stores as 50.
      const Color c = shade((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h)).saturated();
      std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      p[0] = std::uint8_t(std::lround(c.r * 255)), p[1] = std::uint8_t(std::lround(c.g * 255));
      p[2] = std::uint8_t(std::lround(c.b * 255)), p[3] = std::uint8_t(std::lround(c.a * 255));
    }
  auto t = std::make_shared<engine::Texture>(w, h, std::move(px));
  t->setName(name);
  return t;
}

// The trim's flat patches, laid out as trimUv() says.
std::shared_ptr<engine::Texture> trimPicture() {
  // Listed in the order of the Trim values. The array takes its size from the enum, so a value
  // added there without a colour here still compiles and gets a default Color.
  const Color patch[int(Trim::Count)] = {
      Color::from255(20, 20, 22),    Color::from255(6, 7, 9),       Color::from255(34, 36, 40),
      Color::from255(250, 250, 240), Color::from255(210, 24, 20),   Color::from255(232, 232, 222),
      Color::from255(200, 202, 208), Color::from255(18, 18, 20),    Color::from255(180, 182, 188)};
  auto t = picture(32, 32, "Car Trim", [&](float u, float v) {
    // The picture is a grid of 4 by 4 cells, 8 pixels each, counted row by row. Pixel (20, 9) lies
    // in column 2 of row 1 and so shows patch 6. Cells past the last patch are white.
    const int k = int(v * 4) * 4 + int(u * 4);
    return k < int(Trim::Count) ? patch[k] : Color::white();
  });
  // Point sampling and no mipmaps keep neighbouring patches from blending into each other.
  t->setFilterMode(engine::FilterMode::Point);
  t->setMipmaps(false);
  t->setWrapMode(engine::WrapMode::Clamp);
  return t;
}

// Ten rows, one per wheel style: tread, sidewall, the dark between the spokes, the rim.
constexpr int kWheelRows = 16;
// The row number is the wheel style, so these colours pair with the cases of spokes() by position.
const Color kRimColors[kWheelStyles] = {
    Color::from255(196, 198, 204), Color::from255(70, 72, 78),   Color::from255(24, 24, 26),
    Color::from255(236, 236, 232), Color::from255(212, 168, 64), Color::from255(150, 152, 160),
    Color::from255(150, 104, 60),  Color::from255(210, 212, 216), Color::from255(178, 26, 22),
    Color::from255(228, 230, 236)};

Vector2 wheelUv(int style, float texel) { return {(texel + 0.5f) / 4, (float(style) + 0.5f) / float(kWheelRows)}; }

std::shared_ptr<engine::Texture> wheelPicture() {
  auto t = picture(4, kWheelRows, "Car Wheels", [](float u, float v) {
    // The picture has more rows than there are styles; the spare ones repeat the last style's
    // colour.
    const int texel = int(u * 4), row = std::min(int(v * kWheelRows), kWheelStyles - 1);
    switch (texel) {
      case 0: return Color::from255(22, 22, 24);
      case 1: return Color::from255(40, 40, 43);
      case 2: return Color::from255(14, 14, 16);
      default: return kRimColors[row];
    }
  });
  // Smaller mip levels would average the rows and mix the colours of different styles.
  t->setMipmaps(false);
  t->setFilterMode(engine::FilterMode::Bilinear);
  t->setWrapMode(engine::WrapMode::Clamp);
  return t;
}

// How much of the rim face is metal at radius r (0 hub .. 1 lip) and angle t (radians): 0 the
// dark gaps, 1 the spokes.
float spokes(int style, float r, float t) {
  // 1 on the arms of an n-armed star (turned by `offset`, curving with `twist`), 0 between them.
  auto arms = [&](int n, float width, float twist = 0, float offset = 0) {
    // Folds the whole turn into one sector, with a running from minus half a sector to plus half
    // and the arm lying at a = 0. The 20 pi added is ten full turns, a whole number of sectors for
    // any n, so it keeps fmod's input positive without turning the star. With five arms a sector
    // is 1.257 rad; at r = 0.5 and width 0.3, w is 0.3075, so the arm is solid up to 0.215 rad
    // from its middle and gone at 0.3075.
    const float sector = 2 * Mathf::kPi / float(n);
    const float a = std::fmod(t + offset + twist * r + 20 * Mathf::kPi, sector) - sector / 2;
    const float w = width * (1.25f - 0.45f * r);  // arms taper towards the lip
    return 1 - edgeStep(w * 0.7f, w, std::fabs(a));
  };
  // Metal near the centre and at the edge whatever the style, so that the arms join a hub and a
  // closed ring.
  const float hub = 1 - edgeStep(0.22f, 0.3f, r), lip = edgeStep(0.88f, 0.95f, r);
  float m = 0;
  switch (style) {
    case 0: m = arms(5, 0.3f); break;
    case 1: m = arms(10, 0.13f); break;
    case 2: m = arms(6, 0.22f); break;
    case 3: {  // a steel dish with eight holes
      const float sector = 2 * Mathf::kPi / 8, a = std::fmod(t + 20 * Mathf::kPi, sector) - sector / 2;
      m = edgeStep(0.07f, 0.1f, std::hypot(r - 0.6f, a * 0.6f));
      break;
    }
    case 4: m = std::max(arms(12, 0.1f), 1 - edgeStep(0.02f, 0.05f, std::fabs(r - 0.6f))); break;
    // The twist turns the arm further as r grows, up to 1.6 rad at the lip, which bends the three
    // arms into a swirl.
    case 5: m = arms(3, 0.45f, 1.6f); break;
    // Five broad arms that split at r = 0.42 into pairs, each half shifted 0.17 rad to its side.
    case 6: m = r < 0.42f ? arms(5, 0.32f) : std::max(arms(5, 0.09f, 0, 0.17f), arms(5, 0.09f, 0, -0.17f)); break;
    // A nearly solid disc: four arcs at r = 0.72 are darkened, and only down to 0.1, not to a full
    // gap.
    case 7: m = 1 - 0.9f * (1 - edgeStep(0.04f, 0.07f, std::fabs(r - 0.72f))) * arms(4, 0.35f); break;
    case 8: m = arms(7, 0.17f, 1.1f); break;
    default: m = arms(8, 0.16f); break;
  }
  return std::max({m, hub, lip});
}

// A growing mesh with flat or given normals.
struct Builder {
  // The three vertex arrays grow together in add() and must stay equally long; t holds indices
  // into them, three to a triangle.
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<std::uint32_t> t;

  std::uint32_t add(Vector3 p, Vector3 normal, Vector2 u = {}) {
    v.push_back(p), n.push_back(normal), uv.push_back(u);
    return std::uint32_t(v.size() - 1);
  }
  // A triangle facing along `towards` (cross(b - a, c - a) points out).
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vector3 towards) {
    // The winding is checked against the wanted direction and turned if it is wrong, so callers
    // may give corners in either sense. The indices are copies, so the swap stays inside this
    // call.
    if (Vector3::dot(Vector3::cross(v[b] - v[a], v[c] - v[a]), towards) < 0) std::swap(b, c);
    t.insert(t.end(), {a, b, c});
  }
  void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal, Vector2 u = {}) {
    // The corners have to follow the outline, as the face is cut along a to c. Each quad gets four
    // vertices of its own, which keeps its edges hard, and a single uv gives it one flat colour.
    const std::uint32_t i = add(a, normal, u), j = add(b, normal, u), k = add(c, normal, u), l = add(d, normal, u);
    tri(i, j, k, normal);
    tri(i, k, l, normal);
  }
  // A box turned `pitch` degrees about x (nose down for a positive pitch), flat faces.
  void box(Vector3 centre, Vector3 size, float pitch = 0) {
    const float c = std::cos(pitch * Mathf::kDeg2Rad), s = std::sin(pitch * Mathf::kDeg2Rad);
    // The turn is about the box's own centre, because the centre is added afterwards.
    auto turn = [&](Vector3 p) { return Vector3{p.x, p.y * c - p.z * s, p.y * s + p.z * c}; };
    const Vector3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
      for (float sign : {-1.0f, 1.0f}) {
        // For each axis the other two span the face, and the sign tables walk round its four
        // corners. That makes six quads, 24 vertices in all. The normal is turned along with the
        // corners.
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        Vector3 corner[4];
        const float us[4] = {-1, 1, 1, -1}, ws[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
          Vector3 p{};
          p[axis] = sign * h[axis], p[u] = us[k] * h[u], p[w] = ws[k] * h[w];
          corner[k] = centre + turn(p);
        }
        Vector3 normal{};
        normal[axis] = sign;
        quad(corner[0], corner[1], corner[2], corner[3], turn(normal));
      }
  }
  // A wedge across x: its floor on y = 0 from z0 to z1, rising to `height` at z1 (a ducktail).
  void wedge(Vector3 at, float halfWidth, float chord, float height) {
    // The front edge lies at `at`, and the wedge runs back from there by `chord` along -z, rising
    // to `height` at its rear.
    const Vector3 f0{-halfWidth, 0, 0}, f1{halfWidth, 0, 0}, b0{-halfWidth, 0, -chord}, b1{halfWidth, 0, -chord};
    const Vector3 t0{-halfWidth, height, -chord}, t1{halfWidth, height, -chord};
    // The normal of the sloping top comes from two of its edges; the next line turns it upwards
    // should it point down.
    const Vector3 slope = Vector3::cross(f1 - f0, t0 - f0).normalized();
    quad(at + f0, at + f1, at + t1, at + t0, Vector3::dot(slope, {0, 1, 0}) > 0 ? slope : slope * -1.0f);
    quad(at + b0, at + b1, at + t1, at + t0, {0, 0, -1});
    quad(at + f0, at + f1, at + b1, at + b0, {0, -1, 0});
    for (float side : {-1.0f, 1.0f}) {
      const float x = side * halfWidth;
      const std::uint32_t a = add(at + Vector3{x, 0, 0}, {side, 0, 0}), b = add(at + Vector3{x, 0, -chord}, {side, 0, 0}),
                          c = add(at + Vector3{x, height, -chord}, {side, 0, 0});
      tri(a, b, c, {side, 0, 0});
    }
  }
  std::shared_ptr<engine::Mesh> build(const char* name, bool withUv = true) {
    auto m = std::make_shared<engine::Mesh>();
    m->setName(name);
    // The arrays are moved into the mesh, which leaves the Builder empty: each Builder makes one
    // mesh, and anything that reads b.v must run before this. Meshes for untextured materials skip
    // the uv.
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    if (withUv) m->setUv(std::move(uv));
    m->setTriangles(std::move(t));
    return m;
  }
};

// A tyre round the x axis with the style's rim in its outer (+x) face.
std::shared_ptr<engine::Mesh> makeWheel(int style, float radius, float width) {
  Builder b;
  constexpr int kSegments = 18, kRimSegments = 36, kRings = 4;
  // The rim's face lies 35 mm inside the tyre's side and its gaps go up to 55 mm deeper. A tyre
  // 0.19 wide has hw 0.095 and face 0.06. Widths of 0.07 or less would bring the face to the
  // middle of the wheel or past it.
  const float hw = width / 2, rim = radius * 0.68f, face = hw - 0.035f, depth = 0.055f;
  auto ring = [&](float r, float x, float angle) { return Vector3{x, r * std::cos(angle), r * std::sin(angle)}; };
  // The tyre: bands of a profile from the inner to the outer sidewall, each with its own normal.
  const Vector2 profile[] = {{-face, rim}, {-hw, radius - 0.05f}, {-hw + 0.03f, radius}, {hw - 0.03f, radius},
                             {hw, radius - 0.05f}, {face + 0.012f, rim}};
  // One entry for each band between two profile points: the third band is the tread, the others
  // sidewall.
  const float texel[] = {1, 1, 0, 1, 1};
  for (int p = 0; p + 1 < 6; ++p) {
    const Vector2 a = profile[p], c = profile[p + 1];
    const Vector2 along{c.x - a.x, c.y - a.y};
    // The profile's direction, turned a quarter, points outwards only while the points run from
    // the inner to the outer side. The tread runs along +x, for example, and gets a normal
    // straight out from the axle.
    const Vector2 out = Vector2{-along.y, along.x}.normalized();  // (x, r): away from the wheel
    for (int s = 0; s < kSegments; ++s) {
      const float t0 = 2 * Mathf::kPi * float(s) / kSegments, t1 = 2 * Mathf::kPi * float(s + 1) / kSegments;
      const float tm = 0.5f * (t0 + t1);
      const Vector3 normal{out.x, out.y * std::cos(tm), out.y * std::sin(tm)};
      b.quad(ring(a.y, a.x, t0), ring(a.y, a.x, t1), ring(c.y, c.x, t1), ring(c.y, c.x, t0), normal, wheelUv(style, texel[p]));
    }
  }
  // The rim's face: a polar grid whose gaps sink `depth` into the wheel.
  std::vector<std::uint32_t> grid;
  for (int k = 0; k <= kRings; ++k)
    for (int s = 0; s < kRimSegments; ++s) {
      const float r = float(k) / kRings, t = 2 * Mathf::kPi * float(s) / kRimSegments;
      // The centre ring counts as metal; its vertices all lie on the axle, where an angle means
      // nothing.
      const float m = k == 0 ? 1.0f : spokes(style, r, t);
      // Full metal stays on the surface, a full gap sinks by `depth`, and a mixed value lands on
      // the slope between. The outermost ring is never sunk, so it meets the lip, and the last
      // term bulges the hub out by 8 mm.
      const float x = face + 0.01f - depth * (1 - m) * (k == kRings ? 0.0f : 1.0f) + 0.008f * (1 - r);
      // The same m picks the colour, so the depth and the shade of a gap always agree.
      grid.push_back(b.add(ring(r * rim, x, t), {1, 0, 0}, wheelUv(style, 2 + m)));
    }
  // Segment 36 wraps back to 0. The ring needs no doubled vertices at the seam, since the uv
  // depends on m and not on the angle.
  auto at = [&](int k, int s) { return grid[std::size_t(k * kRimSegments + (s % kRimSegments))]; };
  for (int k = 0; k < kRings; ++k)
    for (int s = 0; s < kRimSegments; ++s) {
      b.tri(at(k, s), at(k + 1, s), at(k + 1, s + 1), {1, 0, 0});
      b.tri(at(k, s), at(k + 1, s + 1), at(k, s + 1), {1, 0, 0});
    }
  // Smooth normals over the rim face so the spokes catch the light.
  {
    std::vector<Vector3> acc(grid.size(), Vector3{});
    for (int k = 0; k < kRings; ++k)
      for (int s = 0; s < kRimSegments; ++s) {
        const std::uint32_t q[4] = {at(k, s), at(k + 1, s), at(k + 1, s + 1), at(k, s + 1)};
        // The cross product of the two diagonals grows with the area of the quad, so larger faces
        // weigh more in the sum. It also works next to the hub, where two corners fall together.
        Vector3 n = Vector3::cross(b.v[q[2]] - b.v[q[0]], b.v[q[3]] - b.v[q[1]]);
        if (n.x < 0) n = n * -1.0f;
        // The grid's vertices were added one after another, so subtracting the first index gives
        // the place in the sum. Adding other vertices during the grid loop would break this.
        for (std::uint32_t i : q) acc[i - grid[0]] += n;
      }
    for (std::size_t i = 0; i < grid.size(); ++i)
      if (acc[i].sqrMagnitude() > 1e-12f) b.n[grid[i]] = acc[i].normalized();
  }
  // The lip between the tyre and the rim face, and the plain inner face.
  for (int s = 0; s < kSegments; ++s) {
    const float t0 = 2 * Mathf::kPi * float(s) / kSegments, t1 = 2 * Mathf::kPi * float(s + 1) / kSegments;
    // The normals point to the axle, as this band is seen from inside the rim.
    b.quad(ring(rim, face + 0.012f, t0), ring(rim, face + 0.012f, t1), ring(rim * 0.98f, face - 0.03f, t1),
           ring(rim * 0.98f, face - 0.03f, t0), ring(-1, 0, 0.5f * (t0 + t1)), wheelUv(style, 3));
    // A fan of triangles in the dark texel closes the back. Only the +x side carries the spokes,
    // so a wheel must be turned round to show them on the car's other side.
    const std::uint32_t c = b.add({-face, 0, 0}, {-1, 0, 0}, wheelUv(style, 2));
    const std::uint32_t i = b.add(ring(rim, -face, t0), {-1, 0, 0}, wheelUv(style, 2));
    const std::uint32_t j = b.add(ring(rim, -face, t1), {-1, 0, 0}, wheelUv(style, 2));
    b.tri(c, i, j, {-1, 0, 0});
  }
  return b.build("Wheel");
}

// Twin stripes, a swoosh, a checker band, a rally roundel and chevrons. The left half of each
// picture is the body's side (u from the nose to the tail, v from the sill to the belt), the
// right half its top (u across the centre strip, v from the nose to the tail).
std::shared_ptr<engine::Texture> decalPicture(int design) {
  // The empty colour is white with zero alpha, so filtering along a white shape's edge fades the
  // alpha without darkening the colour.
  const Color none{1, 1, 1, 0}, white{1, 1, 1, 1}, black{0.03f, 0.03f, 0.04f, 1};
  // Near 1 for v between a and b with soft ends; the callers cut it at 0.5 to get a hard stripe.
  auto band = [](float v, float a, float b) { return edgeStep(a - 0.01f, a + 0.01f, v) * (1 - edgeStep(b - 0.01f, b + 0.01f, v)); };
  auto shade = [=](float u, float v) -> Color {
    const bool side = u < 0.5f;
    const float x = side ? u * 2 : u * 2 - 1;  // side: nose 0 .. tail 1; top: left 0 .. right 1
    switch (design) {
      case 0:
        if (side) return band(v, 0.12f, 0.2f) > 0.5f ? white : none;
        return std::max(band(x, 0.22f, 0.4f), band(x, 0.6f, 0.78f)) > 0.5f ? white : none;
      case 1: {
        if (!side) return none;
        // The line climbs from 0.15 to 0.9 while it thins towards the tail. At x = 0.5 it is
        // centred on 0.525 and is white for 0.054 to each side. d is the distance past that edge,
        // and the next 0.025 is outlined in black.
        const float centre = 0.15f + 0.75f * x, d = std::fabs(v - centre) - 0.09f * (1.1f - x);
        if (x < 0.12f || x > 0.96f) return none;
        if (d < 0) return white;
        return d < 0.025f ? black : none;
      }
      case 2: {
        const int cx = int(std::floor(x * (side ? 26.0f : 8.0f))), cy = int(std::floor(v * (side ? 8.0f : 26.0f)));
        const Color check = (cx + cy) % 2 ? white : black;
        // The limits fall on cell borders: with eight rows, 0.5 to 0.875 covers rows 4, 5 and 6.
        // On the top, 0.04 to 0.115 of 26 rows shows rows 1 and 2. A new cell count needs new
        // limits.
        if (side) return x > 0.5f && v > 0.5f && v < 0.875f ? check : none;
        return v < 0.115f && v > 0.04f ? check : none;
      }
      case 3: {
        if (side) {
          // A roundel in metres on a side of about 4.2 x 0.6 m, and a band under it.
          const float dx = (x - 0.45f) * 4.2f, dy = (v - 0.55f) * 0.62f, r = std::sqrt(dx * dx + dy * dy);
          if (r < 0.2f) return white;
          if (r < 0.23f) return black;
          return band(v, 0.08f, 0.22f) > 0.5f ? white : none;
        }
        return band(x, 0.36f, 0.64f) > 0.5f ? white : none;
      }
      default: {
        if (side) {
          if (x > 0.45f || v < 0.25f || v > 0.8f) return none;
          // Stripes repeat twelve times along the side, and the distance from the middle line
          // shifts them: 0.2 away from it adds 0.64 of a stripe, which bends each one into a V.
          const float c = std::fmod(x * 12 + std::fabs(v - 0.52f) * 3.2f, 1.0f);
          return c < 0.45f ? white : none;
        }
        const float c = std::fmod(v * 14 + std::fabs(x - 0.5f) * 2.5f, 1.0f);
        return v < 0.3f && c < 0.4f && std::fabs(x - 0.5f) < 0.4f ? white : none;
      }
    }
  };
  auto t = picture(512, 256, "Car Decal", shade);
  t->setWrapMode(engine::WrapMode::Clamp);
  return t;
}

}  // namespace

CarKit::CarKit() {
  // The base colour is white so that the patches of the picture show in their own colours.
  trim_ = engine::Material::lit(Color::white());
  trim_->setName("Car Trim");
  trim_->setMainTexture(trimPicture());
  trim_->setFloat("glossiness", 0.75f);
  trim_->setFloat("specular", 0.6f);

  spoiler_ = engine::Material::lit(Color::from255(24, 24, 27));
  spoiler_->setName("Spoiler");
  spoiler_->setFloat("glossiness", 0.7f);
  spoiler_->setFloat("specular", 0.5f);

  wheelMaterial_ = engine::Material::lit(Color::white());
  wheelMaterial_->setName("Car Wheels");
  wheelMaterial_->setMainTexture(wheelPicture());
  wheelMaterial_->setFloat("glossiness", 0.6f);
  wheelMaterial_->setFloat("specular", 0.45f);

  for (int d = 0; d < kDecals; ++d) decalPictures_[d] = decalPicture(d);
  // One slot after the last design holds a fully transparent picture, so "no decal" is handled
  // like the others. The array needs kDecals + 1 places.
  decalPictures_[kDecals] = picture(4, 4, "No Decal", [](float, float) { return Color{1, 1, 1, 0}; });

  {
    Builder b;
    const Vector3 up{0, 1, 0};
    // An arrowhead lying flat, pointing along +z. The notch makes the outline concave, so it is
    // cut from tip to notch into two triangles.
    const std::uint32_t tip = b.add({0, 0, 3.2f}, up), left = b.add({-2, 0, -2.4f}, up), notch = b.add({0, 0, -1.2f}, up),
                        right = b.add({2, 0, -2.4f}, up);
    b.tri(tip, left, notch, up);
    b.tri(tip, notch, right, up);
    marker_ = b.build("Map Marker", false);
  }

  flames_.startLifetime = {0.06f, 0.14f};
  flames_.startSpeed = {5, 9};
  flames_.startSize = {0.14f, 0.26f};
  flames_.startColor = Color::from255(150, 190, 255);
  // At most about 20 flames live at once (140 a second for up to 0.14 s), well under the limit of
  // 60. The fastest reaches about 1.26 m (9 for 0.14 s).
  flames_.rateOverTime = 140;
  flames_.maxParticles = 60;
  flames_.coneAngle = 6;
  flames_.shapeRadius = 0.03f;
  // Particles in local space move with the car; in world space they would be left behind at speed.
  flames_.simulationSpace = engine::SimulationSpace::Local;
  flames_.colorOverLifetime = {{0, {1, 1, 1, 1}}, {0.35f, {1, 0.7f, 0.3f, 0.9f}}, {1, {1, 0.3f, 0.05f, 0}}};
  flames_.sizeOverLifetime = engine::AnimationCurve::linear(0, 1, 1, 0.4f);
  flameMaterial_ = engine::Material::particles(true);
  flameMaterial_->setName("Nitro Flames");
  flameMaterial_->setMainTexture(engine::ProceduralTextures::softDot());
}

std::shared_ptr<engine::Material> CarKit::glass() const {
  auto g = engine::Material::glass();
  g->setName("Car Glass");
  return g;
}

std::shared_ptr<engine::Material> CarKit::paint(Color color) const {
  auto p = engine::Material::paint(color);
  p->setName("Car Paint");
  return p;
}

std::shared_ptr<engine::Material> CarKit::markerPaint(Color color) const {
  auto m = engine::Material::unlit(color);
  m->setName("Map Marker");
  // Without light or fog the marker keeps the same colour wherever it is seen from.
  m->setFloat("fog", 0);
  return m;
}

const CarBody& CarKit::farBody(const CarShape& shape) {
  // Bodies are filed under the shape's address, not its figures. The shape must therefore stay in
  // place and unchanged while the kit lives, as the catalogue's static tables do; a temporary
  // could leave its body to a later shape at the same address.
  auto [at, fresh] = farBodies_.try_emplace(&shape);
  if (fresh) at->second = makeCarBody(shape, 0.5f);
  return at->second;
}

std::shared_ptr<engine::Mesh> CarKit::wheel(int style, float radius, float width) {
  // Clamped before the key is made, so an out-of-range style shares the entry of the nearest valid
  // one.
  style = Mathf::clamp(style, 0, kWheelStyles - 1);
  // Sizes are keyed in whole millimetres (0.29 becomes 290), so tiny float differences do not make
  // a second mesh. Sizes that round alike share the mesh of whichever came first.
  const auto key = std::make_tuple(style, int(std::lround(radius * 1000)), int(std::lround(width * 1000)));
  auto& mesh = wheels_[key];
  // A new key starts with an empty pointer, which marks a mesh still to be built. Callers then
  // share that mesh, so changing it for one car changes it for the others.
  if (!mesh) mesh = makeWheel(style, radius, width);
  return mesh;
}

std::shared_ptr<engine::Mesh> CarKit::spoiler(int index, const SpoilerMount& m) const {
  Builder b;
  const Vector3 at{0, m.y, m.z};
  const float w = m.halfWidth;
  switch (index) {
    // The wedge takes a half width, while box() below takes full sizes: hence 0.86 here and 1.7
    // there for nearly the same span. It starts 0.05 ahead of the mount and 0.01 below it, so no
    // gap shows against the body.
    case 0: b.wedge(at + Vector3{0, -0.01f, 0.05f}, w * 0.86f, 0.14f, 0.05f); break;
    case 1: b.wedge(at + Vector3{0, -0.01f, 0.12f}, w * 0.9f, 0.3f, 0.11f); break;
    case 2:
      b.box(at + Vector3{0, 0.14f, -0.06f}, {w * 1.7f, 0.03f, 0.24f}, -8);
      // The posts run from 0.005 below the mount to 0.145 above it, so they are rooted in the body
      // and reach into the blade.
      for (float x : {-0.55f, 0.55f}) b.box(at + Vector3{x * w, 0.07f, -0.04f}, {0.03f, 0.15f, 0.1f});
      break;
    case 3:
      b.box(at + Vector3{0, 0.34f, -0.1f}, {w * 1.9f, 0.035f, 0.3f}, -10);
      for (float x : {-1.0f, 1.0f}) b.box(at + Vector3{x * w * 0.96f, 0.33f, -0.1f}, {0.02f, 0.14f, 0.34f});
      for (float x : {-0.5f, 0.5f}) b.box(at + Vector3{x * w, 0.16f, -0.04f}, {0.03f, 0.34f, 0.12f}, 12);
      break;
    // Any other index, negative ones included, gives the largest wing.
    default:
      b.box(at + Vector3{0, 0.24f, -0.14f}, {w * 2.05f, 0.04f, 0.36f}, -12);
      b.box(at + Vector3{0, 0.27f, -0.3f}, {w * 2.05f, 0.05f, 0.02f});
      for (float x : {-1.0f, 1.0f}) b.box(at + Vector3{x * w * 1.02f, 0.2f, -0.14f}, {0.025f, 0.24f, 0.46f});
      for (float x : {-0.35f, 0.35f}) b.box(at + Vector3{x * w, 0.11f, -0.08f}, {0.035f, 0.22f, 0.16f}, 18);
      break;
  }
  return b.build("Spoiler", false);
}

std::vector<std::shared_ptr<engine::Material>> CarKit::decals(Color tint) const {
  std::vector<std::shared_ptr<engine::Material>> out;
  for (int d = 0; d <= kDecals; ++d) {
    // White areas of a picture take on the tint and the near-black ones stay dark. The last entry
    // keeps white, as nothing of it shows.
    auto m = engine::Material::paint(d < kDecals ? tint : Color::white());
    // Names count from 1 and the list from 0, so out[0] is "decal1".
    m->setName(d < kDecals ? "decal" + std::to_string(d + 1) : std::string("No Decal"));
    m->setMainTexture(decalPictures_[d]);
    m->setTransparent(true);
    m->setFloat("reflection", 0.2f);
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace game
