// The benchmarks' baseline: the same rigs driven by Bullet's own ray-cast vehicle on the same
// heightfield, by the same driver, in a bare Bullet world (used through its public interface only).
//
// Set up as a careful user of it would:
//   - the chassis: a 1.8 x 0.6 x 4.2 m box of 1200 kg, centre of mass 0.15 m below its middle,
//     damping 0.05 (linear) and 0.5 (angular) per second, as the rig's body;
//   - four wheels of radius 0.34 m, hung 0.3 m at (+-0.8, -0.1, +-1.35) m, all four driven, the
//     front two steered;
//   - suspension: the rig's 35000 N/m spring and 4500 N s/m damper, per kilogram of the car;
//   - tyres: friction slip 1.0, the peak of the rig's friction curves; roll influence 0.1;
//   - the cars in a collision group of their own that the wheel rays skip, so that no ray is cast
//     against its own chassis (the mounting points sit inside it); the rays find the ground.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/terrain_data.h"

namespace bench {

class RaycastVehicleWorld {
public:
  RaycastVehicleWorld(const engine::TerrainData& terrain, engine::Vector3 terrainOrigin, int cars);
  ~RaycastVehicleWorld();
  // Drives every car along its lane (followLane), then steps the world.
  void step(float dt);
  float averageSpeed() const;
  float worstLaneError() const;
  std::uint64_t stateHash() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
