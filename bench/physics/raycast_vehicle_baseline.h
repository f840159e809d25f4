// The benchmark's baseline: the same rigs driven by Bullet's own ray-cast vehicle on the same
// heightfield, in a bare Bullet world (used through its public interface only).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/terrain_data.h"

namespace bench {

class RaycastVehicleWorld {
public:
  RaycastVehicleWorld(const engine::TerrainData& terrain, engine::Vector3 terrainOrigin, int cars);
  ~RaycastVehicleWorld();
  void step(float dt);
  float averageSpeed() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
