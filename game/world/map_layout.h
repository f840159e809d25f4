// MapLayout: what a map generator is asked to build: its roads (control points, width, surface
// plan) and the poses the ground must meet (start poses and finishes: the road under each lies a
// car's rest height below it, tilted with it). Both race maps are layouts: the rally map's nine
// tracks and the duel's highway loop.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/rally_layout.h"
#include "game/world/road_path.h"

namespace game {

enum class RoadSurface : std::uint8_t { Asphalt, Dirt };

struct RoadLayout {
  std::vector<ControlPoint> points;
  float halfWidth = 5;
  int carriageways = 1;         // 2: a highway, each half marked as a two-lane road
  bool mixedSurfaces = true;    // asphalt and dirt sections; false: asphalt throughout
};

struct MapLayout {
  std::vector<RoadLayout> roads;
  float size = kRallyMapSize;  // the drivable square, x and z 0 … size
  float hillScale = 1;         // 0 flat … 1 the rally map's hills
  std::vector<WorldPose> anchors;  // the roads' ground holds to these poses (a disc of 8 m around each)
};

// The ground height under a car's pose: kCarRestHeight + kStartDrop below its origin.
float groundUnderPose(const WorldPose& pose);

}  // namespace game
