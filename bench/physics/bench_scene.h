// The step benchmarks' world, the same for both sides of every comparison: a 1024 m square of
// gentle hills (a few metres over a few hundred) with bumps (a few centimetres over a few metres)
// on a 2 m grid, and one ring lane per car around its middle (radius 140 m for the first car,
// 10 m more for each next one, so they never meet). Every car starts on its lane at 75 km/h and is
// driven along it by followLane(): throttle to hold 75 km/h, steering to hold the lane.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/terrain_data.h"
#include "engine/math/mathf.h"
#include "engine/math/vector.h"

namespace bench {

inline constexpr float kTargetSpeed = 75 / 3.6f;  // m/s
inline constexpr float kMaxDriveTorque = 500;      // N m per wheel at full throttle (the rigs)
inline constexpr float kWheelBase = 2.7f;          // m, the rigs' axles are 1.35 m either side
inline const engine::Vector3 kTerrainOrigin{-512, -10, -512};

// Height of the ground (m, about 0 in the middle) at world x, z.
inline float groundShape(float x, float z) {
  const float hills = 6 * (engine::Mathf::perlinNoise(x / 240 + 10, z / 240 + 10) - 0.5f);
  const float bumps = 0.08f * (engine::Mathf::perlinNoise(x / 6 + 300, z / 6 + 300) - 0.5f);
  return hills + bumps;
}

// The 513 x 513 heights every step benchmark drives on, made once.
inline const engine::TerrainData& terrain() {
  static const engine::TerrainData data = [] {
    engine::TerrainData d;
    const engine::Vector3 size{1024, 20, 1024};
    d.fillHeights(513, size, [&](float x, float z) {
      return (groundShape(x + kTerrainOrigin.x, z + kTerrainOrigin.z) - kTerrainOrigin.y) / size.y;
    });
    return d;
  }();
  return data;
}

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

// A ring lane about the world's vertical axis, driven clockwise seen from above (turning right).
struct Lane {
  float radius;
};
inline Lane laneOf(int car) { return {140.0f + 10.0f * float(car)}; }

struct StartPose {
  engine::Vector3 position;  // the body's centre, 0.6 m above the ground
  float headingDegrees;      // about +y; the car faces along its lane
  engine::Vector3 velocity;  // 75 km/h along the lane
};

inline std::vector<StartPose> startPoses(const engine::TerrainData& d, engine::Vector3 origin, int count) {
  std::vector<StartPose> poses;
  for (int i = 0; i < count; ++i) {
    const float r = laneOf(i).radius, around = float(i) * 0.37f;
    const float x = r * std::sin(around), z = r * std::cos(around);
    const engine::Vector3 along{std::cos(around), 0, -std::sin(around)};
    poses.push_back({{x, groundHeight(d, origin, x, z) + 0.6f, z}, around * engine::Mathf::kRad2Deg + 90, along * kTargetSpeed});
  }
  return poses;
}

struct DriveCommand {
  float throttle;       // 0..1
  float steerDegrees;   // positive steers right
};

// The driver of both sides: a throttle that holds 75 km/h and a steering angle that holds the
// lane (the lane's own curvature, plus corrections for the distance off the lane and the angle
// to it, taken as the sine of that angle: small on a lane).
inline DriveCommand followLane(Lane lane, engine::Vector3 position, engine::Vector3 forward, float speed) {
  using engine::Vector3;
  const float out = std::sqrt(position.x * position.x + position.z * position.z);
  const Vector3 along = Vector3{position.z, 0, -position.x} / out;
  const Vector3 flat = Vector3{forward.x, 0, forward.z}.normalized();
  const float rightOfLane = Vector3::cross(along, flat).y * engine::Mathf::kRad2Deg;
  const float curvature = kWheelBase / lane.radius * engine::Mathf::kRad2Deg;
  const float steer = curvature + 2.0f * (out - lane.radius) - 1.0f * rightOfLane;
  return {engine::Mathf::clamp01(0.3f + 0.4f * (kTargetSpeed - speed)), std::clamp(steer, -20.0f, 20.0f)};
}

}  // namespace bench
