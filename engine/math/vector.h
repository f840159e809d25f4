// Vectors for positions, directions, velocities and screen points.
// World: left-handed, +x right, +y up, +z forward; metres. Typical values:
// Vector3::up() = (0,1,0), a car's speed of 30 m/s, a wheel radius of 0.33.
// Vector2 <-> Vector3: Vector3::fromXY(v2) (z = 0) and Vector3::toVector2() (drops z).
// Everything is inline: these run in the physics inner loops.
#pragma once

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

// Plain value passed by copy. The default is (0, 0), and the shared templates below rely on that:
// they return V{} as the "no usable direction" result.
struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 down() { return {0, -1}; }
  static constexpr Vector2 left() { return {-1, 0}; }
  static constexpr Vector2 right() { return {1, 0}; }

  // Only 0 is tested, so every other index selects y. Callers keep i to 0 or 1.
  constexpr float& operator[](int i) { return i == 0 ? x : y; }
  constexpr float operator[](int i) const { return i == 0 ? x : y; }

  // Needs no square root, so compare it with a squared limit: (3, 4) gives 25 here and 5 from
  // magnitude().
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Gives the zero vector, not a unit one, when the length is at or below kNormalizeEpsilon.
  // Callers that go on to use the direction must handle that case.
  Vector2 normalized() const;
  void normalize() { *this = normalized(); }

  static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static float distance(Vector2 a, Vector2 b);
  // Clamps t to 0..1 and hands over to lerpUnclamped(), so the result stays between a and b.
  static Vector2 lerp(Vector2 a, Vector2 b, float t);
  // t outside 0..1 extrapolates along the same line: from 2 to 6 with t = 1.5 gives 8.
  static constexpr Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t);
  static Vector2 moveTowards(Vector2 current, Vector2 target, float maxDelta);
  static float angle(Vector2 a, Vector2 b);
  // onNormal may have any length, because the implementation divides by its squared length.
  static Vector2 project(Vector2 v, Vector2 onNormal);
  // Unlike project(), this expects a unit normal, as nothing divides its length out again.
  static constexpr Vector2 reflect(Vector2 direction, Vector2 normal);
  // Works per component, so the result can be neither input: (1, 5) and (3, 2) give (1, 2). With
  // max() it yields the corners of a bounding box.
  static constexpr Vector2 min(Vector2 a, Vector2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
  static constexpr Vector2 max(Vector2 a, Vector2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
  static Vector2 clampMagnitude(Vector2 v, float maxLength);
};

// Shares its templates with Vector2 and Vector4, and adds the operations that need a third axis:
// cross(), signedAngle() and projectOnPlane().
struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  static constexpr Vector3 fromXY(Vector2 v) { return {v.x, v.y, 0}; }
  constexpr Vector2 toVector2() const { return {x, y}; }

  // Index 0 is x, 1 is y, and anything else falls through to z.
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const;
  void normalize() { *this = normalized(); }

  static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the arguments sets the sign: cross(up, forward) is (1, 0, 0), which is right, and
  // swapping them gives left. Parallel inputs give zero, and the length scales with both inputs,
  // so normalize the result when a direction is needed.
  static constexpr Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(Vector3 a, Vector3 b);
  static Vector3 lerp(Vector3 a, Vector3 b, float t);
  static constexpr Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t);
  static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDelta);
  // Unsigned, in degrees, 0..180. Zero when either vector is (near) zero.
  static float angle(Vector3 a, Vector3 b);
  // Positive when turning from -> to is a positive turn about axis (clockwise looking along +axis).
  static float signedAngle(Vector3 from, Vector3 to, Vector3 axis);
  static Vector3 project(Vector3 v, Vector3 onNormal);
  // Removes the part of v along planeNormal, which need not be unit length. For a (near) zero
  // normal the projection is zero and v comes back unchanged.
  static Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal);
  static constexpr Vector3 reflect(Vector3 direction, Vector3 normal);
  static constexpr Vector3 min(Vector3 a, Vector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 max(Vector3 a, Vector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  static Vector3 clampMagnitude(Vector3 v, float maxLength);
};

// Four independent floats: w takes part in length, dot product and comparison like the other
// components. The default has w = 0, unlike Quaternion, where it is 1.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
  static constexpr Vector4 one() { return {1, 1, 1, 1}; }

  // Drops w without dividing by it, so a homogeneous point must be divided by w beforehand.
  constexpr Vector3 toVector3() const { return {x, y, z}; }

  // Indices 0, 1 and 2 pick x, y and z, and every other value picks w.
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector4 normalized() const;
  void normalize() { *this = normalized(); }

  static constexpr float dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static constexpr Vector4 scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  static float distance(Vector4 a, Vector4 b);
  static Vector4 lerp(Vector4 a, Vector4 b, float t);
  static constexpr Vector4 lerpUnclamped(Vector4 a, Vector4 b, float t);
  static Vector4 moveTowards(Vector4 current, Vector4 target, float maxDelta);
  static constexpr Vector4 min(Vector4 a, Vector4 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
  }
  static constexpr Vector4 max(Vector4 a, Vector4 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
  }
};

// ---- operators -------------------------------------------------------------

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator+(Vector2 a) { return a; }
constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
// Divides each component directly and does not test s. A zero s gives infinities or NaN, which is
// why the templates below check lengths first.
constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
// b is a copy, so v += v is well defined. The returned reference lets assignments be chained.
constexpr Vector2& operator+=(Vector2& a, Vector2 b) { return a = a + b; }
constexpr Vector2& operator-=(Vector2& a, Vector2 b) { return a = a - b; }
constexpr Vector2& operator*=(Vector2& a, float s) { return a = a * s; }
constexpr Vector2& operator/=(Vector2& a, float s) { return a = a / s; }
// Exact comparison, with no tolerance. It suits tests for the exact zero vector that normalized()
// returns; computed values usually need approxEqual(). A NaN component makes a vector unequal even
// to itself.
constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator+(Vector3 a) { return a; }
constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr Vector3& operator+=(Vector3& a, Vector3 b) { return a = a + b; }
constexpr Vector3& operator-=(Vector3& a, Vector3 b) { return a = a - b; }
constexpr Vector3& operator*=(Vector3& a, float s) { return a = a * s; }
constexpr Vector3& operator/=(Vector3& a, float s) { return a = a / s; }
constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator+(Vector4 a) { return a; }
constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 operator*(float s, Vector4 a) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 operator/(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
constexpr Vector4& operator+=(Vector4& a, Vector4 b) { return a = a + b; }
constexpr Vector4& operator-=(Vector4& a, Vector4 b) { return a = a - b; }
constexpr Vector4& operator*=(Vector4& a, float s) { return a = a * s; }
constexpr Vector4& operator/=(Vector4& a, float s) { return a = a / s; }
constexpr bool operator==(Vector4 a, Vector4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

// Component-wise, |a - b| <= eps on every axis.
inline bool approxEqual(Vector2 a, Vector2 b, float eps = 1e-5f) {
  // The tolerance is absolute, not relative. Near 1000 neighbouring floats are about 6e-5 apart,
  // so the default eps accepts only identical values there; pass a larger one for big coordinates.
  // NaN compares as not equal.
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}
inline bool approxEqual(Vector3 a, Vector3 b, float eps = 1e-5f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
inline bool approxEqual(Vector4 a, Vector4 b, float eps = 1e-5f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
         std::fabs(a.w - b.w) <= eps;
}

// ---- shared implementations --------------------------------------------------

namespace vector_detail {

// Below this length a vector has no usable direction.
inline constexpr float kNormalizeEpsilon = 1e-5f;

// These templates hold the logic once for all vector types. V must offer magnitude(),
// sqrMagnitude() or a static dot(), as each template needs, plus the operators above.
template <class V>
inline V normalized(V v) {
  const float mag = v.magnitude();
  // The test is written as "greater than" so that a NaN length also ends in the zero vector
  // instead of spreading through the division.
  return mag > kNormalizeEpsilon ? v / mag : V{};
}

// Steps along the straight line and never passes the target for maxDelta >= 0. From 0 to 10 with
// maxDelta 3 the factor is 3 / 10, which gives 3. A negative maxDelta moves away from the target:
// -2 gives -2.
template <class V>
inline V moveTowards(V current, V target, float maxDelta) {
  const V delta = target - current;
  const float sqrDist = delta.sqrMagnitude();
  // The zero test prevents a division by zero below when maxDelta is negative. The sign test is
  // needed because squaring drops the sign: -5 would otherwise count as a reach of 5 and jump to
  // the target. Returning target itself makes arrival exact, so callers can compare with ==.
  if (sqrDist == 0 || (maxDelta >= 0 && sqrDist <= maxDelta * maxDelta)) return target;
  return current + delta * (maxDelta / std::sqrt(sqrDist));
}

// maxLength is expected to be >= 0, since only its square is compared. (3, 4) limited to 2 is
// scaled by 2 / 5 to (1.2, 1.6), which keeps its direction.
template <class V>
inline V clampMagnitude(V v, float maxLength) {
  const float sqr = v.sqrMagnitude();
  // Also catches the zero vector, even with maxLength 0, so the square root below is never a zero
  // divisor.
  if (sqr <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqr));
}

template <class V>
inline float angle(V a, V b) {
  // One square root covers both lengths. The inputs need not be unit length, but the product must
  // be large enough to divide by.
  const float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denom < 1e-15f) return 0;
  // Rounding can push the cosine of parallel vectors just past 1, where acos() returns NaN. The
  // clamp turns that into a clean 0 or 180 degrees.
  const float c = Mathf::clamp(V::dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(c) * Mathf::kRad2Deg;
}

template <class V>
inline V project(V v, V onNormal) {
  // Dividing by the squared length makes up for onNormal appearing twice in the result. For v =
  // (3, 4) and onNormal = (2, 0) the factor is 6 / 4 = 1.5, giving (3, 0).
  const float sqr = V::dot(onNormal, onNormal);
  if (sqr < 1e-15f) return V{};
  return onNormal * (V::dot(v, onNormal) / sqr);
}

}  // namespace vector_detail

// The members are defined down here because they use the operators and templates above, which in
// turn need the complete vector types.
inline Vector2 Vector2::normalized() const { return vector_detail::normalized(*this); }
inline float Vector2::distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
inline Vector2 Vector2::lerp(Vector2 a, Vector2 b, float t) { return lerpUnclamped(a, b, Mathf::clamp01(t)); }
// At t = 1 rounding can miss b when the magnitudes differ greatly: from 1e8 to 1 the difference
// rounds to -1e8 and the result is 0. Use moveTowards() where the end point must be hit exactly.
constexpr Vector2 Vector2::lerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
inline Vector2 Vector2::moveTowards(Vector2 c, Vector2 t, float d) { return vector_detail::moveTowards(c, t, d); }
inline float Vector2::angle(Vector2 a, Vector2 b) { return vector_detail::angle(a, b); }
inline Vector2 Vector2::project(Vector2 v, Vector2 n) { return vector_detail::project(v, n); }
// Subtracts the part along n twice: once to reach the surface, once to come out on the other side.
// For d = (1, -1) and n = (0, 1) the dot product is -1, so the result is (1, 1).
constexpr Vector2 Vector2::reflect(Vector2 d, Vector2 n) { return d - n * (2 * dot(d, n)); }
inline Vector2 Vector2::clampMagnitude(Vector2 v, float m) { return vector_detail::clampMagnitude(v, m); }

inline Vector3 Vector3::normalized() const { return vector_detail::normalized(*this); }
inline float Vector3::distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
inline Vector3 Vector3::lerp(Vector3 a, Vector3 b, float t) { return lerpUnclamped(a, b, Mathf::clamp01(t)); }
constexpr Vector3 Vector3::lerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
inline Vector3 Vector3::moveTowards(Vector3 c, Vector3 t, float d) { return vector_detail::moveTowards(c, t, d); }
inline float Vector3::angle(Vector3 a, Vector3 b) { return vector_detail::angle(a, b); }
inline float Vector3::signedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  const float unsignedAngle = angle(from, to);
  // Only the sign of the dot product matters, so axis may have any length. From forward to right
  // about up, the cross product is (0, 1, 0) and the result is +90. Opposite vectors have a zero
  // cross product and give +180.
  return dot(axis, cross(from, to)) < 0 ? -unsignedAngle : unsignedAngle;
}
inline Vector3 Vector3::project(Vector3 v, Vector3 n) { return vector_detail::project(v, n); }
inline Vector3 Vector3::projectOnPlane(Vector3 v, Vector3 n) { return v - vector_detail::project(v, n); }
constexpr Vector3 Vector3::reflect(Vector3 d, Vector3 n) { return d - n * (2 * dot(d, n)); }
inline Vector3 Vector3::clampMagnitude(Vector3 v, float m) { return vector_detail::clampMagnitude(v, m); }

// The length includes w, so this is not a way to normalize just the xyz part.
inline Vector4 Vector4::normalized() const { return vector_detail::normalized(*this); }
inline float Vector4::distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
inline Vector4 Vector4::lerp(Vector4 a, Vector4 b, float t) { return lerpUnclamped(a, b, Mathf::clamp01(t)); }
constexpr Vector4 Vector4::lerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
inline Vector4 Vector4::moveTowards(Vector4 c, Vector4 t, float d) { return vector_detail::moveTowards(c, t, d); }

}  // namespace engine
