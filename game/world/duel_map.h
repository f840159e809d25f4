// The duel map (scene 3), generated from a seed: a four-lane highway loop of about 3.8 km through
// gentler hills, passing start pose row 0 (the duel always runs track 0), with the same scenery,
// far hills and edge walls as the rally map. Traffic keeps to the right: the two lanes right of
// the centre line drive along the loop, the two left of it against it.
//
// Eleven traffic cars start where trafficSpawns() says, in three waves (entries 0–2, 7–10, 3–6);
// each names the car it brings in when it falls behind (its `nextcar`), -1 for none.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/world/map_geometry.h"
#include "game/world/rally_map.h"

namespace game {

inline constexpr std::uint32_t kDuelSeed = 20240612;
inline constexpr int kTrafficCars = 11;

struct TrafficLane {
  float offset = 0;        // from the centre line, + right
  bool alongRoute = true;  // drives the loop's way
  std::vector<engine::Vector3> points;  // every 5 m, in its own direction of travel
};

struct TrafficSpawn {
  int lane = 0;
  float distance = 0;      // along the loop from the start
  engine::Vector3 position;
  engine::Quaternion rotation;
  int nextcar = -1;
};

struct DuelMap {
  std::uint32_t seed = kDuelSeed;
  MapGeometry geometry;
  std::array<TrackData, 2> tracks;  // track 0 and, as root 1, its finish
  std::vector<TrafficLane> lanes;
  std::array<TrafficSpawn, kTrafficCars> traffic;
};

MapLayout duelLayout();
DuelMap generateDuelMap(std::uint32_t seed = kDuelSeed, const std::function<void(float)>& progress = {});

}  // namespace game
