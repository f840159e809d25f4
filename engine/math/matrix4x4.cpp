/*
 * Builds projection matrices, inverts general 4x4 matrices and splits a transform back into scale
 * and rotation. determinant() and inverse() share one set of 2x2 minors computed in double, and
 * results are narrowed to float only at the end. rotation() depends on lossyScale(), including its
 * sign for mirrored matrices, so the two must change together.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>

namespace engine {
namespace {

// 2x2 minors of the top and bottom row pairs; det and the adjugate are built from them.
struct Minors {
  // Both arrays run over the column pairs 01, 02, 03, 12, 13, 23: s takes them from rows 0 and 1,
  // c from rows 2 and 3.
  double s[6], c[6];
  double det;
};

Minors minors(const Matrix4x4& a) {
  // Widens each element before multiplying, so the products are formed in double.
  auto e = [&a](int r, int c) { return static_cast<double>(a(r, c)); };
  Minors n;
  n.s[0] = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  n.s[1] = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  n.s[2] = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  n.s[3] = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  n.s[4] = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  n.s[5] = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  n.c[5] = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  n.c[4] = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  n.c[3] = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  n.c[2] = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  n.c[1] = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  n.c[0] = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  // Each s is paired with the c of the two columns it leaves out, so the indices add up to 5.
  n.det = n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] +
          n.s[5] * n.c[0];
  return n;
}

float det3x3(const Matrix4x4& a) {
  return a(0, 0) * (a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(2, 0) * a(1, 2)) +
         a(0, 2) * (a(1, 0) * a(2, 1) - a(2, 0) * a(1, 1));
}

}  // namespace

Matrix4x4 Matrix4x4::perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  // The cotangent of half the vertical angle: 90 degrees gives f = 1, and a wider view gives a
  // smaller f.
  const float f = 1.0f / std::tan(fovYDegrees * 0.5f * Mathf::kDeg2Rad);
  Matrix4x4 r;
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // This and the next element map view z = -zNear to -1 and -zFar to 1 after the divide. With near
  // 1 and far 3 they are -2 and -3: z = -3 gives clip z 3 and w 3, so 1.
  r(2, 2) = (zFar + zNear) / (zNear - zFar);
  r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
  // Puts -z into w, so the divide shrinks distant things; (3, 3) must stay 0, as the default
  // matrix leaves it.
  r(3, 2) = -1.0f;
  return r;
}

Matrix4x4 Matrix4x4::ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 r = identity();
  // The scales and the offsets below map the box to -1..1 per axis: left 0 and right 800 give
  // 0.0025 and -1, so x = 800 lands on 1.
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = -2.0f / (zFar - zNear);
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return r;
}

float Matrix4x4::determinant() const { return static_cast<float>(minors(*this).det); }

Matrix4x4 Matrix4x4::inverse() const {
  // Adjugate over determinant, in double: camera matrices mix 0.1 and 1000 and lose
  // too much in float.
  const Minors n = minors(*this);
  // Only an exact 0 or a non-finite determinant is turned away; a tiny one still goes through and
  // gives very large elements.
  if (n.det == 0 || !std::isfinite(n.det)) return Matrix4x4{};
  const double* s = n.s;
  const double* c = n.c;
  auto e = [this](int r, int col) { return static_cast<double>((*this)(r, col)); };
  const double inv = 1.0 / n.det;
  // Already transposed, so adj[row][col] goes straight to the result. The first two columns use
  // the minors of the bottom rows (c), the last two those of the top rows (s).
  const double adj[4][4] = {
      {e(1, 1) * c[5] - e(1, 2) * c[4] + e(1, 3) * c[3], -e(0, 1) * c[5] + e(0, 2) * c[4] - e(0, 3) * c[3],
       e(3, 1) * s[5] - e(3, 2) * s[4] + e(3, 3) * s[3], -e(2, 1) * s[5] + e(2, 2) * s[4] - e(2, 3) * s[3]},
      {-e(1, 0) * c[5] + e(1, 2) * c[2] - e(1, 3) * c[1], e(0, 0) * c[5] - e(0, 2) * c[2] + e(0, 3) * c[1],
       -e(3, 0) * s[5] + e(3, 2) * s[2] - e(3, 3) * s[1], e(2, 0) * s[5] - e(2, 2) * s[2] + e(2, 3) * s[1]},
      {e(1, 0) * c[4] - e(1, 1) * c[2] + e(1, 3) * c[0], -e(0, 0) * c[4] + e(0, 1) * c[2] - e(0, 3) * c[0],
       e(3, 0) * s[4] - e(3, 1) * s[2] + e(3, 3) * s[0], -e(2, 0) * s[4] + e(2, 1) * s[2] - e(2, 3) * s[0]},
      {-e(1, 0) * c[3] + e(1, 1) * c[1] - e(1, 2) * c[0], e(0, 0) * c[3] - e(0, 1) * c[1] + e(0, 2) * c[0],
       -e(3, 0) * s[3] + e(3, 1) * s[1] - e(3, 2) * s[0], e(2, 0) * s[3] - e(2, 1) * s[1] + e(2, 2) * s[0]},
  };
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) r(row, col) = static_cast<float>(adj[row][col] * inv);
  }
  return r;
}

Vector3 Matrix4x4::lossyScale() const {
  const Vector3 s{getColumn(0).toVector3().magnitude(), getColumn(1).toVector3().magnitude(),
                  getColumn(2).toVector3().magnitude()};
  // The determinant shows that there is a mirror but not on which axis, so x carries it by
  // convention: scale({1, -1, 1}) reports (-1, 1, 1), and rotation() makes up the difference with
  // a half turn about z. Two negative axes cancel out and report as positive.
  return det3x3(*this) < 0 ? Vector3{-s.x, s.y, s.z} : s;
}

Quaternion Matrix4x4::rotation() const {
  const Vector3 s = lossyScale();
  // Guards the divisions below against a zero or nearly zero scale.
  if (std::fabs(s.x) < 1e-8f || std::fabs(s.y) < 1e-8f || std::fabs(s.z) < 1e-8f) {
    // A flattened axis: the two remaining ones still give a direction.
    return Quaternion::lookRotation(getColumn(2).toVector3(), getColumn(1).toVector3());
  }
  // Dividing by a negative s.x flips the mirrored column back, so fromBasis gets a basis without
  // reflection.
  return Quaternion::fromBasis(getColumn(0).toVector3() / s.x, getColumn(1).toVector3() / s.y,
                               getColumn(2).toVector3() / s.z);
}

bool approxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps) {
  for (int i = 0; i < 16; ++i) {
    // eps is absolute for translation too: near 1000 neighbouring floats are about 6e-5 apart, so
    // the default 1e-5 accepts only equal values there.
    if (std::fabs(a.m[i] - b.m[i]) > eps) return false;
  }
  return true;
}

}  // namespace engine
