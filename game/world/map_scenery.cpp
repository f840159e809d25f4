// Scenery: low-poly, flat-shaded pieces merged per map cell into one vertex-coloured mesh (one
// draw per cell) and one collision mesh: pines and leafy trees in noisy woods, rocks, fences and
// chevron signs on the outside of sharp bends, gates over the start and finish lines. Also the
// far hills around the map and the walls at the edge of the drivable land.
#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "game/world/map_geometry.h"

namespace game {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

float groundAt(const MapGround& g, float x, float z) {
  const engine::TerrainData& d = *g.terrain;
  const int res = d.heightmapResolution;
  const float fx = std::clamp((x - g.origin.x) / d.size.x, 0.0f, 1.0f) * float(res - 1);
  const float fz = std::clamp((z - g.origin.z) / d.size.z, 0.0f, 1.0f) * float(res - 1);
  const int x0 = std::min(int(fx), res - 2), z0 = std::min(int(fz), res - 2);
  const float tx = fx - float(x0), tz = fz - float(z0);
  const float h = (d.heightAt(x0, z0) * (1 - tx) + d.heightAt(x0 + 1, z0) * tx) * (1 - tz) +
                  (d.heightAt(x0, z0 + 1) * (1 - tx) + d.heightAt(x0 + 1, z0 + 1) * tx) * tz;
  return g.origin.y + h * d.size.y;
}

float weightAt(const MapGround& g, float x, float z, int layer) {
  const engine::TerrainData& d = *g.terrain;
  const int res = d.alphamapResolution;
  const int i = std::clamp(int(x / d.size.x * float(res)), 0, res - 1), j = std::clamp(int(z / d.size.z * float(res)), 0, res - 1);
  return d.weightAt(i, j, layer);
}

// Flat-shaded pieces into one cell's mesh and collision mesh.
class Writer {
public:
  explicit Writer(SceneryCell& cell) : c_(cell) {}

  void triangle(Vector3 a, Vector3 b, Vector3 d, Color colour) {
    Vector3 n = Vector3::cross(b - a, d - a);
    if (n.sqrMagnitude() < 1e-12f) return;
    n = n.normalized();
    const auto base = std::uint32_t(c_.mesh.vertices.size());
    for (Vector3 p : {a, b, d}) {
      c_.mesh.vertices.push_back(p);
      c_.mesh.normals.push_back(n);
      c_.mesh.colors.push_back(colour);
      c_.mesh.uv.push_back({0, 0});
      c_.extent.add(p);
    }
    c_.mesh.subMeshes[0].insert(c_.mesh.subMeshes[0].end(), {base, base + 1, base + 2});
  }
  void solid(Vector3 a, Vector3 b, Vector3 d) {
    const int base = int(c_.solid.vertices.size());
    c_.solid.vertices.insert(c_.solid.vertices.end(), {a, b, d});
    c_.solid.indices.insert(c_.solid.indices.end(), {base, base + 1, base + 2});
  }

  // A prism or cone of `sides` around y from `bottom` (radius r0) to `top` (radius r1; 0: a cone).
  void column(Vector3 bottom, float height, float r0, float r1, int sides, Color colour, bool collide, float twist = 0,
              bool cap = true) {
    for (int k = 0; k < sides; ++k) {
      const float a0 = twist + float(k) / float(sides) * 6.2831853f, a1 = twist + float(k + 1) / float(sides) * 6.2831853f;
      const Vector3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
      const Vector3 b0 = bottom + d0 * r0, b1 = bottom + d1 * r0;
      const Vector3 top = bottom + Vector3{0, height, 0};
      const Vector3 t0 = top + d0 * r1, t1 = top + d1 * r1;
      // Outward faces, clockwise seen from outside.
      triangle(b0, t0, b1, colour);
      if (r1 > 0) triangle(b1, t0, t1, colour);
      if (collide) {
        solid(b0, t0, b1);
        if (r1 > 0) solid(b1, t0, t1);
      }
      if (r1 > 0 && cap) triangle(t0, top, t1, colour);
    }
  }

  // An oriented box: centre, half sizes along the given axes.
  void box(Vector3 centre, Vector3 half, Quaternion rotation, Color colour, bool collide) {
    Vector3 p[8];
    for (int i = 0; i < 8; ++i)
      p[i] = centre + rotation * Vector3{(i & 1 ? 1.0f : -1.0f) * half.x, (i & 2 ? 1.0f : -1.0f) * half.y, (i & 4 ? 1.0f : -1.0f) * half.z};
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
      triangle(p[f[0]], p[f[1]], p[f[2]], colour);
      triangle(p[f[0]], p[f[2]], p[f[3]], colour);
      if (collide) solid(p[f[0]], p[f[1]], p[f[2]]), solid(p[f[0]], p[f[2]], p[f[3]]);
    }
  }

  // A lumpy ball (an icosahedron with its corners pushed about): crowns, bushes and rocks.
  void blob(Vector3 centre, Vector3 radius, engine::Random& rng, float lumpiness, Color colour, bool collide) {
    static const float t = 1.618034f;
    Vector3 v[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                     {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    static const int f[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                                 {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (Vector3& p : v) {
      const float k = 1 + lumpiness * (rng.value() * 2 - 1);
      p = p.normalized() * k;
      p = centre + Vector3{p.x * radius.x, p.y * radius.y, p.z * radius.z};
    }
    for (const auto& tri : f) {
      // Shade each face a little differently: the facets read at a distance.
      const float s = 0.9f + 0.2f * rng.value();
      const Color c{colour.r * s, colour.g * s, colour.b * s, 1};
      triangle(v[tri[0]], v[tri[1]], v[tri[2]], c);
      if (collide) solid(v[tri[0]], v[tri[1]], v[tri[2]]);
    }
  }

private:
  SceneryCell& c_;
};

Color jitter(Color c, engine::Random& rng, float amount) {
  const float s = 1 + amount * (rng.value() * 2 - 1);
  return {std::min(1.0f, c.r * s), std::min(1.0f, c.g * s), std::min(1.0f, c.b * s), 1};
}

const Color kTrunk{0.36f, 0.25f, 0.16f, 1}, kPine{0.16f, 0.36f, 0.2f, 1}, kLeaf{0.33f, 0.55f, 0.22f, 1};
const Color kRock{0.52f, 0.5f, 0.47f, 1}, kWood{0.55f, 0.4f, 0.26f, 1}, kSign{0.98f, 0.78f, 0.1f, 1};

// Trunks have no caps: their tops stand inside the crown.
void pine(Writer& w, Vector3 at, float scale, engine::Random& rng, bool collide) {
  w.column(at + Vector3{0, -0.3f, 0}, 2.2f * scale, 0.22f * scale, 0.16f * scale, 4, kTrunk, collide, 0, false);
  const Color green = jitter(kPine, rng, 0.15f);
  const float twist = rng.value() * 3;
  w.column(at + Vector3{0, 1.4f * scale, 0}, 4.2f * scale, 2.3f * scale, 0, 6, green, false, twist);
  w.column(at + Vector3{0, 3.6f * scale, 0}, 3.8f * scale, 1.6f * scale, 0, 6, green, false, twist + 0.5f);
}

void leafy(Writer& w, Vector3 at, float scale, engine::Random& rng, bool collide) {
  w.column(at + Vector3{0, -0.3f, 0}, 3.0f * scale, 0.28f * scale, 0.2f * scale, 4, kTrunk, collide, 0, false);
  w.blob(at + Vector3{0, 4.2f * scale, 0}, Vector3{2.6f, 2.2f, 2.6f} * scale, rng, 0.18f, jitter(kLeaf, rng, 0.15f), false);
}

void rock(Writer& w, Vector3 at, float size, engine::Random& rng) {
  w.blob(at + Vector3{0, size * 0.25f, 0}, Vector3{size, size * 0.7f, size * 0.9f}, rng, 0.3f, jitter(kRock, rng, 0.12f), true);
}

// Two posts and a banner of black and white squares across the road at a point.
void gate(Writer& w, const WorldPose& pose, float heading, float halfWidth, float ground) {
  const Quaternion q = Quaternion::euler(0, heading, 0);
  const Vector3 right = q * Vector3::right();
  const Vector3 base{pose.position.x, ground, pose.position.z};
  // The posts stand well out on the verges: a car waits on the start line, and posts nearer the
  // road stand just beside the chase camera, cut by the screen's edges like two red bars. They
  // reach below the road, since the ground out there may fall away.
  const float span = halfWidth + 3;
  const Color red{0.8f, 0.12f, 0.1f, 1};
  for (float side : {-1.0f, 1.0f}) w.box(base + right * (side * span) + Vector3{0, 1.5f, 0}, {0.35f, 4.7f, 0.35f}, q, red, true);
  const int squares = 16;
  const float width = 2 * span / float(squares);
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < squares; ++i) {
      const bool black = (i + row) % 2 == 0;
      const Vector3 c = base + right * (-span + width * (float(i) + 0.5f)) + Vector3{0, 5.4f + 0.5f * float(row), 0};
      w.box(c, {width * 0.5f, 0.25f, 0.12f}, q, black ? Color{0.08f, 0.08f, 0.08f, 1} : Color{0.95f, 0.95f, 0.95f, 1}, false);
    }
}

}  // namespace

std::vector<SceneryCell> placeScenery(const MapGround& ground, float size, const SceneryOptions& options) {
  const int grid = std::max(1, int(std::ceil(size / kMapCell)));
  std::vector<SceneryCell> cells(std::size_t(grid) * std::size_t(grid));
  auto cellAt = [&](float x, float z) -> SceneryCell& {
    const int cx = std::clamp(int(x / kMapCell), 0, grid - 1), cz = std::clamp(int(z / kMapCell), 0, grid - 1);
    return cells[std::size_t(cz * grid + cx)];
  };
  const RoadIndex index(ground.roads);
  engine::Random rng(options.seed * 7919u + 13u);

  // Woods: jittered sites, thick where the noise says, never on the road, its verge or a start.
  const float step = options.treeSpacing;
  for (float z = step * 0.5f; z < size; z += step)
    for (float x = step * 0.5f; x < size; x += step) {
      const float px = x + (rng.value() - 0.5f) * step * 0.9f, pz = z + (rng.value() - 0.5f) * step * 0.9f;
      const float roll = rng.value(), kind = rng.value(), scale = 0.8f + 0.6f * rng.value();
      const float wood = engine::Mathf::perlinNoise(px * 0.0055f + 21, pz * 0.0055f + 4);
      const RoadHit road = index.nearest(px, pz, 40);
      const float clearance = road.road >= 0 ? std::fabs(road.offset) - ground.roads[std::size_t(road.road)].halfWidth : 1e9f;
      if (road.road >= 0 && road.distance < 40 && clearance < 8) continue;
      bool nearGate = false;
      for (const WorldPose& g : options.gates)
        nearGate = nearGate || (Vector2{g.position.x, g.position.z} - Vector2{px, pz}).magnitude() < 30;
      if (nearGate) continue;
      const float rockiness = weightAt(ground, px, pz, kTerrainRock);
      const Vector3 at{px, groundAt(ground, px, pz), pz};
      Writer w(cellAt(px, pz));
      const bool collide = clearance < 60;
      if (rockiness > 0.5f) {
        if (roll < 0.25f) rock(w, at, 1.2f + 2.5f * kind, rng);
        continue;
      }
      const float density = engine::Mathf::smoothStep(0, 1, (wood - 0.38f) / 0.3f) * 0.85f + 0.04f;
      if (roll < density) {
        if (kind < 0.6f) pine(w, at, scale, rng, collide);
        else leafy(w, at, scale, rng, collide);
      } else if (roll > 0.985f) {
        rock(w, at, 0.8f + 1.6f * kind, rng);
      }
    }

  // Fences and chevron signs on the outside of sharp bends.
  for (const LaidRoad& road : ground.roads) {
    const auto& path = road.path;
    int lastSign = -1000;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      if (!road.drawn[i]) continue;
      const float k = path[i].curvature;
      if (std::fabs(k) < 1.0f / 90) continue;
      const float outside = k > 0 ? -1.0f : 1.0f;  // a right bend's outside is on the left
      const Vector2 r = rightOf(path[i].direction);
      const float u = outside * (road.halfWidth + 3.2f);
      const Vector3 p{path[i].position.x + r.x * u, 0, path[i].position.z + r.y * u};
      if (index.nearest(p.x, p.z, road.halfWidth + 2).road >= 0) continue;  // another road runs here
      const float g = groundAt(ground, p.x, p.z);
      Writer w(cellAt(p.x, p.z));
      const Quaternion q = Quaternion::euler(0, headingOf(path[i].direction), 0);
      if (i % 2 == 0) w.box({p.x, g + 0.55f, p.z}, {0.07f, 0.6f, 0.07f}, q, kWood, true);
      w.box({p.x, g + 0.85f, p.z}, {0.05f, 0.06f, 1.05f}, q, kWood, true);
      w.box({p.x, g + 0.45f, p.z}, {0.05f, 0.06f, 1.05f}, q, kWood, true);
      if (int(i) - lastSign > 12) {
        lastSign = int(i);
        const float su = outside * (road.halfWidth + 2.2f);
        const Vector3 s{path[i].position.x + r.x * su, groundAt(ground, path[i].position.x + r.x * su, path[i].position.z + r.y * su),
                        path[i].position.z + r.y * su};
        const Quaternion face = Quaternion::euler(0, headingOf(path[i].direction) + 180, 0);
        w.box(s + Vector3{0, 0.8f, 0}, {0.05f, 0.8f, 0.05f}, face, {0.3f, 0.3f, 0.32f, 1}, true);
        w.box(s + Vector3{0, 1.75f, 0}, {0.6f, 0.4f, 0.04f}, face, kSign, false);
        // The chevron: two dark slanted bars pointing the way the road turns.
        const float point = k > 0 ? 1.0f : -1.0f;
        for (float up : {-1.0f, 1.0f})
          w.box(s + face * Vector3{0, 0, 0.05f} + Vector3{0, 1.75f + up * 0.14f, 0}, {0.32f, 0.07f, 0.02f},
                face * Quaternion::euler(0, 0, up * point * 35), {0.08f, 0.08f, 0.08f, 1}, false);
      }
    }
  }

  for (const WorldPose& g : options.gates) {
    const RoadHit road = index.nearest(g.position.x, g.position.z, 20);
    if (road.road < 0) continue;
    const LaidRoad& r = ground.roads[std::size_t(road.road)];
    const PathSample& s = r.path[road.sample];
    // Square to the road it spans, whatever way the pose faces (a finish gate may lean).
    Writer w(cellAt(g.position.x, g.position.z));
    gate(w, g, headingOf(s.direction), r.halfWidth, s.position.y);
  }
  return cells;
}

MeshData buildHorizon(const MapGround& ground, float size, std::uint32_t seed) {
  MeshData m;
  const float step = 75, reach = step * 43;  // the map's border falls on the grid (1500 = 20 steps)
  const int n = int((size + 2 * reach) / step + 0.5f) + 1;
  const float ox = float(seed % 331) * 1.7f;
  auto height = [&](float x, float z) {
    const float cx = std::clamp(x, 0.0f, size), cz = std::clamp(z, 0.0f, size);
    const float edge = groundAt(ground, cx, cz);
    const float away = std::max(std::fabs(x - cx), std::fabs(z - cz));
    const float ridge = 170 + 160 * (engine::Mathf::perlinNoise(x * 0.0011f + ox, z * 0.0011f) - 0.3f) +
                        40 * engine::Mathf::perlinNoise(x * 0.004f, z * 0.004f + ox);
    const float t = engine::Mathf::smoothStep(0, 1, away / 900);
    // A little under the terrain's edge along the map's border: the seam shows hills, never sky.
    return engine::Mathf::lerp(edge - 3, std::max(60.0f, ridge), t);
  };
  std::vector<std::uint32_t> id(std::size_t(n) * std::size_t(n), ~0u);
  auto vertex = [&](int i, int j) {
    std::uint32_t& slot = id[std::size_t(j) * std::size_t(n) + std::size_t(i)];
    if (slot != ~0u) return slot;
    const float x = -reach + float(i) * step, z = -reach + float(j) * step;
    const float h = height(x, z);
    const float e = 2;
    const Vector3 normal = Vector3{height(x - e, z) - height(x + e, z), 2 * e, height(x, z - e) - height(x, z + e)}.normalized();
    slot = std::uint32_t(m.vertices.size());
    m.vertices.push_back({x, h, z});
    m.normals.push_back(normal);
    m.uv.push_back({0, 0});
    const float rockiness = engine::Mathf::smoothStep(0, 1, (h - 190) / 80);
    const Color green{0.3f, 0.45f, 0.24f, 1}, stone{0.5f, 0.49f, 0.47f, 1};
    m.colors.push_back(Color::lerp(green, stone, rockiness));
    return slot;
  };
  // Only quads outside the map: inside it the terrain is the ground (a coarse quad reaching in
  // would cut through the roads near the edge).
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const float x0 = -reach + float(i) * step, z0 = -reach + float(j) * step;
      if (x0 + step > 0 && x0 < size && z0 + step > 0 && z0 < size) continue;
      const std::uint32_t a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i, j + 1), d = vertex(i + 1, j + 1);
      m.subMeshes[0].insert(m.subMeshes[0].end(), {a, c, d, a, d, b});
    }
  return m;
}

MapGeometry generateGeometry(const MapLayout& layout, std::uint32_t seed, std::vector<WorldPose> gates,
                             const std::function<void(float)>& progress) {
  auto report = [&](float f) {
    if (progress) progress(f);
  };
  MapGeometry g;
  g.size = layout.size;
  g.ground = layGround(layout, seed);
  report(0.55f);
  g.roads = buildRoadCells(g.ground, layout.size);
  report(0.7f);
  SceneryOptions scenery;
  scenery.seed = seed;
  scenery.gates = std::move(gates);
  g.scenery = placeScenery(g.ground, layout.size, scenery);
  report(0.9f);
  g.horizon = buildHorizon(g.ground, layout.size, seed);
  // The walls stand 80 m in from the edge, or nearer it where a road runs out there.
  float inset = 80;
  for (const LaidRoad& road : g.ground.roads)
    for (const PathSample& p : road.path) {
      const float edge = std::min(std::min(p.position.x, layout.size - p.position.x), std::min(p.position.z, layout.size - p.position.z));
      inset = std::min(inset, edge - road.halfWidth - 12);
    }
  g.walls = edgeWalls(layout.size, std::max(8.0f, inset));
  return g;
}

std::vector<engine::Bounds> edgeWalls(float size, float inset) {
  const float thick = 4, low = -50, high = 600;
  return {
      engine::Bounds::fromMinMax({inset - thick, low, 0}, {inset, high, size}),
      engine::Bounds::fromMinMax({size - inset, low, 0}, {size - inset + thick, high, size}),
      engine::Bounds::fromMinMax({0, low, inset - thick}, {size, high, inset}),
      engine::Bounds::fromMinMax({0, low, size - inset}, {size, high, size - inset + thick}),
  };
}

}  // namespace game
