// RoadPath: a road's centreline, a smooth curve through authored control points sampled at an even
// spacing (2 m by default) along its length. Each sample knows its place along the road, its
// direction and how sharply the road bends there (1 / radius: 0.01 is a 100 m bend, 0.05 a hairpin).
// Heights come later: a sample's y is 0 until the road's profile is laid (world_terrain.h).
#pragma once

#include <span>
#include <vector>

#include "engine/math/vector.h"

namespace game {

// A point the road passes, with the direction it passes it in (a y rotation in degrees, the way a
// car's rotation is written) or, when `heading` is NaN, the direction its neighbours suggest.
struct ControlPoint {
  float x = 0, z = 0;
  float heading = __builtin_nanf("");
};

struct PathSample {
  engine::Vector3 position;  // y: the road surface, once laid
  engine::Vector2 direction;  // unit, in the xz plane (x, z)
  float distance = 0;        // along the road from its first sample
  float curvature = 0;       // 1 / radius, signed: > 0 bends right
  float bank = 0;            // cross-fall: height change per metre to the right
};

// Unit direction (x, z) of a y rotation in degrees.
engine::Vector2 headingDirection(float degrees);
// The y rotation in degrees of a direction (x, z).
float headingOf(engine::Vector2 direction);
// The right-hand side of a direction (x, z).
inline engine::Vector2 rightOf(engine::Vector2 d) { return {d.y, -d.x}; }

std::vector<PathSample> samplePath(std::span<const ControlPoint> points, float spacing = 2.0f);

// Length of a sampled path.
inline float pathLength(const std::vector<PathSample>& path) { return path.empty() ? 0 : path.back().distance; }

}  // namespace game
