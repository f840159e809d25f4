// The test yard: a development scene ("testyard", build index 101) for driving the car. A 4 km
// asphalt runway with a grass pad to its right and a sand pad to its left (ground-material
// entries), a terrain with grass and sand weight maps and a hill around them, and an asphalt
// apron behind the start with a ramp and a wall to crash into. Walls 3 m high close the yard in,
// and flat grass runs on beyond them to the horizon. One car tagged "Player" starts at the origin
// facing +z, driven through the race's on-screen controls, which the arrows or WASD press too
// (Space handbrake, Left Shift nitro; I the engine), followed by the chase camera (C changes the
// view); R puts it back on the runway, on the centre line abreast of where it was, upright, heading as before and at rest. With the vehicle
// settings' telemetry flag a readout (a Text widget, "Readout/Panel/Telemetry") shows speed,
// gear, rpm and the wheels' slips.
#pragma once

namespace engine {
class SceneManager;
}

namespace game {

inline constexpr int kTestyardScene = 101;

// Where the yard's surfaces lie (world x and z ranges, top at y = 0).
struct YardLayout {
  static constexpr float runwayHalfWidth = 15, runwayStart = -100, runwayEnd = 3900;
  static constexpr float padInner = 20, padOuter = 60, padStart = -100, padEnd = 700;  // grass at +x, sand at -x
  static constexpr float apronStart = -300, apronEnd = -100;
  static constexpr float barrierSide = 300, barrierSouth = -400, barrierNorth = 4000;  // the walls' middles
  static constexpr float groundReach = 2000, groundSouth = -2000, groundNorth = 6000;  // the grass's far edges
};

void registerTestyardScene(engine::SceneManager& scenes);
// Builds the yard into the scene being made (for tests that want the scene without the table).
void buildTestyard();

}  // namespace game
