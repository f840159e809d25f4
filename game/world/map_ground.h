// The ground of a generated map: the hills before any road (noise, mountains at the edges, pulled
// to the layout's anchor poses), one road-height field that every road takes its surface from
// (the hills smoothed, held to the anchors, its slope limited to kMaxRoadGrade: roads that cross or
// share a stretch meet at one height by construction), and the terrain carved to the roads with
// its four weight maps.
//
// Terrain textures, in weight-map order: 0 grass, 1 sand, 2 dirt, 3 rock (the ground-material
// table maps them to its entries). Usual sizes: 1500 m at 513 x 513 heights, 512 x 512 weights.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/terrain_data.h"
#include "game/world/map_layout.h"

namespace game {

inline constexpr float kMaxRoadGrade = 0.12f;  // 12 %: the car climbs 20 % at 100 km/h
inline constexpr int kTerrainGrass = 0, kTerrainSand = 1, kTerrainDirt = 2, kTerrainRock = 3;

struct LaidRoad {
  std::vector<PathSample> path;  // heights and banks laid
  std::vector<RoadSurface> surface;
  std::vector<std::uint8_t> drawn;  // 0 where an earlier road already covers the sample
  float halfWidth = 5;
  int carriageways = 1;

  // Road surface height at a lateral offset u (m, + right) from sample i.
  float heightAt(std::size_t i, float u) const { return path[i].position.y + path[i].bank * u; }
};

struct MapGround {
  std::vector<LaidRoad> roads;
  std::shared_ptr<engine::TerrainData> terrain;
  engine::Vector3 origin;  // the terrain's corner
};

// The hills of a layout before roads, at a world point.
float baseHeight(const MapLayout& layout, std::uint32_t seed, float x, float z);

MapGround layGround(const MapLayout& layout, std::uint32_t seed);

// The nearest sample of each laid road around a point.
struct RoadHit {
  int road = -1;
  std::size_t sample = 0;
  float offset = 0;  // + to the right of the road's direction
  float distance = 1e9f;
};

// A grid over the road samples (16 m cells by default) for nearest-road queries.
class RoadIndex {
public:
  struct Empty {};
  RoadIndex(const std::vector<LaidRoad>& roads, float cell = 16);
  RoadIndex(const std::vector<LaidRoad>& roads, float cell, Empty) : roads_(&roads), cell_(cell) {
    cells_.resize(std::size_t(kCells) * kCells);
  }
  // Indexes road `road`'s samples up to `upTo`.
  void add(int road, std::size_t upTo);
  const LaidRoad& road(int r) const { return (*roads_)[std::size_t(r)]; }

  // hits[r]: the nearest sample of road r within `reach` (road -1 when none).
  void nearestPerRoad(float x, float z, float reach, std::vector<RoadHit>& hits) const;
  RoadHit nearest(float x, float z, float reach) const;

private:
  struct Entry {
    int road;
    std::uint32_t sample;
  };
  static constexpr int kCells = 128;
  static constexpr float kPad = 200;  // the grid reaches this far beyond the map's corner
  int cellOf(float v) const;
  std::size_t indexed(int road) const { return std::size_t(road) < done_.size() ? done_[std::size_t(road)] : 0; }

  const std::vector<LaidRoad>* roads_;
  float cell_;
  std::vector<std::vector<Entry>> cells_;
  std::vector<std::size_t> done_;
};

}  // namespace game
