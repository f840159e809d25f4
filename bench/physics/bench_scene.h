// The benchmark's scene: a 513 x 513 heightfield and start poses for the rigs, spread out so that
// each drives its own circle (constant torque and steering) without meeting another.
#pragma once

#include <cmath>
#include <vector>

#include "engine/core/terrain_data.h"
#include "engine/math/vector.h"
#include "tests/engine/physics/physics_test_support.h"

namespace bench {

inline constexpr float kDriveTorque = 250;  // N m on every wheel
inline constexpr float kSteerDegrees = 12;
inline const engine::Vector3 kTerrainOrigin{-512, -30, -512};

// The 513 x 513 hills every step benchmark drives on, made once.
inline const engine::TerrainData& terrain() {
  static const auto data = engine::testing::makeHills(513, {1024, 60, 1024}, 0.4f);
  return *data;
}

struct StartPose {
  engine::Vector3 position;  // the body's centre
  float headingRadians;
};

// The ground height under x, z (the heightfield's triangles, as the collision shape has them).
inline float groundHeight(const engine::TerrainData& d, engine::Vector3 origin, float x, float z) {
  const int res = d.heightmapResolution;
  const float fx = (x - origin.x) / (d.size.x / float(res - 1)), fz = (z - origin.z) / (d.size.z / float(res - 1));
  const int ix = int(fx), iz = int(fz);
  const float u = fx - float(ix), v = fz - float(iz);
  auto h = [&](int a, int b) { return d.heightAt(a, b) * d.size.y; };
  if (u + v <= 1) return origin.y + h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * u + (h(ix, iz + 1) - h(ix, iz)) * v;
  return origin.y + h(ix + 1, iz + 1) - (h(ix + 1, iz + 1) - h(ix, iz + 1)) * (1 - u) -
         (h(ix + 1, iz + 1) - h(ix + 1, iz)) * (1 - v);
}

inline std::vector<StartPose> startPoses(const engine::TerrainData& d, engine::Vector3 origin, int count) {
  std::vector<StartPose> poses;
  for (int i = 0; i < count; ++i) {
    const float x = float(i % 5) * 70.0f - 140.0f, z = float(i / 5) * 70.0f - 105.0f;
    poses.push_back({{x, groundHeight(d, origin, x, z) + 0.6f, z}, float(i) * 0.7f});
  }
  return poses;
}

}  // namespace bench
