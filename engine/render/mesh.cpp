/*
 * Keeps triangle geometry in parallel arrays and index lists, and builds the ready-made shapes.
 * Methods that read or write the geometry first run any rebuild left by fillOnRead(), so it cannot
 * land later on top of newer data. The setters then move in the new array and raise the version
 * that tells the backend to upload again. Vertices go in first, because the other arrays and the
 * indices are checked against their count. The shapes gather their arrays in a Builder, whose
 * finish() passes them through the same setters.
 */
#include "engine/render/mesh.h"

#include <cmath>

#include "engine/core/assert.h"

namespace engine {

// The comma expression runs the source's pending fill before anything is copied. That relies on
// name_ being the first member declared, since members are initialised in declaration order. What
// the list leaves out starts fresh: version 1, uploaded version 0, no GPU resource, no pending
// fill.
Mesh::Mesh(const Mesh& other)
    : name_((other.fillPending(), other.name_)),
      vertices_(other.vertices_),
      normals_(other.normals_),
      tangents_(other.tangents_),
      colors_(other.colors_),
      uv_(other.uv_),
      subMeshes_(other.subMeshes_),
      bounds_(other.bounds_),
      dynamic_(other.dynamic_) {}

Mesh::~Mesh() = default;

void Mesh::fillPending() const {
  if (!pending_) return;
  // Moved out and emptied before the call, because fill uses the setters and each of them calls
  // fillPending() again; with pending_ still set that would recurse without end. The local also
  // keeps the callable alive while it runs, even if it queues another fill.
  const std::function<void(Mesh&)> fill = std::move(pending_);
  pending_ = nullptr;
  fill(const_cast<Mesh&>(*this));  // filling is what every read of this (non-const) mesh would see
}

// Leaves the other arrays and the index lists as they are, so a caller that changes the vertex
// count has to set them again or start from clear().
void Mesh::setVertices(std::vector<Vector3> v) {
  fillPending();
  vertices_ = std::move(v);
  recalculateBounds();
  changed();
}

void Mesh::setNormals(std::vector<Vector3> n) {
  fillPending();
  VELKARO_ASSERT(n.empty() || n.size() == vertices_.size(), "Mesh::setNormals: one normal per vertex (set vertices first)");
  normals_ = std::move(n);
  changed();
}

void Mesh::setTangents(std::vector<Vector4> t) {
  fillPending();
  VELKARO_ASSERT(t.empty() || t.size() == vertices_.size(), "Mesh::setTangents: one tangent per vertex (set vertices first)");
  tangents_ = std::move(t);
  changed();
}

void Mesh::setColors(std::vector<Color> c) {
  fillPending();
  VELKARO_ASSERT(c.empty() || c.size() == vertices_.size(), "Mesh::setColors: one colour per vertex (set vertices first)");
  colors_ = std::move(c);
  changed();
}

void Mesh::setUv(std::vector<Vector2> uv) {
  fillPending();
  VELKARO_ASSERT(uv.empty() || uv.size() == vertices_.size(), "Mesh::setUv: one uv per vertex (set vertices first)");
  uv_ = std::move(uv);
  changed();
}

// Shrinking drops the index lists past the new end; growing adds empty ones.
void Mesh::setSubMeshCount(int count) {
  fillPending();
  VELKARO_ASSERT(count >= 1, "Mesh::setSubMeshCount: at least one sub-mesh");
  subMeshes_.resize(std::size_t(count));
  changed();
}

const std::vector<std::uint32_t>& Mesh::triangles(int subMesh) const {
  fillPending();
  VELKARO_ASSERT(subMesh >= 0 && subMesh < subMeshCount(), "Mesh::triangles: no such sub-mesh");
  return subMeshes_[std::size_t(subMesh)];
}

void Mesh::setTriangles(std::vector<std::uint32_t> indices, int subMesh) {
  fillPending();
  VELKARO_ASSERT(subMesh >= 0, "Mesh::setTriangles: negative sub-mesh");
  VELKARO_ASSERT(indices.size() % 3 == 0, "Mesh::setTriangles: three indices per triangle");
  for (std::uint32_t i : indices)
    VELKARO_ASSERT(i < vertices_.size(), "Mesh::setTriangles: index past the vertices (set vertices first)");
  // Setting sub-mesh 2 on a mesh that has one grows the list to three and leaves sub-mesh 1 empty.
  if (subMesh >= subMeshCount()) subMeshes_.resize(std::size_t(subMesh) + 1);
  subMeshes_[std::size_t(subMesh)] = std::move(indices);
  changed();
}

std::size_t Mesh::indexCount() const {
  fillPending();
  std::size_t n = 0;
  for (const auto& s : subMeshes_) n += s.size();
  return n;
}

// Sums the unnormalised face normals at each corner and normalises once at the end. A right
// triangle with legs of 2 adds a vector of length 4, one with legs of 1 a vector of length 1, so
// the larger face pulls four times as hard.
void Mesh::recalculateNormals() {
  fillPending();
  std::vector<Vector3> n(vertices_.size(), Vector3::zero());
  for (const auto& s : subMeshes_) {
    // Written as i + 2 < size() because size() is unsigned: size() - 2 would wrap round for an
    // empty list.
    for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
      const Vector3 a = vertices_[s[i]], b = vertices_[s[i + 1]], c = vertices_[s[i + 2]];
      const Vector3 face = Vector3::cross(b - a, c - a);  // length = twice the area: the weight
      n[s[i]] += face, n[s[i + 1]] += face, n[s[i + 2]] += face;
    }
  }
  // A vertex that no triangle uses, or whose faces cancel out, sums to zero and has no direction
  // to normalise.
  for (auto& v : n) v = v.sqrMagnitude() > 0 ? v.normalized() : Vector3::up();
  normals_ = std::move(n);
  changed();
}

// Does not raise the version, so new bounds alone cause no upload.
void Mesh::recalculateBounds() {
  fillPending();
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const Vector3& v : vertices_) lo = Vector3::min(lo, v), hi = Vector3::max(hi, v);
  bounds_ = Bounds::fromMinMax(lo, hi);
}

void Mesh::clear() {
  // Run even though its result is thrown away: left pending, the fill would bring geometry back at
  // the next read.
  fillPending();
  vertices_.clear(), normals_.clear(), tangents_.clear(), colors_.clear(), uv_.clear();
  // One empty sub-mesh stays, so triangles(0) remains valid.
  subMeshes_.assign(1, {});
  bounds_ = {};
  changed();
}

void Mesh::setGpu(std::unique_ptr<GpuResource> resource) const { gpu_ = std::move(resource); }

// ---- primitives --------------------------------------------------------------

namespace {

// Gathers the arrays of one shape. finish() moves them out, so a Builder makes one mesh.
struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<std::uint32_t> t;

  // Corners in clockwise order seen from the front (the winding the renderer draws).
  void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
    // Indices count from the vertices already present: the second quad has base 4 and adds 4, 5, 6
    // and 4, 6, 7.
    const auto base = std::uint32_t(v.size());
    v.insert(v.end(), {a, b, c, d});
    n.insert(n.end(), {normal, normal, normal, normal});
    uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  std::shared_ptr<Mesh> finish(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->setName(name);
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUv(std::move(uv));
    m->setTriangles(std::move(t));
    return m;
  }
};

}  // namespace

// Faces share no corners, which gives 24 vertices instead of 8, so each face keeps its own flat
// normal and full uv square.
std::shared_ptr<Mesh> Primitives::cube(Vector3 size) {
  const Vector3 h = size * 0.5f;
  Builder b;
  // Each face: bottom-left, top-left, top-right, bottom-right as seen from outside.
  b.quad({-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, Vector3::back());
  b.quad({h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, Vector3::forward());
  b.quad({-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, Vector3::left());
  b.quad({h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, Vector3::right());
  b.quad({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, Vector3::up());
  b.quad({-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, Vector3::down());
  return b.finish("Cube");
}

std::shared_ptr<Mesh> Primitives::plane(Vector2 size, int segments) {
  segments = segments < 1 ? 1 : segments;
  Builder b;
  const int n = segments + 1;
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      const float u = float(x) / float(segments), w = float(z) / float(segments);
      b.v.push_back({(u - 0.5f) * size.x, 0, (w - 0.5f) * size.y});
      b.n.push_back(Vector3::up());
      b.uv.push_back({u, w});
    }
  }
  for (int z = 0; z < segments; ++z) {
    for (int x = 0; x < segments; ++x) {
      // With 2 segments a row has 3 vertices. The quad at x = 1, z = 0 has i = 1 and up = 4,
      // giving triangles 1, 4, 5 and 1, 5, 2.
      const auto i = std::uint32_t(z * n + x);
      const auto up = i + std::uint32_t(n);
      b.t.insert(b.t.end(), {i, up, up + 1, i, up + 1, i + 1});
    }
  }
  return b.finish("Plane");
}

std::shared_ptr<Mesh> Primitives::quad(Vector2 size) {
  Builder b;
  const float hx = size.x * 0.5f, hy = size.y * 0.5f;
  b.quad({-hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}, Vector3::back());
  return b.finish("Quad");
}

std::shared_ptr<Mesh> Primitives::sphere(float radius, int segments, int rings) {
  segments = segments < 3 ? 3 : segments;
  rings = rings < 2 ? 2 : rings;
  Builder b;
  for (int r = 0; r <= rings; ++r) {
    const float phi = Mathf::kPi * float(r) / float(rings);  // 0 at the bottom pole
    // Runs to segments inclusive: the last column repeats the first one's positions but has u = 1,
    // so the texture does not run backwards across the closing strip. The defaults give 17 rows of
    // 25 vertices.
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * Mathf::kPi * float(s) / float(segments);
      const Vector3 n{std::sin(phi) * std::sin(theta), -std::cos(phi), std::sin(phi) * std::cos(theta)};
      b.v.push_back(n * radius);
      b.n.push_back(n);
      b.uv.push_back({float(s) / float(segments), float(r) / float(rings)});
    }
  }
  const auto row = std::uint32_t(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const auto i = std::uint32_t(r) * row + std::uint32_t(s);
      // Next to a pole one triangle of each pair collapses to no area, because a whole row of
      // vertices sits on that pole.
      b.t.insert(b.t.end(), {i, i + row + 1, i + row, i, i + 1, i + row + 1});
    }
  }
  return b.finish("Sphere");
}

std::shared_ptr<Mesh> Primitives::cylinder(float radius, float height, int segments) {
  segments = segments < 3 ? 3 : segments;
  Builder b;
  const float h = height * 0.5f;
  for (int s = 0; s <= segments; ++s) {
    const float theta = 2 * Mathf::kPi * float(s) / float(segments);
    const Vector3 n{std::sin(theta), 0, std::cos(theta)};
    b.v.push_back(n * radius + Vector3{0, -h, 0});
    b.v.push_back(n * radius + Vector3{0, h, 0});
    b.n.insert(b.n.end(), {n, n});
    const float u = float(s) / float(segments);
    b.uv.insert(b.uv.end(), {{u, 0}, {u, 1}});
  }
  for (int s = 0; s < segments; ++s) {
    // Side vertices come in pairs, bottom then top, so i is a bottom vertex, i + 1 the top above
    // it, and i + 2 and i + 3 the next pair.
    const auto i = std::uint32_t(s * 2);
    b.t.insert(b.t.end(), {i, i + 3, i + 1, i, i + 2, i + 3});
  }
  // The caps get rim vertices of their own, since the side's normals point outwards and theirs
  // along y. With 24 segments that makes 50 side vertices and 26 per cap.
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap ? h : -h;
    const Vector3 n = cap ? Vector3::up() : Vector3::down();
    const auto centre = std::uint32_t(b.v.size());
    b.v.push_back({0, y, 0});
    b.n.push_back(n);
    b.uv.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * Mathf::kPi * float(s) / float(segments);
      b.v.push_back({std::sin(theta) * radius, y, std::cos(theta) * radius});
      b.n.push_back(n);
      b.uv.push_back({0.5f + 0.5f * std::sin(theta), 0.5f + 0.5f * std::cos(theta)});
    }
    for (int s = 0; s < segments; ++s) {
      const auto a = centre + 1 + std::uint32_t(s);
      // The two caps face opposite ways, so the bottom one swaps its rim vertices to stay
      // clockwise from outside.
      if (cap) b.t.insert(b.t.end(), {centre, a, a + 1});
      else b.t.insert(b.t.end(), {centre, a + 1, a});
    }
  }
  return b.finish("Cylinder");
}

}  // namespace engine
