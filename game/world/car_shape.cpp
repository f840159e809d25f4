/*
 * Turns the figures of a CarShape into meshes, hull points and wheel centres by bending a gridded
 * cube into a body. makeCarBody picks lattice rows along the three axes, sends the points of the
 * cube's surface through BodyField::at and welds them, so that neighbouring faces share vertices.
 * Normals are summed over that welded surface before the Classifier decides, cell by cell, what is
 * paint, trim or window. MeshOut then collects the cells into the body, glass and decal meshes.
 * Field, lattice and classifier must agree on where lamps, wells and bed begin, since a cell is
 * judged whole by its middle.
 */
#include "game/world/car_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/math/mathf.h"
#include "engine/render/mesh.h"

namespace game {

using engine::Vector2;
using engine::Vector3;
namespace Mathf = engine::Mathf;

namespace {

// The points that stand out furthest in 48 directions spread evenly over the sphere: a collider's
// cost grows with its hull's points, and 48 keep the rounded ends and the cabin.
std::vector<Vector3> extremePoints(const std::vector<Vector3>& points) {
  constexpr int kDirections = 48;
  // The golden angle, about 2.4 radians: turning by it from one direction to the next keeps them
  // from lining up in columns.
  const float turn = Mathf::kPi * (3 - std::sqrt(5.0f));
  std::vector<Vector3> out;
  for (int i = 0; i < kDirections && !points.empty(); ++i) {
    // Heights sit in the middle of 48 equal slices, from about 0.99 down to -0.99, so r stays
    // above zero and no direction is wasted on a pole.
    const float y = 1 - 2 * (float(i) + 0.5f) / float(kDirections), r = std::sqrt(1 - y * y);
    const Vector3 d{r * std::cos(turn * float(i)), y, r * std::sin(turn * float(i))};
    const Vector3* best = &points.front();
    for (const Vector3& p : points)
      if (Vector3::dot(p, d) > Vector3::dot(*best, d)) best = &p;
    // Several directions can pick the same point; repeats are dropped, so the hull may hold fewer
    // than 48.
    if (std::find(out.begin(), out.end(), *best) == out.end()) out.push_back(*best);
  }
  return out;
}

// A smooth curve through (x, y) keys that never overshoots them (monotone cubic Hermite).
class ProfileCurve {
public:
  // Needs at least two keys, in whatever order: the sort puts them along x, and the end tangents
  // read the first and last slope.
  explicit ProfileCurve(std::vector<Vector2> keys) : k_(std::move(keys)) {
    std::sort(k_.begin(), k_.end(), [](Vector2 a, Vector2 b) { return a.x < b.x; });
    const std::size_t n = k_.size();
    std::vector<float> slope(n - 1);
    // The floor of 1e-4 keeps two keys at the same x from dividing by zero.
    for (std::size_t i = 0; i + 1 < n; ++i) slope[i] = (k_[i + 1].y - k_[i].y) / std::max(k_[i + 1].x - k_[i].x, 1e-4f);
    m_.assign(n, 0);
    m_[0] = slope[0], m_[n - 1] = slope[n - 2];
    // An inner tangent is the harmonic mean of the slopes on either side, which leans towards the
    // flatter one: slopes 1 and 3 give 1.5, not 2. Where they change sign or one is zero the
    // tangent is flat, which holds a peak at its key and avoids a division by zero.
    for (std::size_t i = 1; i + 1 < n; ++i)
      m_[i] = slope[i - 1] * slope[i] <= 0 ? 0 : 2 / (1 / slope[i - 1] + 1 / slope[i]);
  }
  float operator()(float x) const {
    // Beyond the keys the end heights hold. Past these two tests x lies strictly inside, so the
    // search below stops before the last key and h is above zero.
    if (x <= k_.front().x) return k_.front().y;
    if (x >= k_.back().x) return k_.back().y;
    std::size_t i = 0;
    while (x > k_[i + 1].x) ++i;
    const float h = k_[i + 1].x - k_[i].x, t = (x - k_[i].x) / h;
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * k_[i].y + (t3 - 2 * t2 + t) * h * m_[i] + (-2 * t3 + 3 * t2) * k_[i + 1].y +
           (t3 - t2) * h * m_[i + 1];
  }

private:
  std::vector<Vector2> k_;
  std::vector<float> m_;
};

// Sorted values in [-1, 1] (or [lo, hi]) with the near-duplicates of `keep` folded into them.
std::vector<float> lattice(std::vector<float> base, const std::vector<float>& keep, float minGap) {
  // Kept values win over base ones: with a gap of 0.06, a base row at 0.97 gives way to a kept 1.
  // Kept rows are not thinned against each other, since cells are classified by those edges.
  std::vector<float> out = keep;
  for (float v : base) {
    bool close = false;
    for (float k : keep) close = close || std::fabs(k - v) < minGap;
    if (!close) out.push_back(v);
  }
  std::sort(out.begin(), out.end());
  // Merges equal kept values, such as the 0 and -0 that mirrored() makes of a zero row; two rows
  // in one place would give cells without area.
  out.erase(std::unique(out.begin(), out.end(), [](float a, float b) { return std::fabs(a - b) < 1e-4f; }), out.end());
  return out;
}

std::vector<float> mirrored(const std::vector<float>& positive) {
  std::vector<float> out;
  for (float v : positive) out.push_back(v), out.push_back(-v);
  return out;
}

// The body's surface as a function of a point (a, b, zeta) of the cube [-1, 1]^3's surface.
class BodyField {
public:
  // Holds a reference, so the shape must outlive the field. half_ is declared before profile_ and
  // is therefore ready when the keys use it.
  explicit BodyField(const CarShape& s)
      : s_(s),
        half_(s.length / 2),
        profile_({{-half_, s.tail},
                  {s.rearWindowBase, s.deck},
                  {s.roofEnd, s.roofRear},
                  {s.windscreenTop, s.roof},
                  {s.windscreenBase, s.cowl},
                  {half_, s.nose}}) {}

  static constexpr float kBeltT = 0.55f;  // the lattice row at the belt line, as (b + 1) / 2
  static constexpr float kBedInner = 0.8f, kBedOuter = 0.87f;

  float bottom(float z) const {
    if (z >= 0) return s_.sill + (s_.endBottom - s_.sill) * edgeStep(s_.frontAxle, half_, z);
    // The edges run backwards here, which edgeStep allows: both differences turn negative and
    // their ratio stays positive. With the axle at -1.3 and the tail at -2.1, z = -1.7 gives one
    // half.
    return s_.sill + (s_.endBottom - s_.sill) * edgeStep(s_.rearAxle, -half_, z);
  }
  float bedMask(float z) const {
    if (!s_.bed) return 0;
    // The mask ramps over 4 cm at either end, so the bed's walls lean a little; makeCarBody keeps
    // lattice rows at the start and end of both ramps.
    const float front = s_.rearWindowBase - 0.03f, back = -half_ + 0.1f;
    return Mathf::clamp01((front - z) / 0.04f) * Mathf::clamp01((z - back) / 0.04f);
  }
  // The top at a point across the width (|a| 0 at the centre, 1 at the side).
  float top(float z, float a) const {
    const float p = profile_(z);
    const float m = bedMask(z);
    if (m <= 0) return p;
    // Inside kBedInner the surface drops to the bed floor; by kBedOuter it is back on the profile,
    // which leaves the side walls standing.
    return Mathf::lerp(p, s_.bedFloor, m * (1 - edgeStep(kBedInner, kBedOuter, std::fabs(a))));
  }
  // Where the top is low the belt row sinks with it, so rows keep their order: a nose of 0.7 over
  // a bottom of 0.34 puts it at 0.6 instead of 0.96. The floor above the bottom is applied last
  // and wins.
  float beltRow(float top, float bottom) const { return std::max(std::min(s_.belt, top - 0.1f), bottom + 0.05f); }
  float bodyHalfWidth(float z) const {
    const float taper = z >= 0 ? Mathf::lerp(1, s_.noseTaper, edgeStep(s_.frontAxle, half_, z))
                               : Mathf::lerp(1, s_.tailTaper, edgeStep(s_.rearAxle, -half_, z));
    const float reach = s_.wheelRadius * 1.6f;
    // Takes the larger of the two bumps, not their sum, so axles close together don't flare the
    // side twice.
    const float bulge = std::max(1 - edgeStep(0, reach, std::fabs(z - s_.frontAxle)), 1 - edgeStep(0, reach, std::fabs(z - s_.rearAxle)));
    return s_.width / 2 * taper + s_.flare * bulge;
  }
  float halfWidth(float z, float y) const {
    float hw = bodyHalfWidth(z);
    if (y > s_.belt) {
      const float k = Mathf::clamp01((y - s_.belt) / std::max(s_.roof - s_.belt, 0.1f));
      // The shoulder steps in over the first fifth of the way from belt to roof and the rest leans
      // in evenly. At the roof the two add up to exactly cabinInset.
      hw -= s_.shoulder * edgeStep(0, 0.2f, k) + (s_.cabinInset - s_.shoulder) * k;
    }
    return hw;
  }
  float yOf(float t, float z, float a) const {
    // Heights run in two straight pieces that meet at kBeltT, so one lattice row follows the belt
    // along the whole body.
    const float tp = top(z, a), bt = bottom(z), belt = beltRow(tp, bt);
    return t <= kBeltT ? bt + t / kBeltT * (belt - bt) : belt + (t - kBeltT) / (1 - kBeltT) * (tp - belt);
  }
  // The lattice b (at the end faces) for a height at the nose (front) or tail.
  float bAtEnd(float y, bool front) const {
    const float z = front ? half_ : -half_;
    const float tp = top(z, 0), bt = bottom(z), belt = beltRow(tp, bt);
    // The inverse of yOf at the centre line. With the default nose (top 0.7, belt row 0.6) a
    // height of 0.66 gives t = 0.55 + 0.45 * 0.06 / 0.1 = 0.82, so b = 0.64.
    const float t = y <= belt ? kBeltT * (y - bt) / std::max(belt - bt, 0.01f)
                              : kBeltT + (1 - kBeltT) * (y - belt) / std::max(tp - belt, 0.01f);
    // The limit keeps lamp edges off the rows at -1 and 1, which belong to the cube's own edges.
    return Mathf::clamp(2 * t - 1, -0.97f, 0.97f);
  }
  float wellA() const {
    // The inner face of the tyre less 4 cm of room, as a fraction of the half width: by default
    // 0.615 / 0.9, about 0.68.
    const float inner = s_.width / 2 + s_.flare - s_.trackInset - s_.tyreWidth / 2 - 0.04f;
    return Mathf::clamp(inner / (s_.width / 2 + s_.flare), 0.5f, 0.9f);
  }
  float wheelX() const { return s_.width / 2 + s_.flare - s_.trackInset; }
  float archCentreY() const { return s_.wheelRadius + 0.03f; }
  float archRadius() const { return s_.wheelRadius + s_.archGap; }

  // Takes points on the cube's surface alone: there a, b or zeta is at +-1, which keeps sc above
  // zero. An inner point on the axis would divide by zero.
  Vector3 at(float a, float b, float zeta) const {
    const float zl = zeta * half_;
    const float endLen = zl >= 0 ? s_.noseRound : s_.tailRound;
    // Zero through the middle, rising to 1 at the very end: with half 2.1 and noseRound 0.35, zl =
    // 1.925 gives 0.5.
    const float ce = std::max(0.0f, (std::fabs(zl) - (half_ - endLen)) / endLen);
    const float e = s_.squareness, f = s_.endSquareness;
    // The length of (a, b) under the exponent e; dividing by it pulls the cube's edges in to a
    // rounded section. A corner at a = b = 1 with e = 3.5 has length 1.22 and lands at 0.82, while
    // a = 1, b = 0 stays put.
    const float section = std::pow(std::pow(std::fabs(a), e) + std::pow(std::fabs(b), e), 1 / e);
    const float sc = ce > 0 ? std::pow(std::pow(section, f) + std::pow(ce, f), 1 / f) : section;
    const float a2 = a / sc, b2 = b / sc, ce2 = ce / sc;
    float z = ce > 0 ? Mathf::sign(zl) * (half_ - endLen + endLen * ce2) : zl;
    // Uses the unrounded a, so the bed's walls stay on the lattice rows kept at kBedInner and
    // kBedOuter.
    float y = yOf((b2 + 1) / 2, z, a);
    if (ce > 0) {
      // A bell curve over the height pushes the end outwards: full at bumperHeight, about 0.37 of
      // it one bumperDepth away. The body can thus reach past half_ by up to bumperBulge.
      const float d = (y - s_.bumperHeight) / std::max(s_.bumperDepth, 0.02f);
      z += Mathf::sign(zl) * s_.bumperBulge * edgeStep(0.3f, 0.9f, ce2) * std::exp(-d * d);
    }
    const float x = a2 * halfWidth(z, y);
    // Lifts whatever lies below the arch circle up to it, which bends the underside into a wheel
    // well; points already higher stay. The small tolerance makes sure the row placed exactly at
    // wellA() is lifted too.
    if (std::fabs(a) >= wellA() - 1e-4f) {
      const float r = archRadius();
      for (float axle : {s_.frontAxle, s_.rearAxle}) {
        const float dz = z - axle;
        if (std::fabs(dz) < r) y = std::max(y, archCentreY() + std::sqrt(r * r - dz * dz));
      }
    }
    return {x, y, z};
  }

private:
  const CarShape& s_;
  float half_;
  ProfileCurve profile_;
};

// The cube's six faces: the axis that is fixed at +-1 and the two that run across it.
struct Face {
  int fixed, u, v;
  float sign;
};
// FaceId indexes this table, so both must keep the same order.
constexpr Face kFaces[] = {{0, 1, 2, 1}, {0, 1, 2, -1}, {1, 0, 2, 1}, {1, 0, 2, -1}, {2, 0, 1, 1}, {2, 0, 1, -1}};
enum FaceId { kRight, kLeft, kTop, kBottom, kFront, kBack };

// What a cell of the body's surface is.
struct Cell {
  int face;
  float a, b;       // the lattice values at its middle (as fractions across the cube)
  Vector3 centre, normal;
  float area;
};

// A window cell is drawn twice: as dark cabin trim in the body and again as a pane in the glass
// mesh.
enum class Region { Paint, Trim, Window };
struct Class {
  Region region = Region::Paint;
  Trim trim = Trim::Black;
  bool decal = false;
};

class Classifier {
public:
  Classifier(const CarShape& s, const BodyField& field) : s_(s), f_(field) {}

  // The first match wins, so the order matters: windows come before lamps, lamps before bumpers,
  // and a decal goes on what is still paint at the end.
  Class operator()(const Cell& c) const {
    const Vector3 p = c.centre;
    const float half = s_.length / 2;
    const bool end = c.face == kFront || c.face == kBack;
    const bool side = c.face == kRight || c.face == kLeft;
    if (c.face == kBottom) return trim(Trim::Black);
    if (isWindow(c)) return {Region::Window, Trim::Cabin, false};
    if (end) {
      const bool front = c.face == kFront;
      const CarLamp& lamp = front ? s_.headlight : s_.taillight;
      const float ax = std::fabs(c.a);
      if (inside(ax, c.b, lamp, front)) return trim(front ? Trim::Headlight : Trim::Taillight);
      if (front && inside(ax, c.b, s_.grille, true)) return trim(Trim::Grille);
      if (!front && ax < 0.22f && c.b > f_.bAtEnd(s_.bumperHeight + s_.bumperDepth + 0.02f, false) &&
          c.b < f_.bAtEnd(s_.bumperHeight + s_.bumperDepth + 0.16f, false))
        return trim(Trim::Plate);
    }
    const float ends = std::fabs(p.z) - (half - std::max(s_.noseRound, s_.tailRound) - 0.15f);
    // Without blackBumpers the black strip is just the part more than 3 cm below the ridge's
    // centre: from 0.33 to 0.39 m with the default figures.
    if (ends > 0 && std::fabs(p.y - s_.bumperHeight) < s_.bumperDepth && (s_.blackBumpers || p.y < s_.bumperHeight - 0.03f))
      return trim(Trim::Black);
    if (side && s_.blackArches) {
      const float r = f_.archRadius();
      for (float axle : {s_.frontAxle, s_.rearAxle}) {
        const float d = std::hypot(p.z - axle, p.y - f_.archCentreY());
        if (d < r + 0.07f && p.y > f_.archCentreY() - 0.05f) return trim(Trim::Black);
      }
    }
    if (s_.blackSills && side && p.y < s_.sill + 0.07f) return trim(Trim::Black);
    if (c.face == kTop && s_.bed && f_.bedMask(p.z) > 0.5f && std::fabs(c.a) < BodyField::kBedInner) return trim(Trim::Black);
    Class out;
    out.decal = decalArea(c);
    return out;
  }

private:
  static Class trim(Trim t) { return {Region::Trim, t, false}; }

  bool inside(float ax, float b, const CarLamp& lamp, bool front) const {
    // Compares cell middles with edges that are themselves lattice rows, so the lamp's outline
    // follows cell borders.
    return ax > lamp.inner && ax < lamp.outer && b > f_.bAtEnd(lamp.low, front) && b < f_.bAtEnd(lamp.high, front);
  }

  bool isWindow(const Cell& c) const {
    const Vector3 p = c.centre, n = c.normal;
    if (p.y < s_.belt + 0.02f || p.z > s_.windscreenBase + 0.02f || p.z < s_.rearWindowBase - 0.05f) return false;
    if (c.face == kTop) {
      if (std::fabs(c.a) > 0.86f) return false;  // the pillars
      // On the top face the slope tells glass from roof: a normal tipped forward by more than
      // about 19 degrees is windscreen, one tipped back by more than about 17 is rear window.
      return n.z > 0.33f || n.z < -0.3f;          // windscreen, rear window
    }
    if (c.face != kRight && c.face != kLeft) return false;
    if (std::fabs(n.x) < 0.55f) return false;  // the roof's edge
    if (p.z > s_.windscreenBase - 0.1f || p.z < s_.sideWindowRear) return false;
    return std::fabs(p.z - s_.bPillar) > s_.bPillarWidth / 2;
  }

  bool decalArea(const Cell& c) const {
    const Vector3 p = c.centre;
    const float half = s_.length / 2;
    if (c.face == kRight || c.face == kLeft)
      return p.y > s_.sill + 0.06f && p.y < s_.belt - 0.02f && std::fabs(p.z) < half - 0.28f;
    if (c.face == kTop) return std::fabs(c.a) < 0.5f && std::fabs(p.z) < half - 0.12f;
    return false;
  }

  const CarShape& s_;
  const BodyField& f_;
};

// Builds one mesh from the welded surface's vertices, each used vertex copied once per key.
class MeshOut {
public:
  // Cells with the same key share a vertex, and the first caller's position and uv stick, so a key
  // must stand for one offset and one uv mapping. Along a border between paint and trim the point
  // is stored twice, with the same normal, so the shading shows no seam.
  std::uint32_t vertex(int welded, int key, Vector3 p, Vector3 n, Vector2 uv) {
    const auto [it, added] = index_.try_emplace({welded, key}, std::uint32_t(v_.size()));
    if (added) v_.push_back(p), n_.push_back(n), uv_.push_back(uv);
    return it->second;
  }
  // Skips the index, so flat-sided parts get their own normals at each corner.
  std::uint32_t fresh(Vector3 p, Vector3 n, Vector2 uv) {
    v_.push_back(p), n_.push_back(n), uv_.push_back(uv);
    return std::uint32_t(v_.size() - 1);
  }
  std::vector<std::uint32_t>& triangles(int sub) {
    // Growing the list can move the inner vectors: don't hold a returned reference while asking
    // for a higher sub-mesh.
    if (int(tri_.size()) <= sub) tri_.resize(std::size_t(sub) + 1);
    return tri_[std::size_t(sub)];
  }
  std::shared_ptr<engine::Mesh> build(const char* name, bool withUv) {
    // Moves the collected data out, so this is the last call on a MeshOut.
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->setName(name);
    mesh->setVertices(std::move(v_));
    mesh->setNormals(std::move(n_));
    if (withUv) mesh->setUv(std::move(uv_));
    // A mesh without triangles, such as the glass of a shape with no window cells, still gets one
    // sub-mesh.
    mesh->setSubMeshCount(std::max(1, int(tri_.size())));
    for (std::size_t i = 0; i < tri_.size(); ++i) mesh->setTriangles(std::move(tri_[i]), int(i));
    return mesh;
  }

private:
  std::map<std::pair<int, int>, std::uint32_t> index_;
  std::vector<Vector3> v_, n_;
  std::vector<Vector2> uv_;
  std::vector<std::vector<std::uint32_t>> tri_;
};

// A small closed box (flat faces), its rear face dark: a door mirror.
void addMirror(MeshOut& out, Vector3 root, float side, float reach) {
  // For side = -1 hi.x lies below lo.x. That mirrors the box and reverses its winding, which
  // windOutwards puts right once the mesh is built.
  const Vector3 lo{root.x, root.y - 0.035f, root.z - 0.04f}, hi{root.x + side * reach, root.y + 0.035f, root.z + 0.05f};
  auto corner = [&](int i) {
    return Vector3{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  };
  // Each face: four corners (bits of x, y, z) and its outward normal.
  struct Quad {
    int c[4];
    Vector3 n;
  };
  const Quad quads[] = {{{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}}, {{0, 4, 5, 1}, {0, -1, 0}},
                        {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}}};
  for (const Quad& q : quads) {
    Vector3 n = q.n;
    n.x *= side;
    const bool rear = q.n.z < 0;
    const int sub = rear ? 1 : 0;
    const Vector2 uv = rear ? trimUv(Trim::Chrome) : Vector2{};
    std::uint32_t idx[4];
    for (int k = 0; k < 4; ++k) idx[k] = out.fresh(corner(q.c[k]), n, uv);
    auto& t = out.triangles(sub);
    t.insert(t.end(), {idx[0], idx[1], idx[2], idx[0], idx[2], idx[3]});
  }
}

// Winds every triangle of sub-mesh lists so that cross(b - a, c - a) points along the normals.
void windOutwards(std::vector<std::uint32_t>& t, const std::vector<Vector3>& v, const std::vector<Vector3>& n) {
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
    // A triangle without area gives a dot product of zero and is left as it is.
    if (Vector3::dot(Vector3::cross(b - a, c - a), n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) < 0) std::swap(t[i + 1], t[i + 2]);
  }
}

}  // namespace

Vector2 trimUv(Trim kind) {
  // The patches form a 4 by 4 grid in the order of the enum: Plate is 5, so column 1, row 1, and
  // its middle is (0.375, 0.375). Reordering Trim moves the patches.
  const int k = int(kind);
  return {(float(k % 4) + 0.5f) / 4, (float(k / 4) + 0.5f) / 4};
}

float carHalfWidth(const CarShape& shape, float z, float y) { return BodyField(shape).halfWidth(z, y); }
// Taken at a = 0, so over an open bed this is the bed floor.
float carTop(const CarShape& shape, float z) { return BodyField(shape).top(z, 0); }

CarBody makeCarBody(const CarShape& s, float detail) {
  const BodyField field(s);
  const float half = s.length / 2;
  // Detail picks one of two lattices and does not scale between them: 0.75 and 1 give the same
  // mesh.
  const bool fine = detail >= 0.75f;

  // The lattice: rows across the width (a), up the height (b) and along the length (zeta), with
  // rows on every edge of a lamp, the grille, the wheel wells and the bed.
  std::vector<float> aKeep, bKeep, zKeep;
  const float well = field.wellA();
  // The two rows 0.025 apart at the well make its inner wall steep, 0.22 is the edge of the number
  // plate in the classifier, and 1 is the body's side. Lamp fractions must not exceed 1, as the
  // outermost row has to be the cube's face.
  for (float v : {well - 0.025f, well, s.headlight.inner, s.headlight.outer, s.taillight.inner, s.taillight.outer,
                  s.grille.outer, 0.22f, 1.0f})
    if (v > 0.01f) aKeep.push_back(v);
  if (s.bed) aKeep.insert(aKeep.end(), {BodyField::kBedInner, BodyField::kBedOuter});
  aKeep.push_back(0);
  const std::vector<float> aBase = fine ? std::vector<float>{0.3f, 0.55f, 0.75f, 0.9f, 0.97f}
                                        : std::vector<float>{0.35f, 0.64f, 0.9f, 0.97f};
  const std::vector<float> A = lattice(mirrored(aBase), mirrored(aKeep), 0.06f);

  // Rows run the whole length of the body, so the edges of the front lamps also cross the tail and
  // the other way round.
  for (bool front : {true, false}) {
    const CarLamp& lamp = front ? s.headlight : s.taillight;
    bKeep.push_back(field.bAtEnd(lamp.low, front));
    bKeep.push_back(field.bAtEnd(lamp.high, front));
  }
  bKeep.push_back(field.bAtEnd(s.grille.low, true));
  bKeep.push_back(field.bAtEnd(s.grille.high, true));
  bKeep.push_back(field.bAtEnd(s.bumperHeight + s.bumperDepth + 0.02f, false));
  bKeep.push_back(field.bAtEnd(s.bumperHeight + s.bumperDepth + 0.16f, false));
  bKeep.insert(bKeep.end(), {-1, 1, 2 * BodyField::kBeltT - 1});
  const std::vector<float> bBase =
      fine ? std::vector<float>{-0.97f, -0.85f, -0.6f, -0.3f, 0.35f, 0.62f, 0.82f, 0.94f, 0.985f}
           : std::vector<float>{-0.95f, -0.7f, -0.3f, 0.4f, 0.75f, 0.93f};
  const std::vector<float> B = lattice(bBase, bKeep, 0.06f);

  // Along the length: evenly through the middle, closer towards the rounded ends.
  const float step = fine ? 0.16f : 0.22f;
  std::vector<float> zBase;
  const float from = -half + s.tailRound, to = half - s.noseRound;
  const int count = std::max(2, int(std::ceil((to - from) / step)));
  for (int i = 0; i <= count; ++i) zBase.push_back(from + (to - from) * float(i) / float(count));
  const int endRows = fine ? 5 : 3;
  for (int i = 1; i <= endRows; ++i) {
    // Sine steps crowd the rows towards the tip, where the rounding turns fastest: a third of the
    // way in rows is already half of the length.
    const float c = std::sin(Mathf::kPi / 2 * float(i) / float(endRows));
    zBase.push_back(to + s.noseRound * c);
    zBase.push_back(from - s.tailRound * c);
  }
  // Window edges become rows so that panes and pillars end on cell borders. The limit comes from
  // the nose and serves both ends: by default it is 1.73, so a rearWindowBase of -1.8 gets no row
  // of its own here.
  for (float z : {s.windscreenBase, s.windscreenBase - 0.1f, s.windscreenTop, s.roofEnd, s.rearWindowBase,
                  s.sideWindowRear, s.bPillar - s.bPillarWidth / 2, s.bPillar + s.bPillarWidth / 2})
    if (std::fabs(z) < to - 0.02f) zKeep.push_back(z);
  if (s.bed) zKeep.insert(zKeep.end(), {s.rearWindowBase - 0.03f, s.rearWindowBase - 0.07f, -half + 0.1f, -half + 0.14f});
  // The exact ends must survive: divided by half they become -1 and 1, the cube's end faces.
  zKeep.insert(zKeep.end(), {-half, half});
  std::vector<float> C = lattice(zBase, zKeep, fine ? 0.05f : 0.08f);
  for (float& z : C) z /= half;

  const int na = int(A.size()), nb = int(B.size()), nc = int(C.size());
  const int counts[3] = {na, nb, nc};

  // Welded vertices: one per lattice point on the cube's surface.
  std::vector<int> weld(std::size_t(na) * std::size_t(nb) * std::size_t(nc), -1);
  std::vector<Vector3> pos, cube;
  auto vertex = [&](const int idx[3]) {
    // Looks a lattice point up by its three indices and makes it on first use, so cells of
    // neighbouring faces meet in one vertex. pos and cube grow together and share that index.
    int& w = weld[(std::size_t(idx[2]) * std::size_t(nb) + std::size_t(idx[1])) * std::size_t(na) + std::size_t(idx[0])];
    if (w < 0) {
      w = int(pos.size());
      const Vector3 q{A[std::size_t(idx[0])], B[std::size_t(idx[1])], C[std::size_t(idx[2])]};
      cube.push_back(q);
      pos.push_back(field.at(q.x, q.y, q.z));
    }
    return w;
  };

  struct Quad {
    int v[4];
    int face;
  };
  std::vector<Quad> quads;
  for (int f = 0; f < 6; ++f) {
    const Face& face = kFaces[f];
    int idx[3];
    idx[face.fixed] = face.sign > 0 ? counts[face.fixed] - 1 : 0;
    for (int j = 0; j + 1 < counts[face.v]; ++j)
      for (int i = 0; i + 1 < counts[face.u]; ++i) {
        Quad q{{}, f};
        const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
        for (int k = 0; k < 4; ++k) {
          idx[face.u] = corners[k][0], idx[face.v] = corners[k][1];
          q.v[k] = vertex(idx);
        }
        quads.push_back(q);
      }
  }

  // Smooth normals over the whole welded surface; the cube's outward direction decides the winding.
  std::vector<Vector3> normal(pos.size(), Vector3{});
  auto outward = [&](const Quad& q) {
    Vector3 n{};
    n[kFaces[q.face].fixed] = kFaces[q.face].sign;
    return n;
  };
  for (Quad& q : quads) {
    // The face table's u and v don't turn the same way on each face: y cross z points out of the
    // right side but into the left. The flat cube shows this plainly, where a bent cell might not.
    const Vector3 cubeN = Vector3::cross(cube[std::size_t(q.v[1])] - cube[std::size_t(q.v[0])],
                                         cube[std::size_t(q.v[2])] - cube[std::size_t(q.v[0])]);
    if (Vector3::dot(cubeN, outward(q)) < 0) std::swap(q.v[1], q.v[3]);
    // The deformation keeps the cube's orientation, so this points out of the body.
    const Vector3 n = Vector3::cross(pos[std::size_t(q.v[2])] - pos[std::size_t(q.v[0])], pos[std::size_t(q.v[3])] - pos[std::size_t(q.v[1])]);
    for (int k = 0; k < 4; ++k) normal[std::size_t(q.v[k])] += n;
  }
  for (Vector3& n : normal) n = n.sqrMagnitude() > 1e-12f ? n.normalized() : Vector3::up();

  const Classifier classify(s, field);
  MeshOut body, glass, decal;
  for (const Quad& q : quads) {
    Cell cell;
    cell.face = q.face;
    Vector3 c{}, cq{};
    for (int k = 0; k < 4; ++k) c += pos[std::size_t(q.v[k])], cq += cube[std::size_t(q.v[k])];
    cell.centre = c / 4;
    cq = cq / 4;
    cell.a = cq.x, cell.b = cq.y;
    Vector3 n{};
    for (int k = 0; k < 4; ++k) n += normal[std::size_t(q.v[k])];
    cell.normal = n.sqrMagnitude() > 1e-12f ? n.normalized() : Vector3::up();
    // The underside between the wheel wells faces the ground: nobody sees it.
    if (q.face == kBottom && std::fabs(cell.a) < well - 0.03f) continue;
    const Class k = classify(cell);

    auto emit = [&](MeshOut& out, int sub, int key, float offset, auto uvOf) {
      std::uint32_t idx[4];
      for (int i = 0; i < 4; ++i) {
        const std::size_t w = std::size_t(q.v[i]);
        const Vector3 p = pos[w] + normal[w] * offset;
        idx[i] = out.vertex(q.v[i], key, p, normal[w], uvOf(p));
      }
      auto& t = out.triangles(sub);
      t.insert(t.end(), {idx[0], idx[1], idx[2], idx[0], idx[2], idx[3]});
    };
    if (k.region == Region::Paint) {
      emit(body, 0, 0, 0, [](Vector3) { return Vector2{}; });
    } else {
      // All four corners get the same uv, so a trim cell shows the single spot in the middle of
      // its patch.
      const Vector2 uv = trimUv(k.trim);
      emit(body, 1, 1 + int(k.trim), 0, [uv](Vector3) { return uv; });
    }
    if (k.region == Region::Window) emit(glass, 0, 0, 0.006f, [](Vector3) { return Vector2{}; });
    if (k.decal) {
      const bool side = q.face == kRight || q.face == kLeft;
      const float belt = s.belt, sill = s.sill, width = s.width;
      // Sides and top use different parts of the picture, so they need separate keys where they
      // meet. The sides take the left half, nose to tail (z = 0 gives u = 0.25); the top takes the
      // right half, with the centre line at 0.75.
      emit(decal, 0, side ? 1 : 2, 0.01f, [=](Vector3 p) {
        if (side) return Vector2{0.5f * Mathf::clamp01((half - p.z) / (2 * half)), Mathf::clamp01((p.y - sill) / (belt - sill))};
        return Vector2{0.5f + 0.5f * Mathf::clamp01(p.x / (0.55f * width) + 0.5f), Mathf::clamp01((half - p.z) / (2 * half))};
      });
    }
  }
  if (s.mirrors) {
    const float z = s.windscreenBase - 0.16f, y = s.belt + 0.08f;
    // The root sits 3 cm inside the body's side, so no gap shows at the joint.
    for (float side : {1.0f, -1.0f}) addMirror(body, {side * (field.halfWidth(z, y) - 0.03f), y, z}, side, 0.13f);
  }

  CarBody out;
  auto keepOutward = [](std::shared_ptr<engine::Mesh>& mesh) {
    for (int sub = 0; sub < mesh->subMeshCount(); ++sub) {
      std::vector<std::uint32_t> t = mesh->triangles(sub);
      windOutwards(t, mesh->vertices(), mesh->normals());
      mesh->setTriangles(std::move(t), sub);
    }
  };
  out.body = body.build("Car Body", true);
  out.glass = glass.build("Car Glass", false);
  out.decal = decal.build("Car Decal", true);
  for (auto* m : {&out.body, &out.glass, &out.decal}) keepOutward(*m);

  // The hull: the body's extreme points.
  out.hull = extremePoints(pos);

  const float x = field.wheelX(), y = s.wheelRadius;
  out.wheels[0] = {-x, y, s.frontAxle};
  out.wheels[1] = {x, y, s.frontAxle};
  out.wheels[2] = {-x, y, s.rearAxle};
  out.wheels[3] = {x, y, s.rearAxle};
  return out;
}

}  // namespace game
