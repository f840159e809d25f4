// The race scenes' plain test map: a flat asphalt plate under each of the nine start poses (and
// under the tenth marker that ends track 8), 40 m wide, from 50 m behind the start to 450 m ahead
// along its heading (the duel's highway 1.5 km), with each track's route, nitro spots and
// time-bonus gates on it. The route runs from the start every 3.5 m, 115 points numbered 115 down
// to 1, so the numbers fall along the direction of travel. It stands in for the world map.
#pragma once

#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace game {

struct TestPoint {
  engine::Vector3 position;
  engine::Quaternion rotation;
  int number = 0;
};

struct TestTrack {
  engine::Vector3 position;  // the start pose (the track root)
  engine::Quaternion rotation;
  std::vector<TestPoint> route;  // driving order
  std::vector<TestPoint> nitroSpots;
  std::vector<TestPoint> bonusGates;  // at a third and two thirds of the route
};

inline constexpr int kTestRoutePoints = 115;
inline constexpr float kTestRouteSpacing = 3.5f;

// The track roots of the rally scene: the nine tracks and the tenth marker (a root without route).
std::vector<TestTrack> rallyTestTracks();
// The duel's: track 0 and the root that ends it.
std::vector<TestTrack> duelTestTracks();
// The plates under the roots, under one object "Test Map".
void buildTestMap(const std::vector<TestTrack>& tracks, float plateLength);

}  // namespace game
