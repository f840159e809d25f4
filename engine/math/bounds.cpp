#include "engine/math/bounds.h"

#include <cmath>
#include <utility>

namespace engine {

bool Bounds::intersectRay(Vector3 origin, Vector3 direction, float& distance) const {
  const Vector3 dir = direction.normalized();
  const Vector3 lo = min(), hi = max();
  float tEnter = 0, tExit = Mathf::kInfinity;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis], d = dir[axis];
    if (d == 0) {
      // Parallel to this slab: inside it or never.
      if (o < lo[axis] || o > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    tEnter = std::fmax(tEnter, t0);
    tExit = std::fmin(tExit, t1);
    if (tEnter > tExit) return false;
  }
  distance = tEnter;
  return true;
}

Bounds transformBounds(const Matrix4x4& m, const Bounds& b) {
  // Centre moves with the matrix; each new extent is the sum of |row| . extents.
  const Vector3 center = m.multiplyPoint3x4(b.center);
  Vector3 extents;
  for (int row = 0; row < 3; ++row) {
    extents[row] = std::fabs(m(row, 0)) * b.extents.x + std::fabs(m(row, 1)) * b.extents.y +
                   std::fabs(m(row, 2)) * b.extents.z;
  }
  return {center, extents};
}

}  // namespace engine
