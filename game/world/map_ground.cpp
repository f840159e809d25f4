#include "game/world/map_ground.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/random.h"

namespace game {

using engine::Mathf::clamp;
using engine::Mathf::clamp01;
using engine::Mathf::smoothStep;
using engine::Vector2;
using engine::Vector3;

float groundUnderPose(const WorldPose& pose) { return pose.position.y - kCarRestHeight - kStartDrop; }

namespace {

constexpr float kFlatVerge = 9;      // level ground beyond the road edge: coarse terrain never pokes up
constexpr float kHeightRange = 320;  // terrain heights 0 … this

float smooth01(float e0, float e1, float x) { return smoothStep(0, 1, (x - e0) / (e1 - e0)); }

// Fractal noise around 0 (-0.5 … 0.5), octaves halving.
float fbm(float x, float z, int octaves) {
  float sum = 0, amp = 0.5f, freq = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * (engine::Mathf::perlinNoise(x * freq, z * freq) - 0.5f);
    norm += amp;
    amp *= 0.5f;
    freq *= 2.03f;
  }
  return sum / norm;
}

// The plane a pose stands on, at its ground height: height at (x, z) and its gradient.
struct PosePlane {
  Vector2 centre;
  float height;
  Vector2 gradient;
  explicit PosePlane(const WorldPose& pose) {
    const Vector3 up = pose.rotation() * Vector3::up();
    centre = {pose.position.x, pose.position.z};
    height = groundUnderPose(pose);
    gradient = Vector2{-up.x / up.y, -up.z / up.y};
  }
  float at(Vector2 p) const { return height + Vector2::dot(gradient, p - centre); }
};

}  // namespace

float baseHeight(const MapLayout& layout, std::uint32_t seed, float x, float z) {
  const float ox = float(seed % 997) * 3.1f, oz = float(seed % 641) * 5.3f;
  float h = 122 + layout.hillScale * (70 * fbm(x * 0.0016f + ox, z * 0.0016f + oz, 3) +
                                      16 * fbm(x * 0.006f + oz, z * 0.006f + ox, 3));
  // Mountains close the map: the ground rises steeply over the last 160 m and beyond.
  const float edge = std::min(std::min(x, layout.size - x), std::min(z, layout.size - z));
  const float rise = 1 - smooth01(0, 150, edge);
  h += rise * rise * (95 + 60 * fbm(x * 0.004f + 17, z * 0.004f + 3, 3));
  for (const WorldPose& pose : layout.anchors) {
    const PosePlane plane(pose);
    const float d = (Vector2{x, z} - plane.centre).magnitude();
    h = engine::Mathf::lerp(h, plane.at({x, z}), 1 - smooth01(25, 240, d));
  }
  return h;
}

RoadIndex::RoadIndex(const std::vector<LaidRoad>& roads, float cell) : roads_(&roads), cell_(cell) {
  cells_.resize(std::size_t(kCells) * kCells);
  for (std::size_t r = 0; r < roads.size(); ++r) add(int(r), roads[r].path.size());
}

void RoadIndex::add(int road, std::size_t upTo) {
  const auto& path = (*roads_)[std::size_t(road)].path;
  for (std::size_t i = indexed(road); i < upTo; ++i) {
    const int cx = cellOf(path[i].position.x), cz = cellOf(path[i].position.z);
    cells_[std::size_t(cz) * kCells + std::size_t(cx)].push_back({road, std::uint32_t(i)});
  }
  if (std::size_t(road) >= done_.size()) done_.resize(std::size_t(road) + 1, 0);
  done_[std::size_t(road)] = std::max(done_[std::size_t(road)], upTo);
}

int RoadIndex::cellOf(float v) const { return std::clamp(int(std::floor((v + kPad) / cell_)), 0, kCells - 1); }

void RoadIndex::nearestPerRoad(float x, float z, float reach, std::vector<RoadHit>& hits) const {
  hits.assign(roads_->size(), RoadHit{});
  const int x0 = cellOf(x - reach), x1 = cellOf(x + reach), z0 = cellOf(z - reach), z1 = cellOf(z + reach);
  for (int cz = z0; cz <= z1; ++cz)
    for (int cx = x0; cx <= x1; ++cx)
      for (const Entry& e : cells_[std::size_t(cz) * kCells + std::size_t(cx)]) {
        const PathSample& s = (*roads_)[std::size_t(e.road)].path[e.sample];
        const float dx = x - s.position.x, dz = z - s.position.z;
        const float d2 = dx * dx + dz * dz;
        RoadHit& h = hits[std::size_t(e.road)];
        if (d2 < h.distance * h.distance) {
          h.road = e.road;
          h.sample = e.sample;
          h.distance = std::sqrt(d2);
        }
      }
  for (RoadHit& h : hits) {
    if (h.road < 0) continue;
    const PathSample& s = (*roads_)[std::size_t(h.road)].path[h.sample];
    h.offset = Vector2::dot({x - s.position.x, z - s.position.z}, rightOf(s.direction));
    if (h.distance > reach) h = RoadHit{};
  }
}

RoadHit RoadIndex::nearest(float x, float z, float reach) const {
  std::vector<RoadHit> hits;
  nearestPerRoad(x, z, reach, hits);
  RoadHit best;
  for (const RoadHit& h : hits)
    if (h.road >= 0 && h.distance < best.distance) best = h;
  return best;
}

namespace {

// The road-height field: the hills without their small bumps, blurred, pulled to the poses, then
// limited so that no road on it climbs more than kMaxRoadGrade (the poses' own ground stays).
// Every road takes its surface from this one field, so roads that cross or share a stretch meet
// at the same height by construction.
class RoadHeights {
public:
  RoadHeights(const MapLayout& layout, std::uint32_t seed) : n_(int(layout.size / kStep) + 1) {
    const float g = kMaxRoadGrade * 0.9f;
    // The gentle hills: low octaves only, blurred, then held to the grade.
    const float ox = float(seed % 997) * 3.1f, oz = float(seed % 641) * 5.3f;
    std::vector<float> h(std::size_t(n_) * n_);
    for (int j = 0; j < n_; ++j)
      for (int i = 0; i < n_; ++i) {
        const float x = float(i) * kStep, z = float(j) * kStep;
        h[idx(i, j)] = 122 + layout.hillScale * 60 * fbm(x * 0.0016f + ox, z * 0.0016f + oz, 2);
      }
    for (int pass = 0; pass < 3; ++pass) blur(h, 8);
    limit(h, g, 60);
    // Each pose holds the ground of a disc around it to its plane; beyond the disc the field may
    // leave that plane by the grade at most. A pose its neighbours cannot reach at that grade gives
    // way (track 7's finish, high above start 8, sits on lower ground).
    struct Anchor {
      PosePlane plane;
      float disc;
    };
    std::vector<Anchor> anchors;
    for (const WorldPose& pose : layout.anchors) {
      Anchor a{PosePlane(pose), 8};
      for (const Anchor& b : anchors) {
        const Vector2 off = a.plane.centre - b.plane.centre;
        const float d = off.magnitude() - a.disc - b.disc;
        const float other = b.plane.at(b.plane.centre + off * (b.disc / std::max(b.disc, off.magnitude())));
        a.plane.height = clamp(a.plane.height, other - g * std::max(0.0f, d), other + g * std::max(0.0f, d));
      }
      anchors.push_back(a);
    }
    for (int j = 0; j < n_; ++j)
      for (int i = 0; i < n_; ++i) {
        const Vector2 p{float(i) * kStep, float(j) * kStep};
        float lo = -1e9f, hi = 1e9f;
        for (const Anchor& a : anchors) {
          const Vector2 off = p - a.plane.centre;
          const float d = off.magnitude();
          const Vector2 q = d > a.disc ? a.plane.centre + off * (a.disc / d) : p;
          const float c = a.plane.at(q), slack = g * std::max(0.0f, d - a.disc);
          lo = std::max(lo, c - slack), hi = std::min(hi, c + slack);
        }
        float& v = h[idx(i, j)];
        v = std::max(lo, std::min(hi, v));
      }
    heights_ = std::move(h);
  }

  // How high the field holds a pose's ground (lower than asked where the pose gave way).
  float poseGround(const WorldPose& pose) const { return at(pose.position.x, pose.position.z); }

  float at(float x, float z) const {
    const float fx = clamp(x / kStep, 0.0f, float(n_ - 1) - 1e-3f), fz = clamp(z / kStep, 0.0f, float(n_ - 1) - 1e-3f);
    const int i = int(fx), j = int(fz);
    const float tx = fx - float(i), tz = fz - float(j);
    return (heights_[idx(i, j)] * (1 - tx) + heights_[idx(i + 1, j)] * tx) * (1 - tz) +
           (heights_[idx(i, j + 1)] * (1 - tx) + heights_[idx(i + 1, j + 1)] * tx) * tz;
  }

private:
  static constexpr float kStep = 5;
  std::size_t idx(int i, int j) const { return std::size_t(j) * std::size_t(n_) + std::size_t(i); }
  // Each node within grade of its neighbours, sweeping both ways until it holds.
  void limit(std::vector<float>& h, float g, int passes) const {
    const int di[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dj[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    for (int it = 0; it < passes; ++it) {
      bool changed = false;
      const bool back = it % 2 == 1;
      for (int jj = 0; jj < n_; ++jj)
        for (int ii = 0; ii < n_; ++ii) {
          const int i = back ? n_ - 1 - ii : ii, j = back ? n_ - 1 - jj : jj;
          float& v = h[idx(i, j)];
          for (int k = 0; k < 8; ++k) {
            const int a = i + di[k], b = j + dj[k];
            if (a < 0 || b < 0 || a >= n_ || b >= n_) continue;
            const float reach = g * kStep * (k < 4 ? 1.0f : 1.41421f);
            const float o = h[idx(a, b)];
            if (v > o + reach + 1e-3f) v = o + reach, changed = true;
          }
        }
      if (!changed) break;
    }
  }
  void blur(std::vector<float>& h, int r) const {
    std::vector<float> t(h.size());
    for (int axis = 0; axis < 2; ++axis) {
      for (int j = 0; j < n_; ++j)
        for (int i = 0; i < n_; ++i) {
          float sum = 0;
          int count = 0;
          for (int k = -r; k <= r; ++k) {
            const int a = axis == 0 ? i + k : i, b = axis == 0 ? j : j + k;
            if (a < 0 || b < 0 || a >= n_ || b >= n_) continue;
            sum += h[idx(a, b)], ++count;
          }
          t[idx(i, j)] = sum / float(count);
        }
      std::swap(h, t);
    }
  }
  int n_;
  std::vector<float> heights_;
};

void layProfile(LaidRoad& road, const RoadHeights& field, const RoadIndex& index) {
  for (std::size_t i = 0; i < road.path.size(); ++i) {
    PathSample& s = road.path[i];
    s.position.y = field.at(s.position.x, s.position.z);
    const Vector2 r = rightOf(s.direction);
    s.bank = (field.at(s.position.x + r.x * 2, s.position.z + r.y * 2) - field.at(s.position.x - r.x * 2, s.position.z - r.y * 2)) / 4;
    // A stretch an earlier road already runs on is that road's: not drawn twice.
    std::vector<RoadHit> hits;
    index.nearestPerRoad(s.position.x, s.position.z, 3, hits);
    for (const RoadHit& h : hits) {
      if (h.road < 0 || h.distance > 1.2f) continue;
      if (std::fabs(Vector2::dot(index.road(h.road).path[h.sample].direction, s.direction)) > 0.97f) road.drawn[i] = 0;
    }
  }
}

// Asphalt and dirt in sections of 500 … 1100 m, starting on asphalt.
std::vector<RoadSurface> surfacePlan(const std::vector<PathSample>& path, bool mixed, engine::Random& rng) {
  std::vector<RoadSurface> out(path.size(), RoadSurface::Asphalt);
  if (!mixed) return out;
  float next = rng.range(500.0f, 1100.0f);
  RoadSurface current = RoadSurface::Asphalt;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i].distance > next) {
      current = current == RoadSurface::Asphalt ? RoadSurface::Dirt : RoadSurface::Asphalt;
      next += rng.range(500.0f, 1100.0f);
    }
    out[i] = current;
  }
  return out;
}

}  // namespace

MapGround layGround(const MapLayout& layout, std::uint32_t seed) {
  MapGround g;
  engine::Random rng(seed);
  g.roads.reserve(layout.roads.size());
  for (const RoadLayout& r : layout.roads) {
    LaidRoad road;
    road.path = samplePath(r.points);
    road.halfWidth = r.halfWidth;
    road.carriageways = r.carriageways;
    road.surface = surfacePlan(road.path, r.mixedSurfaces, rng);
    road.drawn.assign(road.path.size(), 1);
    g.roads.push_back(std::move(road));
  }
  const RoadHeights field(layout, seed);
  RoadIndex index(g.roads, 16, RoadIndex::Empty{});
  for (std::size_t r = 0; r < g.roads.size(); ++r) {
    layProfile(g.roads[r], field, index);
    index.add(int(r), g.roads[r].path.size());
  }
  // Where a later road shares an earlier one's stretch, the earlier one's surface wins.
  for (std::size_t r = 0; r < g.roads.size(); ++r) {
    auto& road = g.roads[r];
    for (std::size_t i = 0; i < road.path.size(); ++i) {
      if (road.drawn[i]) continue;
      const RoadHit h = index.nearest(road.path[i].position.x, road.path[i].position.z, 2);
      if (h.road >= 0 && h.road != int(r)) road.surface[i] = g.roads[std::size_t(h.road)].surface[h.sample];
    }
  }

  // The terrain: the hills carved to the roads: level and a little below each road, a level
  // verge beyond its edge, then an embankment back to the hills as steep as the height asks.
  auto data = std::make_shared<engine::TerrainData>();
  const int res = 513;
  const float size = layout.size;
  std::vector<RoadHit> hits;
  data->fillHeights(res, {size, kHeightRange, size}, [&](float x, float z) {
    const float base = baseHeight(layout, seed, x, z);
    index.nearestPerRoad(x, z, 5 + kFlatVerge + 40, hits);
    float influence = 0, weightSum = 0, targetSum = 0, cap = 1e9f;
    for (const RoadHit& h : hits) {
      if (h.road < 0) continue;
      const LaidRoad& road = g.roads[std::size_t(h.road)];
      const float d = std::fabs(h.offset);
      const float surface = road.heightAt(h.sample, h.offset);  // the road's own plane: its mesh lies on it
      const float under = engine::Mathf::lerp(0.6f, 0.03f, smooth01(road.halfWidth - 2.5f, road.halfWidth + 0.5f, d));
      const float flat = road.halfWidth + kFlatVerge;
      const float embank = clamp(1.8f * std::fabs(base - surface), 6.0f, 40.0f);
      const float w = smooth01(flat, flat + embank, std::max(d, h.distance - 1.5f));
      const float a = 1 - w;
      if (a <= 0) continue;
      const float a4 = a * a * a * a + 1e-6f;
      influence = std::max(influence, a);
      weightSum += a4;
      targetSum += a4 * (surface - under);
      // Where roads meet, their planes differ a little: the ground stays under the lowest.
      if (a > 0.999f) cap = std::min(cap, surface - under);
    }
    const float height = weightSum > 0 ? std::min(cap, engine::Mathf::lerp(base, targetSum / weightSum, influence)) : base;
    return clamp01(height / kHeightRange);
  });

  // Weight maps: rock on steep or high ground, dirt along the road edges and in patches, sand in
  // hollows and patches, grass elsewhere.
  const int ares = 512;
  data->alphamapResolution = ares;
  data->alphamapLayers = 4;
  data->alphamaps.assign(std::size_t(ares) * ares * 4, 0);
  const float cell = size / float(ares);
  auto heightAtWorld = [&](float x, float z) {
    const float fx = clamp(x / size * float(res - 1), 0.0f, float(res - 1));
    const float fz = clamp(z / size * float(res - 1), 0.0f, float(res - 1));
    return data->heightAt(int(std::lround(fx)), int(std::lround(fz))) * kHeightRange;
  };
  for (int j = 0; j < ares; ++j)
    for (int i = 0; i < ares; ++i) {
      const float x = (float(i) + 0.5f) * cell, z = (float(j) + 0.5f) * cell;
      const float dx = heightAtWorld(x + cell, z) - heightAtWorld(x - cell, z);
      const float dz = heightAtWorld(x, z + cell) - heightAtWorld(x, z - cell);
      const float slope = std::sqrt(dx * dx + dz * dz) / (2 * cell);
      const float h = heightAtWorld(x, z);
      const RoadHit road = index.nearest(x, z, 30);
      const float verge = road.road >= 0 ? std::fabs(road.offset) - g.roads[std::size_t(road.road)].halfWidth : 1e9f;
      const bool dirtRoad = road.road >= 0 && g.roads[std::size_t(road.road)].surface[road.sample] == RoadSurface::Dirt;
      const float n1 = engine::Mathf::perlinNoise(x * 0.013f + 40, z * 0.013f + 11);
      const float n2 = engine::Mathf::perlinNoise(x * 0.021f + 7, z * 0.021f + 90);
      const float n3 = engine::Mathf::perlinNoise(x * 0.09f + 3, z * 0.09f + 5);
      float rock = smooth01(0.42f, 0.75f, slope + 0.15f * (n3 - 0.5f)) + smooth01(215, 260, h + 20 * n1);
      float dirt = (1 - smooth01(dirtRoad ? 4.0f : 1.5f, dirtRoad ? 9.0f : 4.5f, verge + 2.5f * (n3 - 0.5f))) +
                   smooth01(0.64f, 0.74f, n1) * 0.9f;
      float sand = smooth01(0.66f, 0.76f, n2) + (1 - smooth01(98, 108, h + 8 * n3)) * 0.8f;
      rock = clamp01(rock);
      dirt = clamp01(dirt) * (1 - rock);
      sand = clamp01(sand) * (1 - rock) * (1 - dirt);
      const float grass = std::max(0.0f, 1 - rock - dirt - sand);
      float* w = &data->alphamaps[(std::size_t(j) * ares + std::size_t(i)) * 4];
      w[kTerrainGrass] = grass, w[kTerrainSand] = sand, w[kTerrainDirt] = dirt, w[kTerrainRock] = rock;
    }
  g.terrain = std::move(data);
  g.origin = {0, 0, 0};
  return g;
}

}  // namespace game
