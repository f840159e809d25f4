/*
 * Draws small square pictures in memory from signed distances and hands them out as textures. A
 * shape function tells how far a point lies from its edge, Painter turns that distance into pixel
 * coverage and blends the colour over what is already there, so later fills lie on top of earlier
 * ones. An item's name picks the drawing that goes over the common tile background. The finished
 * bytes are kept by name in a map shared by the whole process, and a request draws only when its
 * name is not in that map yet.
 */
#include "game/scenes/garage_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/texture.h"
#include "game/garage/appearance.h"

namespace game {

namespace {

using engine::Color;
using engine::Vector2;

// Must stay a multiple of paintShape's block of 8 (96 is 12 blocks), because blocks are walked
// whole and would otherwise index past the row. The drawings use absolute pixel positions, so a
// new size would not scale them.
constexpr int kSize = 96;
constexpr float kPi = 3.14159265f;

// Shapes as signed distances in pixels (negative inside), y up, so edges come out smooth.
float circle(Vector2 p, Vector2 c, float r) { return (p - c).magnitude() - r; }
// `half` includes the rounded corners: the radius is taken off first and added back at the end.
// For the tile (half 46, radius 14) the point (94, 48) gives q = (14, -32), so 14 + 0 - 14 = 0,
// exactly on the edge. The min term gives the negative distance inside the inner box.
float box(Vector2 p, Vector2 c, Vector2 half, float radius) {
  const Vector2 q{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
  const Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return outside.magnitude() + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
// A thick line with round ends; r is half its thickness. h is the nearest point's place along the
// line, clamped so that points beyond an end measure to that end. a and b must differ, or the
// division is 0 / 0.
float segment(Vector2 p, Vector2 a, Vector2 b, float r) {
  const Vector2 pa = p - a, ba = b - a;
  const float h = std::clamp(Vector2::dot(pa, ba) / Vector2::dot(ba, ba), 0.0f, 1.0f);
  return (pa - ba * h).magnitude() - r;
}
// d keeps the smallest squared distance to an edge, with one square root at the end. s flips for
// each edge crossed on one side of p, so either winding works. j starts at the last corner, which
// closes the outline. Needs at least one corner and no two equal neighbours, whose edge would have
// zero length.
float polygon(Vector2 p, const Vector2* v, std::size_t n) {
  float d = Vector2::dot(p - v[0], p - v[0]);
  float s = 1;
  for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vector2 e = v[j] - v[i], w = p - v[i];
    const Vector2 b = w - e * std::clamp(Vector2::dot(w, e) / Vector2::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, Vector2::dot(b, b));
    // The half-open test (>= at one end, < at the other) counts a corner shared by two edges once,
    // so a point level with a corner keeps the right sign.
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
float polygon(Vector2 p, const std::vector<Vector2>& v) { return polygon(p, v.data(), v.size()); }
// Corners written in place ({{x, y}, …}) without a list on the heap for every pixel.
float polygon(Vector2 p, std::initializer_list<Vector2> v) { return polygon(p, v.begin(), v.size()); }

// A shape's distances sampled once at the pixel centres, for a shape many fills are cut by. Read
// between centres it may be off by up to 0.71 px, which the painter's block test allows for.
class Field {
public:
  template <class Shape>
  explicit Field(Shape&& shape) : d_(std::size_t(kSize * kSize)) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) d_[std::size_t(y * kSize + x)] = shape(Vector2{float(x) + 0.5f, float(y) + 0.5f});
  }
  // Takes the cell q falls in. At a pixel centre the value is exact; the block centre (4, 4) reads
  // the sample taken at (4.5, 4.5), 0.707 px away. Points off the picture read the nearest border
  // cell.
  float operator()(Vector2 q) const {
    const int x = std::clamp(int(q.x), 0, kSize - 1), y = std::clamp(int(q.y), 0, kSize - 1);
    return d_[std::size_t(y * kSize + x)];
  }

private:
  std::vector<float> d_;
};

// Skips one leading character and reads three pairs of hex digits: "#FF8C28" gives 255, 140, 40.
Color hex(std::string_view code) {
  auto byte = [&](std::size_t at) { return int(std::stoi(std::string(code.substr(at, 2)), nullptr, 16)); };
  return Color::from255(byte(1), byte(3), byte(5));
}
// Alpha is left alone, so darkening never makes a see-through pixel opaque.
Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
Color mix(Color a, Color b, float t) { return Color::lerp(a, b, t); }

// The pixels hold plain (not premultiplied) colours as floats, row after row, row 0 being the
// bottom since shapes have y up. They start clear, so whatever no shape covers stays transparent.
class Painter {
public:
  Painter() : px_(std::size_t(kSize * kSize), Color::clear()) {}

  template <class Shape>
  void fill(Color c, Shape&& shape) {
    paintShape([c](int) { return c; }, shape);
  }
  // A vertical gradient inside the shape, from `bottom` to `top`.
  template <class Shape>
  void gradient(Color bottom, Color top, Shape&& shape) {
    // The blend runs over the picture's height, not the shape's: a pane from y 26 to 74 shows only
    // about 0.27 to 0.77 of the way from bottom to top.
    paintShape([=](int y) { return mix(bottom, top, float(y) / float(kSize - 1)); }, shape);
  }
  // Affects only what has been drawn so far; fills made afterwards keep their full brightness.
  void dim(float f) {
    for (Color& c : px_) c = shade(c, f);
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out(px_.size() * 4);
    // Adding 0.5 rounds to the nearest step (0.5 becomes 128), and the clamp keeps the value
    // within what a byte can hold.
    auto byte = [](float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    for (std::size_t i = 0; i < px_.size(); ++i) {
      out[4 * i] = byte(px_[i].r);
      out[4 * i + 1] = byte(px_[i].g);
      out[4 * i + 2] = byte(px_[i].b);
      out[4 * i + 3] = byte(px_[i].a);
    }
    return out;
  }

private:
  // Distances change by at most one pixel per pixel, so a block whose centre lies farther than
  // its half-diagonal outside the shape is skipped whole, and one as deep inside is covered whole.
  template <class ColourAt, class Shape>
  void paintShape(ColourAt&& colourAt, Shape&& shape) {
    constexpr int kBlock = 8;
    // 8 * 0.7072 = 5.66 is the block's half-diagonal and 0.5 is half the width of the soft edge;
    // with the Field error that makes about 6.87 px. A shape whose distance grows much faster than
    // one per pixel would lose blocks at its edge.
    constexpr float kReach = kBlock * 0.7072f + 0.5f + 0.71f;  // 0.71: a Field's error
    for (int by = 0; by < kSize; by += kBlock)
      for (int bx = 0; bx < kSize; bx += kBlock) {
        const float centre = shape(Vector2{float(bx + kBlock / 2), float(by + kBlock / 2)});
        if (centre > kReach) continue;
        for (int y = by; y < by + kBlock; ++y) {
          // A colour may vary by row only, so it is asked for once per row of the block.
          const Color c = colourAt(y);
          for (int x = bx; x < bx + kBlock; ++x) {
            // The edge is one pixel wide: a centre 0.5 px inside is fully covered, one on the edge
            // half, one 0.5 px outside not at all. Blocks deep inside skip the shape call for each
            // pixel.
            const float cover =
                centre < -kReach ? 1.0f
                                 : std::clamp(0.5f - shape(Vector2{float(x) + 0.5f, float(y) + 0.5f}), 0.0f, 1.0f);
            if (cover > 0) over(px_[std::size_t(y * kSize + x)], c, cover);
          }
        }
      }
  }
  // Dividing by the resulting alpha keeps the colour unweighted: half-covering a clear pixel with
  // orange stores pure orange at alpha 0.5, not orange darkened by the clear pixel's black. The
  // early return avoids dividing by zero when both are transparent.
  static void over(Color& dst, Color src, float cover) {
    const float a = src.a * cover, keep = dst.a * (1 - a), out = a + keep;
    if (out <= 0) return;
    dst = {(src.r * a + dst.r * keep) / out, (src.g * a + dst.g * keep) / out, (src.b * a + dst.b * keep) / out, out};
  }
  std::vector<Color> px_;
};

// (48, 48) is the corner between the four middle pixels, so centred shapes come out symmetrical.
const Vector2 kMid{kSize / 2.0f, kSize / 2.0f};
const Color kTile = Color::from255(34, 38, 46);
const Color kTileTop = Color::from255(52, 58, 70);
const Color kBodyGrey = Color::from255(120, 126, 136);

void tile(Painter& p) {
  p.gradient(kTile, kTileTop, [](Vector2 q) { return box(q, kMid, {46, 46}, 14); });
}

// Painted back to front. The bright disc sits 1 px up and left on the dark one, leaving a rim
// about 1.6 px wide at the upper left and 4.4 px at the lower right, which reads as shadow.
void paint(Painter& p, std::size_t row) {
  const Color c = hex(appearance::kColours[row].code);
  p.fill(shade(c, 0.55f), [](Vector2 q) { return circle(q, kMid, 31); });
  p.fill(c, [](Vector2 q) { return circle(q, kMid + Vector2{-1, 1}, 28); });
  p.fill(Color{1, 1, 1, 0.35f}, [](Vector2 q) { return circle(q, kMid + Vector2{-9, 10}, 10); });
  p.fill(Color{1, 1, 1, 0.6f}, [](Vector2 q) { return circle(q, kMid + Vector2{-11, 13}, 4); });
}

// The rims as the car models show them: spokes, colour, and a dish or disc where there are none.
struct Rim {
  // Zero for Dish and Disc, which take the branch of wheel() that never reads it.
  int spokes;
  Color metal;
  enum Kind { Spokes, Dish, Turbine, Split, Disc, Curved } kind = Spokes;
};
// The order is the wheel numbering: "wheel3" is row 2, six dark spokes.
const std::array<Rim, 10> kRims = {{
    {5, Color::from255(200, 204, 210)},
    {10, Color::from255(90, 96, 104)},
    {6, Color::from255(36, 38, 42)},
    {0, Color::from255(236, 236, 232), Rim::Dish},
    {12, Color::from255(214, 170, 60)},
    {3, Color::from255(180, 186, 194), Rim::Turbine},
    {5, Color::from255(170, 110, 60), Rim::Split},
    {0, Color::from255(150, 156, 166), Rim::Disc},
    {7, Color::from255(200, 40, 36), Rim::Curved},
    {8, Color::from255(232, 236, 244)},
}};

// `style` counts from 0 and must be below 10. The layers shrink from tyre to well to rim, and the
// hub comes last, its radius of 7 hiding the spokes' inner ends.
void wheel(Painter& p, int style) {
  const Rim& rim = kRims[std::size_t(style)];
  const Color tyre = Color::from255(22, 23, 26);
  p.fill(tyre, [](Vector2 q) { return circle(q, kMid, 38); });
  // fabs(distance) - w turns a filled shape into a band of width 2w along its edge, here radius 33
  // to 35. The other rings and outlines here use the same trick.
  p.fill(Color::from255(44, 46, 50), [](Vector2 q) { return std::fabs(circle(q, kMid, 34)) - 1.0f; });
  p.fill(shade(rim.metal, 0.35f), [](Vector2 q) { return circle(q, kMid, 27); });
  if (rim.kind == Rim::Dish || rim.kind == Rim::Disc) {
    p.fill(rim.metal, [](Vector2 q) { return circle(q, kMid, 26); });
    if (rim.kind == Rim::Dish)
      for (int i = 0; i < 8; ++i) {
        const float a = 2 * kPi * float(i) / 8;
        const Vector2 c = kMid + Vector2{std::cos(a), std::sin(a)} * 17;
        p.fill(shade(rim.metal, 0.45f), [c](Vector2 q) { return circle(q, c, 3.5f); });
      }
    else
      p.fill(shade(rim.metal, 0.8f), [](Vector2 q) { return std::fabs(circle(q, kMid, 17)) - 1.5f; });
  } else {
    // Half the thickness of a spoke. Wheels with more than 8 spokes get thin ones so that gaps
    // remain: twelve spokes stand about 13 px apart at radius 25 and are 4 px wide.
    const float width = rim.kind == Rim::Turbine ? 6.5f : rim.spokes > 8 ? 2.0f : 3.2f;
    for (int i = 0; i < rim.spokes; ++i) {
      // The quarter turn points the first spoke straight up.
      const float a = 2 * kPi * float(i) / float(rim.spokes) + kPi / 2;
      // A split spoke is two lines from one inner point whose outer ends lie 0.24 rad, about 6 px,
      // apart.
      for (float split : rim.kind == Rim::Split ? std::vector<float>{-0.12f, 0.12f} : std::vector<float>{0}) {
        // Only the outer end is shifted, so the spoke is a slanted straight line; 0.45 rad moves
        // it about 11 px along the rim.
        const float bend = rim.kind == Rim::Curved ? 0.45f : rim.kind == Rim::Turbine ? 0.3f : 0;
        const Vector2 inner = kMid + Vector2{std::cos(a), std::sin(a)} * 7;
        const Vector2 outer = kMid + Vector2{std::cos(a + split + bend), std::sin(a + split + bend)} * 25;
        p.fill(rim.metal, [=](Vector2 q) { return segment(q, inner, outer, width); });
      }
    }
    p.fill(rim.metal, [](Vector2 q) { return std::fabs(circle(q, kMid, 25)) - 1.6f; });
  }
  p.fill(shade(rim.metal, 0.75f), [](Vector2 q) { return circle(q, kMid, 7); });
  p.fill(Color::from255(30, 30, 34), [](Vector2 q) { return circle(q, kMid, 2.5f); });
}

// The tint goes over the sky and hills so that its own alpha decides how much of them shows; the
// frame then covers the pane's edges.
void window(Painter& p, int tint) {
  const std::vector<Vector2> pane = {{14, 26}, {82, 26}, {82, 56}, {62, 74}, {28, 74}};
  p.gradient(Color::from255(150, 196, 236), Color::from255(232, 242, 250), [&](Vector2 q) { return polygon(q, pane); });
  // The max of two distances is their overlap: the pane cut by everything below y = 36.
  p.fill(Color::from255(90, 140, 80), [&](Vector2 q) { return std::max(polygon(q, pane), q.y - 36); });  // hills
  p.fill(appearance::kTints[std::size_t(tint)], [&](Vector2 q) { return polygon(q, pane); });
  p.fill(Color::from255(20, 22, 26), [&](Vector2 q) { return std::fabs(polygon(q, pane)) - 2.2f; });
  p.fill(Color{1, 1, 1, 0.25f}, [](Vector2 q) { return segment(q, {30, 66}, {46, 34}, 2.5f); });
}

void carTail(Painter& p) {
  // A car's rear three-quarters from the side, the boot on the right.
  const std::vector<Vector2> body = {{6, 24}, {84, 24}, {88, 34}, {86, 46}, {62, 48}, {48, 62}, {16, 62}, {6, 46}};
  // Sampled once because two fills read it: minus 1 grows the body by a pixel, plus 1 shrinks it
  // by one, leaving a dark outline 2 px wide.
  const Field outline([&](Vector2 q) { return polygon(q, body); });
  p.fill(shade(kBodyGrey, 0.7f), [&](Vector2 q) { return outline(q) - 1; });
  p.fill(kBodyGrey, [&](Vector2 q) { return outline(q) + 1; });
  p.fill(Color::from255(40, 48, 60), [](Vector2 q) { return polygon(q, {{20, 48}, {44, 48}, {42, 58}, {22, 58}}); });
  p.fill(Color::from255(22, 23, 26), [](Vector2 q) { return circle(q, {66, 24}, 10); });
  p.fill(Color::from255(22, 23, 26), [](Vector2 q) { return circle(q, {22, 24}, 10); });
}

// Any index outside 0 to 3 gets the rally wing. The boot's top falls from y 48 to 46, so struts
// starting at 47 and 46 are rooted in the body.
void spoiler(Painter& p, int index) {
  carTail(p);
  const Color wing = Color::from255(250, 250, 252);
  const Color dark = Color::from255(30, 32, 36);
  switch (index) {
    case 0:  // a lip on the boot's edge
      p.fill(wing, [](Vector2 q) { return polygon(q, {{70, 47}, {88, 47}, {90, 51}, {74, 50}}); });
      break;
    case 1:  // a ducktail: the boot swept up
      p.fill(wing, [](Vector2 q) { return polygon(q, {{60, 48}, {86, 46}, {92, 56}, {80, 54}}); });
      break;
    case 2:  // a low wing
      // The min of two distances joins both struts into one shape. They are drawn before the wing,
      // which hides their tops.
      p.fill(dark, [](Vector2 q) { return std::min(segment(q, {70, 47}, {72, 54}, 1.6f), segment(q, {82, 46}, {82, 54}, 1.6f)); });
      p.fill(wing, [](Vector2 q) { return box(q, {78, 56}, {14, 2.5f}, 2); });
      break;
    case 3:  // a tall wing
      p.fill(dark, [](Vector2 q) { return std::min(segment(q, {70, 47}, {72, 68}, 1.8f), segment(q, {82, 46}, {82, 68}, 1.8f)); });
      p.fill(wing, [](Vector2 q) { return polygon(q, {{60, 68}, {92, 68}, {94, 72}, {62, 74}}); });
      break;
    default:  // a rally wing with end plates
      p.fill(dark, [](Vector2 q) { return std::min(segment(q, {70, 47}, {71, 62}, 2.2f), segment(q, {82, 46}, {82, 62}, 2.2f)); });
      p.fill(wing, [](Vector2 q) { return box(q, {77, 64}, {17, 3}, 1.5f); });
      p.fill(wing, [](Vector2 q) { return std::min(box(q, {60, 63}, {2, 7}, 1), box(q, {94, 63}, {2, 7}, 1)); });
      break;
  }
}

// Each pattern is cut to the body with max(inside, ...). The outline, window and wheels follow so
// that they lie over the pattern.
void decal(Painter& p, int index) {
  const std::vector<Vector2> body = {{6, 26}, {90, 26}, {90, 44}, {70, 48}, {58, 64}, {28, 64}, {16, 48}, {6, 46}};
  const Field inside([&](Vector2 q) { return polygon(q, body); });
  p.fill(kBodyGrey, inside);
  const Color ink = Color::from255(255, 140, 40);
  const Color white = Color::from255(248, 248, 250);
  switch (index) {
    case 0:  // two stripes along the side
      p.fill(ink, [&](Vector2 q) { return std::max(inside(q), std::fabs(q.y - 36) - 3); });
      p.fill(white, [&](Vector2 q) { return std::max(inside(q), std::fabs(q.y - 43) - 1.5f); });
      break;
    case 1:  // a racing stripe over the top
      // The slant makes this distance grow about 1.08 per pixel, slightly over paintShape's
      // assumption; its pixel centres lie at most 4.95 px from a block's centre, so 5.3 + 0.5
      // still fits within the reach.
      p.fill(ink, [&](Vector2 q) { return std::max(inside(q), std::fabs(q.x - q.y * 0.4f - 28) - 6); });
      break;
    case 2:  // flames from the front
      // Three triangles 8 px high at the front, 6 px apart, with tips at x 40, 48 and 56; each
      // later one overlaps the one below it by 2 px at the base.
      for (int i = 0; i < 3; ++i) {
        const float y = 32 + float(i) * 6;
        p.fill(i == 1 ? white : ink,
               [&, y](Vector2 q) { return std::max(inside(q), polygon(q, {{90, y - 4}, {90, y + 4}, {40 + float(i) * 8, y}})); });
      }
      break;
    case 3:  // a number on a roundel
      p.fill(white, [&](Vector2 q) { return std::max(inside(q), circle(q, {46, 38}, 10)); });
      p.fill(ink, [&](Vector2 q) { return std::max(inside(q), std::fabs(circle(q, {46, 38}, 10)) - 1.5f); });
      p.fill(Color::from255(30, 32, 36), [](Vector2 q) { return std::min(segment(q, {46, 32}, {46, 44}, 1.6f), segment(q, {46, 44}, {43, 41}, 1.4f)); });
      break;
    default:  // checkers along the sill
      // Squares 7 px wide on a pitch of 8 across and 7 up, so the two rows meet at y = 34.5. The
      // parity test keeps 10 of the 20 places.
      for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 2; ++j)
          if ((i + j) % 2 == 0) {
            const Vector2 c{10 + float(i) * 8, 31 + float(j) * 7};
            p.fill(white, [&, c](Vector2 q) { return std::max(inside(q), box(q, c, {3.5f, 3.5f}, 0)); });
          }
      break;
  }
  p.fill(shade(kBodyGrey, 0.55f), [&](Vector2 q) { return std::fabs(inside(q)) - 1; });
  p.fill(Color::from255(40, 48, 60), [](Vector2 q) { return polygon(q, {{24, 48}, {62, 48}, {56, 60}, {30, 60}}); });
  p.fill(Color::from255(22, 23, 26), [](Vector2 q) { return circle(q, {26, 26}, 10); });
  p.fill(Color::from255(22, 23, 26), [](Vector2 q) { return circle(q, {72, 26}, 10); });
}

// Placed at the lower right. The lock's body is painted over the lower part of the ring in the
// same colour, so only the arch above it shows as the shackle.
void padlock(Painter& p) {
  const Vector2 c{76, 20};
  p.fill(Color{0, 0, 0, 0.55f}, [c](Vector2 q) { return circle(q, c, 15); });
  p.fill(Color::from255(240, 240, 244), [c](Vector2 q) { return std::fabs(circle(q, c + Vector2{0, 5}, 5)) - 1.6f; });
  p.fill(Color::from255(240, 240, 244), [c](Vector2 q) { return box(q, c + Vector2{0, -2}, {7.5f, 6}, 2); });
  p.fill(Color::from255(34, 38, 46), [c](Vector2 q) { return circle(q, c + Vector2{0, -2}, 1.8f); });
}

// "wheel3" with "wheel" gives 3. The names count from 1, hence the callers' minus one; stoi throws
// if no number follows the prefix.
int numberAfter(std::string_view item, std::string_view prefix) { return std::stoi(std::string(item.substr(prefix.size()))); }

// A picture is a pure function of its name: it is drawn once in a process, and every scene build
// gets textures of its own over the same pixels (a texture carries its renderer's upload).
using Drawn = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;
Drawn& drawn() {
  static Drawn pictures;
  return pictures;
}

// `draw` must store an entry under `name`, or at() throws. It may store others too: drawTile fills
// both states of a tile, so asking for the second finds it ready. The name alone decides, so two
// different pictures must not share one.
std::shared_ptr<engine::Texture> texture(const std::string& name, const std::function<void(Drawn&)>& draw) {
  if (!drawn().contains(name)) draw(drawn());
  auto t = std::make_shared<engine::Texture>(kSize, kSize, drawn().at(name));
  t->setName(name);
  // Keeps filtering at the border from mixing in pixels of the opposite side.
  t->setWrapMode(engine::WrapMode::Clamp);
  return t;
}

// Colours are looked up first because their names carry no prefix. A name that matches nothing
// leaves the bare tile.
void drawTile(std::string_view item, Drawn& out) {
  Painter p;
  tile(p);
  if (auto row = appearance::colourByName(item))
    paint(p, *row);
  else if (item.starts_with("wheel"))
    wheel(p, numberAfter(item, "wheel") - 1);
  else if (item.starts_with("window"))
    window(p, numberAfter(item, "window") - 1);
  else if (item.starts_with("spoiler"))
    spoiler(p, numberAfter(item, "spoiler") - 1);
  else if (item.starts_with("decal"))
    decal(p, numberAfter(item, "decal") - 1);
  // The owned bytes are copied out before the same pixels are dimmed, and the padlock comes after
  // the dimming so that it stays bright.
  out[std::string(item) + " owned"] = p.bytes();
  p.dim(0.5f);
  padlock(p);
  out[std::string(item) + " for sale"] = p.bytes();
}

}  // namespace

// The lambda keeps only a view of the name, which is enough because it runs, if at all, before
// this returns.
TilePictures tilePictures(std::string_view item) {
  auto draw = [item](Drawn& out) { drawTile(item, out); };
  return {texture(std::string(item) + " owned", draw), texture(std::string(item) + " for sale", draw)};
}

std::shared_ptr<engine::Texture> selectionFrame() {
  return texture("selection frame", [](Drawn& out) {
    Painter p;
    // The ring runs from half-size 42.5 to 47.5, so it straddles the tile's edge at 46 and stays
    // half a pixel inside the picture.
    p.fill(Color::white(), [](Vector2 q) { return std::fabs(box(q, kMid, {45, 45}, 15)) - 2.5f; });
    out["selection frame"] = p.bytes();
  });
}

std::shared_ptr<engine::Texture> coinPicture() {
  return texture("coin", [](Drawn& out) {
    Painter p;
    const Color gold = Color::from255(246, 196, 60);
    p.fill(shade(gold, 0.6f), [](Vector2 q) { return circle(q, kMid, 44); });
    // Raised by 2 px, the face leaves 2 px of dark rim at the top and 6 at the bottom, giving the
    // coin its thickness.
    p.fill(gold, [](Vector2 q) { return circle(q, kMid + Vector2{0, 2}, 40); });
    p.fill(shade(gold, 0.75f), [](Vector2 q) { return std::fabs(circle(q, kMid + Vector2{0, 2}, 30)) - 2.5f; });
    p.fill(Color{1, 1, 1, 0.35f}, [](Vector2 q) { return circle(q, kMid + Vector2{-14, 18}, 9); });
    out["coin"] = p.bytes();
  });
}

}  // namespace game
