// 4x4 matrices for object transforms and cameras. Column-major like OpenGL: element
// (row r, col c) is m[c * 4 + r], so data() can go straight to glUniformMatrix4fv.
// Transforms act on column vectors: (a * b) * p applies b first.
// perspective() and ortho() use OpenGL clip conventions (view space looks down -z, clip z
// in -1..1). The world is left-handed with +z forward, so a camera's view matrix is
// scale({1, 1, -1}) * cameraToWorld.inverse().
// Typical values: trs(position, rotation, Vector3::one()), perspective(60, 16.0f / 9, 0.1f, 1000).
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

struct Matrix4x4 {
  float m[16] = {0};  // column-major; the default is the zero matrix

  constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
  constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
  const float* data() const { return m; }

  static constexpr Matrix4x4 identity();
  static constexpr Matrix4x4 translate(Vector3 v);
  static constexpr Matrix4x4 scale(Vector3 v);
  static constexpr Matrix4x4 rotate(Quaternion q);
  // Scale first, then rotate, then translate.
  static constexpr Matrix4x4 trs(Vector3 position, Quaternion rotation, Vector3 scale);
  static Matrix4x4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  // General inverse; a singular matrix (determinant 0) returns the zero matrix.
  Matrix4x4 inverse() const;
  constexpr Matrix4x4 transpose() const;
  float determinant() const;

  constexpr Vector4 getColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
  constexpr Vector4 getRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
  constexpr void setColumn(int c, Vector4 v) { m[c * 4] = v.x, m[c * 4 + 1] = v.y, m[c * 4 + 2] = v.z, m[c * 4 + 3] = v.w; }
  constexpr void setRow(int r, Vector4 v) { m[r] = v.x, m[4 + r] = v.y, m[8 + r] = v.z, m[12 + r] = v.w; }

  // Full transform with the perspective divide.
  constexpr Vector3 multiplyPoint(Vector3 p) const;
  // Affine transform: ignores the bottom row. Cheaper; right for object transforms.
  constexpr Vector3 multiplyPoint3x4(Vector3 p) const;
  // Direction: upper 3x3 only, no translation.
  constexpr Vector3 multiplyVector(Vector3 v) const;

  constexpr Vector3 getPosition() const { return {m[12], m[13], m[14]}; }
  // Rotation of the upper 3x3 with the scale removed (assumes no shear).
  Quaternion rotation() const;
  // Length of each basis column. A mirrored matrix reports the mirror as a negative x,
  // so trs(getPosition(), rotation(), lossyScale()) rebuilds any matrix without shear.
  Vector3 lossyScale() const;
};

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      r.m[c * 4 + row] = a.m[row] * b.m[c * 4] + a.m[4 + row] * b.m[c * 4 + 1] + a.m[8 + row] * b.m[c * 4 + 2] +
                         a.m[12 + row] * b.m[c * 4 + 3];
    }
  }
  return r;
}

constexpr Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
          a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
          a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
          a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i) {
    if (a.m[i] != b.m[i]) return false;
  }
  return true;
}
constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

// Element-wise, |a - b| <= eps.
bool approxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-5f);

// ---- implementations ---------------------------------------------------------

constexpr Matrix4x4 Matrix4x4::identity() {
  Matrix4x4 r;
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
  return r;
}

constexpr Matrix4x4 Matrix4x4::translate(Vector3 v) {
  Matrix4x4 r = identity();
  r.m[12] = v.x, r.m[13] = v.y, r.m[14] = v.z;
  return r;
}

constexpr Matrix4x4 Matrix4x4::scale(Vector3 v) {
  Matrix4x4 r;
  r.m[0] = v.x, r.m[5] = v.y, r.m[10] = v.z, r.m[15] = 1;
  return r;
}

constexpr Matrix4x4 Matrix4x4::rotate(Quaternion q) { return trs(Vector3::zero(), q, Vector3::one()); }

constexpr Matrix4x4 Matrix4x4::trs(Vector3 p, Quaternion q, Vector3 s) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 r;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = 2 * (xy + wz) * s.x;
  r.m[2] = 2 * (xz - wy) * s.x;
  r.m[4] = 2 * (xy - wz) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = 2 * (yz + wx) * s.y;
  r.m[8] = 2 * (xz + wy) * s.z;
  r.m[9] = 2 * (yz - wx) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[12] = p.x, r.m[13] = p.y, r.m[14] = p.z, r.m[15] = 1;
  return r;
}

constexpr Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int c = 0; c < 4; ++c) r.m[row * 4 + c] = m[c * 4 + row];
  }
  return r;
}

constexpr Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
  const Vector4 h = *this * Vector4{p, 1};
  return Vector3{h.x, h.y, h.z} / h.w;
}

constexpr Vector3 Matrix4x4::multiplyPoint3x4(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

constexpr Vector3 Matrix4x4::multiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

}  // namespace engine
