/*
 * Converts between headings and xz directions, and turns control points into an evenly spaced
 * path. samplePath works in passes that depend on each other: tangents, a dense curve, resampling
 * by arc length, directions, then curvature from those directions. In the 2D vectors used here, y
 * holds world z.
 */
#include "game/world/road_path.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vector2;
using engine::Vector3;

Vector2 headingDirection(float degrees) {
  const float r = degrees * engine::Mathf::kDeg2Rad;
  return {std::sin(r), std::cos(r)};
}

// The arguments are x then z because 0° faces +z and 90° faces +x. Negative angles wrap, so (-1,
// 0) gives 270 and not -90.
float headingOf(Vector2 d) {
  float deg = std::atan2(d.x, d.y) / engine::Mathf::kDeg2Rad;
  return deg < 0 ? deg + 360 : deg;
}

std::vector<PathSample> samplePath(std::span<const ControlPoint> points, float spacing) {
  std::vector<PathSample> out;
  // Past this guard the dense curve has at least five points and the first sample is placed at
  // distance 0, so out.back() below is valid.
  if (points.size() < 2) return out;
  const std::size_t n = points.size();
  auto at = [&](std::size_t i) { return Vector2{points[i].x, points[i].z}; };
  std::vector<Vector2> tangent(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(points[i].heading)) {
      tangent[i] = headingDirection(points[i].heading);
    } else {
      const Vector2 a = at(i == 0 ? 0 : i - 1), b = at(i + 1 == n ? i : i + 1);
      tangent[i] = (b - a).normalized();
    }
  }
  // Hermite segments whose tangents scale with the segment's own chord: no loops on uneven spacing.
  std::vector<Vector2> dense;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Vector2 p0 = at(i), p1 = at(i + 1);
    const float chord = (p1 - p0).magnitude();
    const Vector2 m0 = tangent[i] * chord, m1 = tangent[i + 1] * chord;
    const int steps = std::max(4, int(std::ceil(chord / 0.25f)));
    // Later segments skip k = 0, which would repeat the previous segment's last point.
    for (int k = (i == 0 ? 0 : 1); k <= steps; ++k) {
      const float t = float(k) / float(steps), t2 = t * t, t3 = t2 * t;
      dense.push_back(p0 * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) + p1 * (-2 * t3 + 3 * t2) + m1 * (t3 - t2));
    }
  }
  // Even spacing by arc length.
  float walked = 0, next = 0;
  for (std::size_t i = 0; i + 1 < dense.size(); ++i) {
    const Vector2 a = dense[i], b = dense[i + 1];
    const float len = (b - a).magnitude();
    // One short piece may hold several samples or none. With 1.9 m walked and a 0.25 m piece, the
    // sample due at 2 m lies at t = 0.4.
    while (next <= walked + len) {
      const float t = len > 0 ? (next - walked) / len : 0;
      const Vector2 p = a + (b - a) * t;
      PathSample s;
      s.position = {p.x, 0, p.y};
      s.distance = next;
      out.push_back(s);
      next += spacing;
    }
    walked += len;
  }
  // At 2 m spacing, a leftover above 0.5 m gets its own sample. A smaller one moves the last
  // sample onto the end point, and that sample keeps its distance.
  if (walked - out.back().distance > spacing * 0.25f) {
    PathSample s;
    s.position = {dense.back().x, 0, dense.back().y};
    s.distance = walked;
    out.push_back(s);
  } else {
    out.back().position = {dense.back().x, 0, dense.back().y};
  }
  const std::size_t m = out.size();
  for (std::size_t i = 0; i < m; ++i) {
    const Vector3 a = out[i == 0 ? 0 : i - 1].position, b = out[i + 1 == m ? i : i + 1].position;
    out[i].direction = Vector2{b.x - a.x, b.z - a.z}.normalized();
  }
  // The ends take the control points' tangents, set before the curvature pass because that pass
  // reads them. The end samples' own curvature stays 0.
  out.front().direction = tangent.front();
  out.back().direction = tangent.back();
  for (std::size_t i = 1; i + 1 < m; ++i) {
    const Vector2 a = out[i - 1].direction, b = out[i + 1].direction;
    const float turn = std::atan2(a.x * b.y - a.y * b.x, Vector2::dot(a, b));  // > 0: to the left (x-z handedness)
    out[i].curvature = -turn / std::max(1e-3f, out[i + 1].distance - out[i - 1].distance);
  }
  return out;
}

}  // namespace game
