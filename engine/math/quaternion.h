// Rotations. Left-handed world (+x right, +y up, +z forward): a positive turn about an axis is
// clockwise looking along +axis, so a positive turn about +y turns +z towards +x (right),
// about +x turns +z towards -y (down), about +z turns +x towards +y (up).
// Euler angles are degrees (x, y, z), applied z first, then x, then y: q = qy * qx * qz.
// a * b applies b first, then a. Typical values: identity() = (0,0,0,1), euler(0, 90, 0).
#pragma once

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector.h"

namespace engine {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  static Quaternion euler(float xDeg, float yDeg, float zDeg);
  static Quaternion euler(Vector3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }
  // Each angle in [0, 360). Exactly at x = +-90 the z angle is folded into y (z = 0).
  Vector3 eulerAngles() const;
  // cos(x) below which eulerAngles() treats x as exactly +-90.
  static constexpr double kGimbalCos = 1e-6;

  // A zero axis yields identity.
  static Quaternion angleAxis(float degrees, Vector3 axis);
  // degrees in [0, 360]; axis is unit length, (1,0,0) when there is no rotation.
  void toAngleAxis(float& degrees, Vector3& axis) const;

  // Rotation whose +z is forward and whose +y is as close to up as possible.
  // Identity for a zero forward; the shortest turn from +z when up is parallel to forward.
  static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
  // Rotation taking +x, +y, +z to the given orthonormal axes (the columns of its matrix).
  static Quaternion fromBasis(Vector3 right, Vector3 up, Vector3 forward);
  static Quaternion fromToRotation(Vector3 from, Vector3 to);

  static Quaternion slerp(Quaternion a, Quaternion b, float t) { return slerpUnclamped(a, b, Mathf::clamp01(t)); }
  static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalized component lerp along the shortest path; t is clamped.
  static Quaternion lerp(Quaternion a, Quaternion b, float t);
  // Turns from towards to by at most maxDegrees.
  static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees);

  static constexpr Quaternion inverse(Quaternion q);
  static constexpr float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations, 0..180.
  static float angle(Quaternion a, Quaternion b);

  // Identity when the quaternion has (near) zero length.
  Quaternion normalized() const;
  void normalize() { *this = normalized(); }
};

constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v (q is expected to be unit length).
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  const Vector3 u{q.x, q.y, q.z};
  const Vector3 t = Vector3::cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::cross(u, t);
}

constexpr bool operator==(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

// q and -q are the same rotation and compare equal here.
inline bool approxEqual(Quaternion a, Quaternion b, float eps = 1e-5f) {
  const bool same = std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
                    std::fabs(a.w - b.w) <= eps;
  const bool negated = std::fabs(a.x + b.x) <= eps && std::fabs(a.y + b.y) <= eps && std::fabs(a.z + b.z) <= eps &&
                       std::fabs(a.w + b.w) <= eps;
  return same || negated;
}

// ---- implementations ---------------------------------------------------------

inline Quaternion Quaternion::normalized() const {
  const float mag = std::sqrt(dot(*this, *this));
  if (mag < 1e-5f) return identity();
  return {x / mag, y / mag, z / mag, w / mag};
}

constexpr Quaternion Quaternion::inverse(Quaternion q) {
  const float sqr = dot(q, q);
  if (sqr == 0) return identity();
  return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
}

inline Quaternion Quaternion::euler(float xDeg, float yDeg, float zDeg) {
  const float hx = xDeg * (0.5f * Mathf::kDeg2Rad);
  const float hy = yDeg * (0.5f * Mathf::kDeg2Rad);
  const float hz = zDeg * (0.5f * Mathf::kDeg2Rad);
  const float sx = std::sin(hx), cx = std::cos(hx);
  const float sy = std::sin(hy), cy = std::cos(hy);
  const float sz = std::sin(hz), cz = std::cos(hz);
  // qy * qx * qz expanded.
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

namespace quaternion_detail {
// Degrees to [0, 360), also when the float rounding of angle + 360 lands on 360.
inline float wrapDegrees(double radians) {
  float deg = static_cast<float>(radians * (180.0 / 3.14159265358979323846));
  if (deg < 0) deg += 360.0f;
  if (deg >= 360.0f) deg -= 360.0f;
  return deg == 0 ? 0.0f : deg;  // no -0
}
}  // namespace quaternion_detail

inline Vector3 Quaternion::eulerAngles() const {
  // Double precision: near x = +-90 the y and z terms are small differences of products.
  double qx = x, qy = y, qz = z, qw = w;
  const double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (len < 1e-12) return Vector3::zero();
  qx /= len, qy /= len, qz /= len, qw /= len;
  // Matrix of qy * qx * qz: m12 = -sin x, m02 / m22 = tan y, m10 / m11 = tan z.
  const double m00 = 1 - 2 * (qy * qy + qz * qz);
  const double m01 = 2 * (qx * qy - qw * qz);
  const double m02 = 2 * (qx * qz + qw * qy);
  const double m10 = 2 * (qx * qy + qw * qz);
  const double m11 = 1 - 2 * (qx * qx + qz * qz);
  const double m12 = 2 * (qy * qz - qw * qx);
  const double m22 = 1 - 2 * (qx * qx + qy * qy);
  const double sinX = -m12;
  const double cosX = std::sqrt(m02 * m02 + m22 * m22);
  const double ax = std::atan2(sinX, cosX);
  double ay, az;
  // A float quaternion built for exactly +-90 is a few 1e-8 off the pole; treat that as the pole.
  if (cosX > kGimbalCos) {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // Only y - z (x = +90) or y + z (x = -90) is defined: put it all in y.
    az = 0;
    ay = sinX > 0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
  }
  using quaternion_detail::wrapDegrees;
  return {wrapDegrees(ax), wrapDegrees(ay), wrapDegrees(az)};
}

inline Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.normalized();
  if (n == Vector3::zero()) return identity();
  const float half = degrees * (0.5f * Mathf::kDeg2Rad);
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

inline void Quaternion::toAngleAxis(float& degrees, Vector3& axis) const {
  const Quaternion q = normalized();
  const float sinHalf = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (sinHalf < 1e-7f) {
    degrees = 0;
    axis = Vector3::right();
    return;
  }
  degrees = 2.0f * std::atan2(sinHalf, q.w) * Mathf::kRad2Deg;
  axis = Vector3{q.x, q.y, q.z} / sinHalf;
}

inline Quaternion Quaternion::fromBasis(Vector3 r, Vector3 u, Vector3 f) {
  // Matrix (row, col): r = column 0, u = column 1, f = column 2. Pick the largest
  // diagonal term to divide by, so no branch loses precision.
  const float trace = r.x + u.y + f.z;
  Quaternion q;
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (r.x > u.y && r.x > f.z) {
    const float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (u.y > f.z) {
    const float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    const float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  return q.normalized();
}

inline Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  // 1 + dot(a, b) as |a + b|^2 / 2 keeps its precision when a and b are nearly opposite.
  const Vector3 half = a + b;
  const float w = 0.5f * half.sqrMagnitude();
  if (w < 1e-12f) {
    // Opposite: half a turn about any axis perpendicular to a.
    Vector3 axis = Vector3::cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
    axis.normalize();
    return {axis.x, axis.y, axis.z, 0};
  }
  const Vector3 c = Vector3::cross(a, b);
  return Quaternion{c.x, c.y, c.z, w}.normalized();
}

inline Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::cross(up, f);
  const float rLen = r.magnitude();
  if (rLen < 1e-6f) return fromToRotation(Vector3::forward(), f);
  r = r / rLen;
  return fromBasis(r, Vector3::cross(f, r), f);
}

inline Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
  float cosTheta = dot(a, b);
  if (cosTheta < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  float wa, wb;
  if (cosTheta > 0.9995f) {
    // Nearly parallel: sin(theta) is too small to divide by.
    wa = 1.0f - t;
    wb = t;
  } else {
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  return Quaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w}.normalized();
}

inline Quaternion Quaternion::lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::clamp01(t);
  const float sb = dot(a, b) < 0 ? -t : t;
  const float sa = 1.0f - t;
  return Quaternion{sa * a.x + sb * b.x, sa * a.y + sb * b.y, sa * a.z + sb * b.z, sa * a.w + sb * b.w}.normalized();
}

inline float Quaternion::angle(Quaternion a, Quaternion b) {
  // atan2 of the relative rotation keeps small angles precise, unlike acos(dot).
  const Quaternion rel = inverse(a) * b;
  const float s = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
  return 2.0f * std::atan2(s, std::fabs(rel.w)) * Mathf::kRad2Deg;
}

inline Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float total = angle(from, to);
  if (total == 0 || maxDegrees >= total) return to;
  return slerpUnclamped(from, to, maxDegrees / total);
}

}  // namespace engine
