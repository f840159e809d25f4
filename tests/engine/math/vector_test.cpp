/*
 * Pins the arithmetic and geometry of Vector2, Vector3 and Vector4 with small numbers that can be
 * worked out by hand. Results that come out exactly in floating point are compared with EXPECT_EQ,
 * while those that pass through a root, a division or an angle get a tolerance. Special attention
 * goes to inputs that would divide by zero or leave a function's domain, such as zero vectors,
 * equal points and parallel directions.
 */
#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/math/math_test_support.h"

namespace engine {
namespace {

TEST(VectorTest, OperatorsAndIndexing) {
  Vector3 v{1, 2, 3};
  EXPECT_EQ(v + Vector3(1, 1, 1), Vector3(2, 3, 4));
  EXPECT_EQ(v - Vector3(1, 1, 1), Vector3(0, 1, 2));
  EXPECT_EQ(-v, Vector3(-1, -2, -3));
  EXPECT_EQ(2.0f * v, v * 2.0f);
  EXPECT_EQ(v / 2.0f, Vector3(0.5f, 1, 1.5f));
  EXPECT_EQ(Vector3::scale(v, {2, 0, -1}), Vector3(2, 0, -3));
  // Step by step: (2, 3, 4), then (2, 3, 3), then (4, 6, 6), then (1, 1.5, 1.5).
  v += {1, 1, 1};
  v -= {0, 0, 1};
  v *= 2;
  v /= 4;
  EXPECT_EQ(v, Vector3(1, 1.5f, 1.5f));
  // Writing through the index must reach the named member, which the check on v.z confirms.
  v[2] = 7;
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 1.5f);
  EXPECT_EQ(v.z, 7);
  EXPECT_NE(v, Vector3(1, 1.5f, 7.0001f));

  Vector4 h{1, 2, 3, 4};
  h[3] = 9;
  EXPECT_EQ(h.w, 9);
  EXPECT_EQ(h.toVector3(), Vector3(1, 2, 3));
  EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1), Vector4(1, 2, 3, 1));
  EXPECT_EQ(Vector3::fromXY({4, 5}), Vector3(4, 5, 0));
  EXPECT_EQ(Vector3(4, 5, 6).toVector2(), Vector2(4, 5));
}

TEST(VectorTest, AxisConstantsMatchTheWorld) {
  EXPECT_EQ(Vector3::right(), Vector3(1, 0, 0));
  EXPECT_EQ(Vector3::up(), Vector3(0, 1, 0));
  EXPECT_EQ(Vector3::forward(), Vector3(0, 0, 1));
  EXPECT_EQ(Vector3::left(), -Vector3::right());
  EXPECT_EQ(Vector3::down(), -Vector3::up());
  EXPECT_EQ(Vector3::back(), -Vector3::forward());
  EXPECT_EQ(Vector2::left(), -Vector2::right());
  EXPECT_EQ(Vector2::down(), -Vector2::up());
  // Right-hand-rule formula in a left-handed world: up x forward is right.
  EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::forward()), Vector3::right());
  EXPECT_EQ(Vector3::cross(Vector3::right(), Vector3::up()), Vector3::forward());
}

TEST(VectorTest, NormalizedGivesZeroBelowTheThreshold) {
  // Too short to have a dependable direction, so the result is exactly zero instead of a tiny
  // vector blown up to length 1.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
  EXPECT_EQ(Vector2(0, 0).normalized(), Vector2::zero());
  EXPECT_EQ(Vector4(0, 0, 0, 9e-6f).normalized(), Vector4::zero());
  EXPECT_APPROX(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f), 1e-7f);
  // About 2.2e-4 long: short, but above the threshold, so it must still come out at unit length.
  EXPECT_NEAR(Vector3(1e-4f, 2e-4f, 0).normalized().magnitude(), 1, 1e-6f);
  Vector2 v{0, -5};
  v.normalize();
  EXPECT_EQ(v, Vector2::down());
}

TEST(VectorTest, Angles) {
  struct Case {
    Vector3 a, b;
    float degrees;
  };
  const Case cases[] = {{Vector3::forward(), Vector3::right(), 90},
                        {{1, 1, 0}, {1, 0, 0}, 45},
                        {{1, 2, 3}, {-2, -4, -6}, 180},
                        {{1, 2, 3}, {2, 4, 6}, 0},  // rounding can push the cosine past 1
                        {Vector3::zero(), Vector3::up(), 0}};
  for (const Case& c : cases) {
    const float angle = Vector3::angle(c.a, c.b);
    // A cosine even slightly past 1 makes acos return NaN, so the parallel case needs a clamp. A
    // zero vector has no direction at all, and 0 is the agreed answer.
    EXPECT_FALSE(std::isnan(angle));
    // Near 0 and 180 degrees a tiny rounding error in the cosine grows into a much larger one in
    // the angle, so this tolerance is wider than the ones below.
    EXPECT_NEAR(angle, c.degrees, 1e-2f) << ::testing::PrintToString(c.a) << " " << ::testing::PrintToString(c.b);
  }
  EXPECT_NEAR(Vector2::angle({1, 0}, {0, -3}), 90, 1e-4f);
  // Forward to right is a positive turn about up (clockwise seen from above).
  EXPECT_NEAR(Vector3::signedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90, 1e-4f);
  EXPECT_NEAR(Vector3::signedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90, 1e-4f);
  // The target leaves the plane of the turn. The size is the full angle between the vectors, about
  // 79 degrees, not the 45 between their projections on the ground; the axis only gives the sign.
  EXPECT_NEAR(Vector3::signedAngle(Vector3::forward(), {1, 5, 1}, Vector3::up()), Vector3::angle(Vector3::forward(), {1, 5, 1}),
              1e-4f);
}

TEST(VectorTest, InterpolationAndMoveTowards) {
  const Vector3 a{0, 0, 0}, b{10, -10, 4};
  EXPECT_EQ(Vector3::lerp(a, b, 0.5f), Vector3(5, -5, 2));
  EXPECT_EQ(Vector3::lerp(a, b, 2), b);
  EXPECT_EQ(Vector3::lerp(a, b, -1), a);
  EXPECT_EQ(Vector3::lerpUnclamped(a, b, 2), Vector3(20, -20, 8));
  EXPECT_EQ(Vector2::lerp({0, 0}, {2, 2}, 7), Vector2(2, 2));

  // The target is 5 away, so a step of 1 covers a fifth of (3, 0, 4).
  EXPECT_APPROX(Vector3::moveTowards({0, 0, 0}, {3, 0, 4}, 1), Vector3(0.6f, 0, 0.8f), 1e-6f);
  EXPECT_EQ(Vector3::moveTowards({0, 0, 0}, {3, 0, 4}, 5), Vector3(3, 0, 4));  // lands exactly
  EXPECT_EQ(Vector3::moveTowards({0, 0, 0}, {3, 0, 4}, 50), Vector3(3, 0, 4));  // no overshoot
  EXPECT_EQ(Vector3::moveTowards({1, 1, 1}, {1, 1, 1}, 1), Vector3(1, 1, 1));   // no 0/0
  EXPECT_EQ(Vector2::moveTowards({0, 0}, {0, 10}, 4), Vector2(0, 4));
}

TEST(VectorTest, ProjectionsReflectionClamp) {
  const Vector3 v{2, 3, 4};
  // The axis has length 5 on purpose: 15 / 25 = 0.6 of it is 3. Code that assumed a unit axis
  // would be wrong here.
  EXPECT_APPROX(Vector3::project(v, {0, 5, 0}), Vector3(0, 3, 0), 1e-6f);
  // A zero axis would otherwise give 0 / 0.
  EXPECT_EQ(Vector3::project(v, Vector3::zero()), Vector3::zero());
  EXPECT_APPROX(Vector3::projectOnPlane(v, {0, 5, 0}), Vector3(2, 0, 4), 1e-6f);
  // The dot product is -1, so v - 2 * (-1) * up turns y from -1 to 1.
  EXPECT_EQ(Vector3::reflect({1, -1, 0}, Vector3::up()), Vector3(1, 1, 0));
  EXPECT_EQ(Vector2::reflect({1, -1}, Vector2::up()), Vector2(1, 1));

  // The length is 50, so all components shrink by the same factor of 10 and the direction stays.
  EXPECT_APPROX(Vector3::clampMagnitude({0, 30, 40}, 5), Vector3(0, 3, 4), 1e-6f);
  EXPECT_EQ(Vector3::clampMagnitude({0, 3, 4}, 10), Vector3(0, 3, 4));
  EXPECT_EQ(Vector3::min({1, 5, -2}, {3, -1, -2}), Vector3(1, -1, -2));
  EXPECT_EQ(Vector3::max({1, 5, -2}, {3, -1, -2}), Vector3(3, 5, -2));
  EXPECT_EQ(Vector3::distance({1, 1, 1}, {1, 4, 5}), 5);
  EXPECT_EQ(Vector3::dot({1, 2, 3}, {4, -5, 6}), 12);
}

}  // namespace
}  // namespace engine
