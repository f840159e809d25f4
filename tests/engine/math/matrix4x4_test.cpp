/*
 * Checks Matrix4x4 from its storage layout up to building, inverting and decomposing transforms.
 * Expected values come from an independent route where there is one: quaternion and vector
 * arithmetic for TRS, the box or frustum corners for projections, and the identity for inverses.
 * Random matrices come from generators with written-in seeds. Decomposition is judged by
 * rebuilding the matrix, because a mirrored one has several valid answers.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "engine/math/random.h"
#include "tests/engine/math/math_test_support.h"

namespace engine {
namespace {

TEST(Matrix4x4Test, ColumnMajorLayout) {
  Matrix4x4 m = Matrix4x4::translate({1, 2, 3});
  // The index is column * 4 + row, so the translation in column 3 starts at 3 * 4 + 0 = 12.
  EXPECT_EQ(m.data()[12], 1);
  EXPECT_EQ(m.data()[13], 2);
  EXPECT_EQ(m.data()[14], 3);
  m(1, 2) = 9;  // row 1, column 2
  EXPECT_EQ(m.m[2 * 4 + 1], 9);
  EXPECT_EQ(m.getColumn(3), Vector4(1, 2, 3, 1));
  EXPECT_EQ(m.getRow(1), Vector4(0, 1, 9, 2));
  EXPECT_EQ(m.transpose().getColumn(1), m.getRow(1));
  // The row and the column overlap at (3, 0). The column is written last, so -4 replaces 4 there
  // while (3, 1) keeps 5.
  m.setRow(3, {4, 5, 6, 7});
  m.setColumn(0, {-1, -2, -3, -4});
  EXPECT_EQ(m(3, 1), 5);
  EXPECT_EQ(m(3, 0), -4);
  // The bottom row is now 4, 5, 6, 7 with w = 7, yet the position comes back undivided.
  EXPECT_EQ(m.getPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(Matrix4x4{}.getColumn(0), Vector4::zero());
}

TEST(Matrix4x4Test, TrsScalesThenRotatesThenTranslates) {
  const Vector3 p{4, -1, 2}, s{2, 3, 0.5f};
  const Quaternion q = Quaternion::euler(20, 65, -30);
  const Matrix4x4 m = Matrix4x4::trs(p, q, s);
  const Vector3 v{0.7f, -1.1f, 2.3f};
  EXPECT_APPROX(m.multiplyPoint3x4(v), p + q * Vector3::scale(s, v), 1e-5f);
  EXPECT_APPROX(m.multiplyPoint(v), p + q * Vector3::scale(s, v), 1e-5f);
  EXPECT_APPROX(m.multiplyVector(v), q * Vector3::scale(s, v), 1e-5f);
  EXPECT_APPROX(m, Matrix4x4::translate(p) * Matrix4x4::rotate(q) * Matrix4x4::scale(s), 1e-6f);
  // With w = 0 the translation column is multiplied by zero, so the vector is only scaled and
  // rotated.
  const Vector4 h = m * Vector4(v, 0);
  EXPECT_APPROX(h, Vector4(q * Vector3::scale(s, v), 0), 1e-5f);
  EXPECT_APPROX(Matrix4x4::rotate(Quaternion::euler(0, 90, 0)).multiplyVector(Vector3::forward()), Vector3::right(), 1e-6f);
}

TEST(Matrix4x4Test, TrsInverseRoundTrip) {
  Random rng(3);
  for (int i = 0; i < 200; ++i) {
    const Vector3 p = rng.insideUnitSphere() * 500.0f;
    // Scales stay at 0.1 or more, which keeps the matrix invertible and bounds the error below.
    const Vector3 s{rng.range(0.1f, 4.0f), rng.range(0.1f, 4.0f), rng.range(0.1f, 4.0f)};
    const Matrix4x4 m = Matrix4x4::trs(p, rng.rotation(), s);
    const Matrix4x4 inv = m.inverse();
    // The translation column cancels values up to |p| / min(s): float keeps ~7 digits of that.
    const float translationEps = 1e-6f * (1 + 500 / std::fmin(s.x, std::fmin(s.y, s.z)));
    // The last column needs its own, looser tolerance: with a smallest scale of 0.1 it is 1e-6 *
    // (1 + 5000), about 5e-3. It is overwritten in the copy so that the other columns can be held
    // to 1e-5.
    for (const Matrix4x4& product : {inv * m, m * inv}) {
      Matrix4x4 rotationPart = product;
      rotationPart.setColumn(3, {0, 0, 0, 1});
      EXPECT_APPROX(rotationPart, Matrix4x4::identity(), 1e-5f);
      EXPECT_APPROX(product.getColumn(3), Vector4(0, 0, 0, 1), translationEps);
    }
    const Vector3 point = rng.insideUnitSphere() * 10.0f;
    EXPECT_APPROX(inv.multiplyPoint3x4(m.multiplyPoint3x4(point)), point, 1e-3f);
  }
}

TEST(Matrix4x4Test, InverseOfGeneralMatrices) {
  // Every element random, so every cofactor term matters (TRS and projections zero many).
  Random rng(5);
  for (int i = 0; i < 200; ++i) {
    Matrix4x4 m;
    for (float& e : m.m) e = rng.range(-2.0f, 2.0f);
    if (std::fabs(m.determinant()) < 0.1f) continue;  // badly conditioned: not what this checks
    EXPECT_APPROX(m * m.inverse(), Matrix4x4::identity(), 1e-4f);
  }
}

TEST(Matrix4x4Test, InverseOfProjectionAndOfSingularMatrices) {
  const Matrix4x4 proj = Matrix4x4::perspective(60, 16.0f / 9, 0.1f, 1000);
  EXPECT_APPROX(proj.inverse() * proj, Matrix4x4::identity(), 1e-4f);
  // A flattened axis makes the determinant 0. The inverse is then the zero matrix, compared
  // exactly, instead of infinities or NaN.
  EXPECT_EQ(Matrix4x4::scale({1, 0, 1}).inverse(), Matrix4x4{});
  EXPECT_EQ(Matrix4x4{}.inverse(), Matrix4x4{});
  EXPECT_FLOAT_EQ(Matrix4x4::scale({2, 3, 4}).determinant(), 24);
}

TEST(Matrix4x4Test, PerspectiveMapsNearAndFarToMinusOneAndOne) {
  const float n = 0.3f, f = 500, fov = 70, aspect = 2;
  const Matrix4x4 p = Matrix4x4::perspective(fov, aspect, n, f);
  // The camera looks along -z, so the near plane is at z = -n. multiplyPoint also divides by w,
  // which the perspective mapping relies on.
  EXPECT_NEAR(p.multiplyPoint({0, 0, -n}).z, -1, 1e-5f);
  EXPECT_NEAR(p.multiplyPoint({0, 0, -f}).z, 1, 1e-4f);
  EXPECT_NEAR(p.multiplyPoint({0, 0, -10}).z, (f + n) / (f - n) - 2 * f * n / ((f - n) * 10), 1e-5f);
  // The top edge of the view at fov / 2, the right edge widened by aspect.
  const float top = std::tan(fov * 0.5f * Mathf::kDeg2Rad) * 10;
  EXPECT_APPROX(p.multiplyPoint({aspect * top, top, -10}), Vector3(1, 1, p.multiplyPoint({0, 0, -10}).z), 1e-5f);
  // Behind the camera w turns negative.
  EXPECT_LT((p * Vector4(0, 0, 1, 1)).w, 0);
}

TEST(Matrix4x4Test, OrthoMapsTheBoxToClipSpace) {
  // Near and far are distances along -z, so z runs from -1 to -11. The centre of the box is ((-4 +
  // 6) / 2, (-1 + 3) / 2, -(1 + 11) / 2) = (1, 1, -6).
  const Matrix4x4 o = Matrix4x4::ortho(-4, 6, -1, 3, 1, 11);
  EXPECT_APPROX(o.multiplyPoint({-4, -1, -1}), Vector3(-1, -1, -1), 1e-6f);
  EXPECT_APPROX(o.multiplyPoint({6, 3, -11}), Vector3(1, 1, 1), 1e-6f);
  EXPECT_APPROX(o.multiplyPoint({1, 1, -6}), Vector3(0, 0, 0), 1e-6f);
}

TEST(Matrix4x4Test, RotationAndLossyScaleRebuildTheMatrix) {
  struct Case {
    Vector3 euler, scale;
  };
  const Case cases[] = {{{10, 20, 30}, {1, 1, 1}},
                        {{-45, 170, 5}, {2, 0.5f, 3}},
                        {{0, 90, 0}, {-1, 1, 1}},  // mirrored
                        {{30, -60, 120}, {1, -2, 1}},
                        {{0, 0, 0}, {-1, -1, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.euler) + " scale " + ::testing::PrintToString(c.scale));
    const Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, Quaternion::euler(c.euler), c.scale);
    // A mirrored matrix does not tell which axis was negated: scale (-1, -1, -1) equals (-1, 1, 1)
    // with a half turn about x. rotation() and lossyScale() therefore only have to agree with each
    // other.
    EXPECT_APPROX(Matrix4x4::trs(m.getPosition(), m.rotation(), m.lossyScale()), m, 1e-5f);
    // Without negative scales the split is unique, so the parts can be compared directly.
    if (c.scale.x > 0 && c.scale.y > 0 && c.scale.z > 0) {
      EXPECT_APPROX(m.rotation(), Quaternion::euler(c.euler), 1e-5f);
      EXPECT_APPROX(m.lossyScale(), c.scale, 1e-5f);
    }
  }
  // A flattened axis still reports the direction of the others.
  const Matrix4x4 flat = Matrix4x4::trs({}, Quaternion::euler(0, 90, 0), {0, 1, 1});
  EXPECT_APPROX(flat.rotation(), Quaternion::euler(0, 90, 0), 1e-5f);
}

}  // namespace
}  // namespace engine
