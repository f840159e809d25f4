// Axis-aligned boxes for culling, triggers and broad-phase checks: a centre and the
// half-size (extents) in metres. Typical values: a car is about extents (0.9, 0.7, 2.1).
// Touching boxes intersect; points on a face are contained.
#pragma once

#include <cmath>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"

namespace engine {

struct Bounds {
  Vector3 center, extents;

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }

  static constexpr Bounds fromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  constexpr void setMinMax(Vector3 min, Vector3 max) { *this = fromMinMax(min, max); }
  constexpr void encapsulate(Vector3 point) { setMinMax(Vector3::min(min(), point), Vector3::max(max(), point)); }
  constexpr void encapsulate(const Bounds& b) {
    setMinMax(Vector3::min(min(), b.min()), Vector3::max(max(), b.max()));
  }
  // Grows the size (not the extents) by amount on every axis.
  constexpr void expand(float amount) { extents += Vector3::one() * (amount * 0.5f); }

  constexpr bool contains(Vector3 p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  constexpr bool intersects(const Bounds& b) const {
    const Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
    return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
  }
  // The point itself when inside.
  constexpr Vector3 closestPoint(Vector3 p) const { return Vector3::max(min(), Vector3::min(max(), p)); }
  // 0 inside.
  constexpr float sqrDistance(Vector3 p) const { return (closestPoint(p) - p).sqrMagnitude(); }

  // Ray against the box. On a hit, distance is how far along the normalized direction the
  // ray enters the box (0 when it starts inside). A zero direction hits only from inside.
  bool intersectRay(Vector3 origin, Vector3 direction, float& distance) const;
};

constexpr bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

// The axis-aligned box around the eight transformed corners of b (m affine, e.g. from trs).
Bounds transformBounds(const Matrix4x4& m, const Bounds& b);

}  // namespace engine
