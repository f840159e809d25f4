// The rally map (scene 2), generated from a seed: the terrain with the nine tracks' roads carved
// into it, their meshes and colliders, the scenery, the barriers at the map's edge and the far
// hills, and a plain description of each track that the race scene builds its track roots,
// routes and triggers from.
//
// Each track's route points run from its start pose to its finish about every 25 m, numbered
// so that the numbers fall along the direction of travel (the first, at the start pose, carries
// the highest number, the last, at the finish, 1): the computer drivers' waypoints and the
// player's checkpoint triggers use this one numbering.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "game/world/map_geometry.h"
#include "game/world/map_layout.h"

namespace game {

inline constexpr std::uint32_t kRallySeed = 20240611;

struct RoutePoint {
  engine::Vector3 position;     // on the road's centre line
  engine::Quaternion rotation;  // facing the direction of travel
  int number = 0;
  float distance = 0;  // along the track from its start
};

// A trigger volume: a box of `size` at `center`, turned by `rotation`.
struct ZoneBox {
  engine::Vector3 center;
  engine::Quaternion rotation;
  engine::Vector3 size;
};

struct BrakeZonePlacement {
  ZoneBox box;
  float targetSpeed = 60;  // km/h through the bend
};

struct TrackData {
  int index = 0;
  WorldPose start;
  WorldPose finish;
  float length = 0;  // metres of road
  float roadHalfWidth = 5;
  std::vector<RoutePoint> route;          // driving order
  ZoneBox checkpointTrigger;              // the size and lift of a route point's trigger (at the origin)
  std::vector<BrakeZonePlacement> brakeZones;
  std::vector<RoutePoint> nitroSpots;     // on straights, beside the centre line
  std::vector<RoutePoint> bonusGates;     // across the road at a third and two thirds
  // The road's centre every 2 m at its surface; the last point is the road under the finish. Track
  // 7's fixed finish is a gate high over start 8's valley: the road passes under it lower down
  // (11.5 m), so its finish trigger has to reach down that far.
  std::vector<engine::Vector3> centreLine;
  std::vector<RoadSurface> surface;         // per centre-line point
};

// The rally map's layout: nine tracks' roads (then a run-up behind start 8 and a run-off after
// track 7's finish), anchored to the start poses and the finish.
MapLayout rallyLayout();

struct RallyMap {
  std::uint32_t seed = kRallySeed;
  MapGeometry geometry;
  std::vector<TrackData> tracks;  // kRallyTracks
};

// progress(0 … 1) is called as the generation goes on.
RallyMap generateRallyMap(std::uint32_t seed = kRallySeed, const std::function<void(float)>& progress = {});

// The track description of a laid road (shared with the duel map).
TrackData describeTrack(int index, const LaidRoad& road, const WorldPose& start, const WorldPose& finish);

}  // namespace game
