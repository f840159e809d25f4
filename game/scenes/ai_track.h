// The driving track: a development scene ("aitrack", build index 121) where five computer drivers
// race each other. A closed asphalt circuit of 1.42 km, 20 m wide between low walls, on flat
// grass: a 330 m start straight into a hairpin, a left and a right sweeper, a sharp right, the
// back straight and a long right sweeper onto the start straight, crates near the edges to swerve
// round, and brake zones (55 km/h) over the hairpin and the sharp right. The route
// ("Track/Waypoints": 48 waypoints named "Waypoint " and a number that falls along the way, the
// one on the start line "Waypoint 1") is denser in the bends. The navigation mesh (the road, the
// crates cut out) is baked as the scene wakes, from the cache when it has one. The start line lies
// 130 m up the start straight; the five cars ("Opponent 1" to "5", tagged "Enemy") stand in single
// file 142 m to 182 m behind it, the quicker ones further back, and cross it at speed, so their
// first lap is timed as the others are; the chase camera follows the last.
#pragma once

#include <cstdint>

namespace engine {
class SceneManager;
struct NavBuildSettings;
}  // namespace engine

namespace game {

inline constexpr int kAiTrackScene = 121;

struct AiTrackLayout {
  static constexpr int opponents = 5;
  static constexpr float roadHalfWidth = 10;
  static constexpr int passRadius = 15;  // the drivers' nextWaypointPassRadius
  static constexpr std::uint64_t navSeed = 0x41547261636b31;  // the mesh's cache key
};

// The mesh the track is baked with: kept 3.5 m from the walls and crates.
engine::NavBuildSettings aiTrackNavSettings();

void registerAiTrackScene(engine::SceneManager& scenes);
// Builds the track into the scene being made (for tests and benchmarks that want it without the table).
void buildAiTrack();

}  // namespace game
