// The rally map's layout: the nine start poses the race setup puts the player's car on, the fixed
// finish of track 7, the tenth marker that ends track 8, and the control points each track's road
// passes. Track k runs from start k to start k + 1 (track 7 to its fixed finish, track 8 to the
// tenth marker), so one track's last stretch is the next one's run-up; tracks that meet share the
// road they meet on. The map spans x and z 0 … 1500; heights are world y.
#pragma once

#include <array>
#include <span>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "game/world/road_path.h"

namespace game {

struct WorldPose {
  engine::Vector3 position;
  engine::Vector3 euler;  // degrees
  engine::Quaternion rotation() const { return engine::Quaternion::euler(euler); }
};

inline constexpr int kRallyTracks = 9;
inline constexpr float kRallyMapSize = 1500;

// Where the race setup puts the car for each track (its origin, a little above the road).
inline constexpr std::array<WorldPose, kRallyTracks> kRallyStartPoses{{
    {{1361.49f, 107.02f, 855.1f}, {0, -180, 0}},
    {{166.7f, 121.022f, 364}, {0, -25.898f, 0}},
    {{693.76f, 123.14f, 1189.51f}, {0, 264.548f, 0}},
    {{848.5f, 122.77f, 1179.33f}, {7.633f, 18.998f, -1.308f}},
    {{686.7f, 160.52f, 666.29f}, {0, 155.326f, 0}},
    {{1358.1f, 106.53f, 912.2f}, {0, 170.42f, 0}},
    {{446.91f, 135.34f, 1178.25f}, {0, 252.114f, 0}},
    {{701.2f, 158.87f, 632.07f}, {0, 180, 0}},
    {{1035.13f, 136.89f, 1107.5f}, {0, 231.48f, 0}},
}};

// Track 7 ends here whatever track 8's start is (a world pose: a car crossing it drives north-east).
inline constexpr WorldPose kTrack7Finish{{971.4f, 151.6f, 1056.4f}, {18.188f, 53.919f, 1.828f}};

// The pose a track ends at: the next start, track 7's fixed finish, the tenth marker for track 8.
WorldPose rallyFinishPose(int track);
// The tenth marker: where track 8 ends (the track root after the ninth).
WorldPose rallyTenthMarker();

// Control points of track k's road, from its start to its finish.
std::span<const ControlPoint> rallyControlPoints(int track);

// How far the car's origin stands above the road when it rests on its wheels (the procedural car
// rests with it 6 cm below the road surface, measured), and how much lower the road lies at each
// start so that a car put there drops a little.
inline constexpr float kCarRestHeight = -0.06f;
inline constexpr float kStartDrop = 0.08f;

}  // namespace game
