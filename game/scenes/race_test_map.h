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

// A track as the race scene builds it: its root's pose, its route in driving order (numbers
// falling along the way), nitro spots and time-bonus gates; from the world map or this test map.
struct PlanPoint {
  engine::Vector3 position;
  engine::Quaternion rotation;
  int number = 0;
};

struct TrackPlan {
  engine::Vector3 position;  // the start pose (the track root)
  engine::Quaternion rotation;
  std::vector<PlanPoint> route;  // driving order
  std::vector<PlanPoint> nitroSpots;
  std::vector<PlanPoint> bonusGates;  // at a third and two thirds of the route
  struct BrakeZone {
    engine::Vector3 center, size;
    engine::Quaternion rotation;
    float targetSpeed = 0;  // km/h
  };
  std::vector<BrakeZone> brakeZones{};  // the computer drivers ease off in these before sharp bends
  engine::Vector3 checkpointSize{40, 8, 1};  // a route point's trigger box, lifted by half its height
};

inline constexpr int kTestRoutePoints = 115;
inline constexpr float kTestRouteSpacing = 3.5f;

// The track roots of the rally scene: the nine tracks and the tenth marker (a root without route).
std::vector<TrackPlan> rallyTestTracks();
// The duel's: track 0 and the root that ends it.
std::vector<TrackPlan> duelTestTracks();
// The plates under the roots, under one object "Test Map".
void buildTestMap(const std::vector<TrackPlan>& tracks, float plateLength);

}  // namespace game
