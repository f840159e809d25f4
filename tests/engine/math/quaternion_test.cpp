/*
 * Checks the rotation conventions of Quaternion (handedness, Euler order, product order) and then
 * the conversions and interpolations built on them. Angles are in degrees throughout. The
 * convention tests come first and use single quarter turns whose results can be worked out by
 * hand; later tests lean on euler and angleAxis to build their expected values, so a failure in
 * the early ones usually explains failures further down. Rotations are compared with approxEqual,
 * which takes q and -q as the same rotation, while == does not.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "tests/engine/math/math_test_support.h"

namespace engine {
namespace {

// One turn to check: rotating input by the Euler angles, in degrees, must give expected.
struct TurnCase {
  Vector3 euler;
  Vector3 input;
  Vector3 expected;
};

// The left-handed rule: a positive turn is clockwise looking along +axis.
TEST(QuaternionTest, PositiveTurnsFollowTheLeftHandedRule) {
  const TurnCase cases[] = {
      {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // steering right
      {{0, 90, 0}, Vector3::right(), Vector3::back()},
      {{90, 0, 0}, Vector3::forward(), Vector3::down()},  // nose down
      {{90, 0, 0}, Vector3::up(), Vector3::forward()},
      {{0, 0, 90}, Vector3::right(), Vector3::up()},  // roll
      {{0, 0, 90}, Vector3::up(), Vector3::left()},
      {{0, -90, 0}, Vector3::forward(), Vector3::left()},
      {{0, 180, 0}, Vector3::forward(), Vector3::back()},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.euler));
    EXPECT_APPROX(Quaternion::euler(c.euler) * c.input, c.expected, 1e-6f);
  }
  EXPECT_APPROX(Quaternion::angleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right(), 1e-6f);
  EXPECT_APPROX(Quaternion::angleAxis(90, {1, 0, 0}), Quaternion::euler(90, 0, 0), 1e-6f);
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
  const Vector3 angles[] = {{30, 40, 50}, {-70, 200, 15}, {89, -45, 170}, {10, 0, -120}};
  for (Vector3 a : angles) {
    // The rightmost factor acts first, so this product spells out z, then x, then y with
    // single-axis turns. The angles include an x of 89 and turns beyond 180 to catch errors that
    // small angles would hide.
    const Quaternion composed = Quaternion::euler(0, a.y, 0) * Quaternion::euler(a.x, 0, 0) * Quaternion::euler(0, 0, a.z);
    EXPECT_APPROX(Quaternion::euler(a), composed, 1e-6f);
  }
}

TEST(QuaternionTest, ProductAppliesRightOperandFirst) {
  const Quaternion yaw = Quaternion::euler(0, 90, 0), pitch = Quaternion::euler(90, 0, 0);
  // Pitch first takes forward to down; the yaw then leaves down alone.
  EXPECT_APPROX((yaw * pitch) * Vector3::forward(), Vector3::down(), 1e-6f);
  // Here the yaw acts first and takes forward to right, which lies on the pitch axis and so stays
  // put. Swapping the operands changes the result, so a reversed product cannot pass both lines.
  EXPECT_APPROX((pitch * yaw) * Vector3::forward(), Vector3::right(), 1e-6f);
  const Vector3 v{0.3f, -1.2f, 2.0f};
  EXPECT_APPROX((yaw * pitch) * v, yaw * (pitch * v), 1e-5f);
}

// Angles that read back as themselves (mod 360) because they are away from x = +-90.
TEST(QuaternionTest, EulerAnglesReadBackInRange) {
  // A y of -1e-6 is the hard case for the range check: adding 360 to it rounds to exactly 360 in
  // float, which is outside the half-open range. The row with 720 and -720 must read back as whole
  // turns removed.
  const Vector3 cases[] = {{0, 0, 0},       {10, 20, 30},     {-10, -20, -30}, {45, 200, 300}, {-60, 359, 1},
                           {89, 10, 20},    {-89, 170, -170}, {0, 180, 0},     {30, 0, 180},   {0, -1e-6f, 0},
                           {359.9f, 0, 0.1f}, {60, 720, -720}};
  for (Vector3 in : cases) {
    SCOPED_TRACE(::testing::PrintToString(in));
    const Vector3 out = Quaternion::euler(in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(out[i], 0.0f);
      EXPECT_LT(out[i], 360.0f);
      // The comparison is modulo 360, since an input of -10 reads back as 350. It also accepts a
      // value just under 360 for an input of 0.
      EXPECT_NEAR(Mathf::deltaAngle(in[i], out[i]), 0, 2e-3f) << "axis " << i << " read back " << out[i];
    }
  }
}

TEST(QuaternionTest, EulerAtGimbalLockFoldsZIntoY) {
  struct Case {
    Vector3 in, out;
  };
  // x = +90: only y - z matters; x = -90: only y + z.
  const Case cases[] = {{{90, 30, 0}, {90, 30, 0}},    {{90, 50, 20}, {90, 30, 0}},
                        {{90, 0, 45}, {90, 315, 0}},   {{-90, 30, 0}, {270, 30, 0}},
                        {{-90, 10, 20}, {270, 30, 0}}, {{270, 100, 300}, {270, 40, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    const Vector3 out = Quaternion::euler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Mathf::deltaAngle(c.out[i], out[i]), 0, 1e-3f) << "axis " << i;
    EXPECT_APPROX(Quaternion::euler(out), Quaternion::euler(c.in), 1e-5f);
  }
}

TEST(QuaternionTest, EulerRoundTripIsStableNearGimbalLock) {
  // The values close in on both poles from either side, where the switch to the folded form
  // happens. Past a pole the same angles cannot come back: x = 91 is the same rotation as x = 89
  // with y and z each turned by 180. That is why the rotation is compared and not the angles.
  const float xs[] = {89, 89.9f, 89.99f, 89.999f, 90, 90.001f, 90.01f, 91, -89.99f, -90, -90.01f, 269.999f};
  const float yzs[] = {0, 17, 95, 181, 300};
  for (float x : xs) {
    for (float y : yzs) {
      for (float z : yzs) {
        const Quaternion q = Quaternion::euler(x, y, z);
        const Vector3 angles = q.eulerAngles();
        EXPECT_APPROX(Quaternion::euler(angles), q, 2e-5f) << "from " << ::testing::PrintToString(Vector3{x, y, z})
                                                           << " read " << ::testing::PrintToString(angles);
        // Reading back again must not drift. Next to the pole only x and the rotation are
        // pinned down: a float quaternion cannot tell y from z there.
        const Vector3 again = Quaternion::euler(angles).eulerAngles();
        EXPECT_NEAR(Mathf::deltaAngle(again.x, angles.x), 0, 1e-3f);
        EXPECT_APPROX(Quaternion::euler(again), q, 2e-5f);
      }
    }
  }
}

TEST(QuaternionTest, EulerRoundTripOverRandomRotations) {
  Random rng(7);
  for (int i = 0; i < 2000; ++i) {
    const Quaternion q = rng.rotation();
    // Going through angles may return -q instead of q. Both are the same rotation, and approxEqual
    // accepts either.
    EXPECT_APPROX(Quaternion::euler(q.eulerAngles()), q, 2e-5f) << ::testing::PrintToString(q);
  }
}

TEST(QuaternionTest, LookRotationRebuildsTheRotation) {
  Random rng(11);
  for (int i = 0; i < 500; ++i) {
    const Quaternion q = rng.rotation();
    // Where forward and up end up fixes a rotation completely, so these two vectors are enough to
    // get q back.
    EXPECT_APPROX(Quaternion::lookRotation(q * Vector3::forward(), q * Vector3::up()), q, 2e-5f);
  }
}

TEST(QuaternionTest, LookRotationKeepsForwardAndLeansUp) {
  const Vector3 forward = Vector3{1, -0.5f, 2}.normalized();
  const Quaternion q = Quaternion::lookRotation(forward * 3.0f, {0.2f, 1, 0});  // lengths and skew do not matter
  EXPECT_APPROX(q * Vector3::forward(), forward, 1e-6f);
  const Vector3 up = q * Vector3::up();
  EXPECT_NEAR(Vector3::dot(up, forward), 0, 1e-6f);
  // The plane check below would also hold for an up vector pointing the other way; this line rules
  // that out.
  EXPECT_GT(up.y, 0.8f);
  // cross(up, forward) is the sideways axis. If it is perpendicular to the hint, then the hint
  // lies in the plane of up and forward, so no roll was added.
  EXPECT_NEAR(Vector3::dot(Vector3::cross(up, forward), {0.2f, 1, 0}), 0, 1e-6f);  // up stays in the plane

  // A zero forward has no direction to look in, so the result is exactly the identity.
  EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
  // Looking straight up with the default up: forward must still be right.
  EXPECT_APPROX(Quaternion::lookRotation(Vector3::up()) * Vector3::forward(), Vector3::up(), 1e-6f);
  EXPECT_APPROX(Quaternion::lookRotation(Vector3::down()) * Vector3::forward(), Vector3::down(), 1e-6f);
}

TEST(QuaternionTest, FromToRotationTakesFromOntoTo) {
  struct Case {
    Vector3 from, to;
  };
  // For opposite vectors the cross product is zero and gives no axis, so another one has to be
  // picked. The last row is only nearly opposite: its cross product has a length of about 1e-4,
  // where normalizing or a loose threshold can lose precision.
  const Case cases[] = {{Vector3::forward(), Vector3::right()},
                        {{1, 2, 3}, {-2, 0.5f, 1}},
                        {Vector3::up(), Vector3::up()},
                        {Vector3::up(), Vector3::down()},             // opposite
                        {Vector3::right(), Vector3::left() * 5.0f},  // opposite along the fallback axis
                        {{0, 0, 1}, {1e-4f, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.from) + " -> " + ::testing::PrintToString(c.to));
    const Quaternion q = Quaternion::fromToRotation(c.from, c.to);
    // The inputs have different lengths, and a rotation can only match directions, so both sides
    // are normalized.
    EXPECT_APPROX(q * c.from.normalized(), c.to.normalized(), 1e-5f);
    EXPECT_NEAR(Quaternion::dot(q, q), 1, 1e-6f);
  }
}

TEST(QuaternionTest, SlerpAndLerpClampTakeTheShortPathAndStayUnit) {
  const Quaternion a = Quaternion::euler(0, 10, 0), b = Quaternion::euler(0, 100, 0);
  // The same rotation as b with the opposite sign. Its dot product with a is about -0.71, so
  // blending without flipping one operand would take the long way round.
  const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_APPROX(Quaternion::slerp(a, b, 0.5f), Quaternion::euler(0, 55, 0), 1e-6f);
  EXPECT_APPROX(Quaternion::slerp(a, negB, 0.5f), Quaternion::euler(0, 55, 0), 1e-6f);
  EXPECT_APPROX(Quaternion::slerp(a, b, 2.0f), b, 1e-6f);
  EXPECT_APPROX(Quaternion::slerp(a, b, -1.0f), a, 1e-6f);
  // The turn from 10 to 100 is 90 degrees, so t = 2 continues to 10 + 2 * 90 = 190.
  EXPECT_APPROX(Quaternion::slerpUnclamped(a, b, 2.0f), Quaternion::euler(0, 190, 0), 1e-5f);
  // The angle between equal inputs is 0, and the usual slerp weights would divide by its sine.
  EXPECT_APPROX(Quaternion::slerp(a, a, 0.3f), a, 1e-6f);

  EXPECT_APPROX(Quaternion::lerp(a, b, 3.0f), b, 1e-6f);
  // The plain average of these two has a length of only about 0.92, so lerp must normalize it. At
  // t = 0.5 symmetry makes lerp and slerp agree, which allows the exact expected angle of 55; at
  // other values of t they would differ slightly.
  const Quaternion mid = Quaternion::lerp(a, negB, 0.5f);
  EXPECT_NEAR(Quaternion::dot(mid, mid), 1, 1e-6f);
  EXPECT_APPROX(mid, Quaternion::euler(0, 55, 0), 1e-6f);
}

TEST(QuaternionTest, AngleIsPreciseForSmallTurnsAndIgnoresSign) {
  const Quaternion q = Quaternion::euler(20, 30, 40);
  // For 0.01 degrees the dot product differs from 1 by about 4e-9, which a float cannot hold. An
  // angle taken from its arc cosine would come out as 0 and miss the tolerance.
  EXPECT_NEAR(Quaternion::angle(q, Quaternion::angleAxis(0.01f, Vector3::up()) * q), 0.01f, 1e-4f);
  EXPECT_NEAR(Quaternion::angle(q, Quaternion::angleAxis(170, {1, 1, 0}) * q), 170, 1e-3f);
  EXPECT_NEAR(Quaternion::angle(q, Quaternion{-q.x, -q.y, -q.z, -q.w}), 0, 1e-6f);
}

TEST(QuaternionTest, RotateTowardsStepsByAtMostMaxDegrees) {
  const Quaternion from = Quaternion::euler(0, 0, 0), to = Quaternion::euler(0, 90, 0);
  const Quaternion step = Quaternion::rotateTowards(from, to, 30);
  EXPECT_NEAR(Quaternion::angle(from, step), 30, 1e-3f);
  EXPECT_NEAR(Quaternion::angle(step, to), 60, 1e-3f);
  // 90.5 exceeds the 90 degrees left, so the target itself is returned; the exact comparison would
  // notice a recomputed one.
  EXPECT_EQ(Quaternion::rotateTowards(from, to, 90.5f), to);
  EXPECT_EQ(Quaternion::rotateTowards(to, to, 5), to);
}

TEST(QuaternionTest, InverseUndoesAndAngleAxisRoundTrips) {
  const Quaternion q = Quaternion::euler(33, -71, 128);
  EXPECT_APPROX(q * Quaternion::inverse(q), Quaternion::identity(), 1e-6f);
  const Vector3 v{1, 2, 3};
  EXPECT_APPROX(Quaternion::inverse(q) * (q * v), v, 1e-5f);

  float degrees = 0;
  Vector3 axis;
  // An angle above 180 must come back as 250, not as 110 about the opposite axis. The axis {0, 3,
  // 4} has length 5 and is returned as a unit vector.
  Quaternion::angleAxis(250, {0, 3, 4}).toAngleAxis(degrees, axis);
  EXPECT_NEAR(degrees, 250, 1e-3f);
  EXPECT_APPROX(axis, Vector3(0, 0.6f, 0.8f), 1e-6f);
  // The identity turns about no axis at all, so a fixed one, right, is reported with 0 degrees.
  Quaternion::identity().toAngleAxis(degrees, axis);
  EXPECT_EQ(degrees, 0);
  EXPECT_EQ(axis, Vector3::right());
  EXPECT_EQ(Quaternion::angleAxis(45, Vector3::zero()), Quaternion::identity());
}

TEST(QuaternionTest, NormalizedAndApproxEqual) {
  const Quaternion q = Quaternion{0, 2, 0, 2}.normalized();
  EXPECT_NEAR(Quaternion::dot(q, q), 1, 1e-6f);
  // A zero quaternion cannot be scaled to unit length, so it becomes the identity instead of NaN.
  EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
  EXPECT_TRUE(approxEqual(Quaternion::identity(), Quaternion{0, 0, 0, -1}));
  EXPECT_FALSE(approxEqual(Quaternion::identity(), Quaternion::euler(0, 1, 0)));
  EXPECT_NE(Quaternion::identity(), (Quaternion{0, 0, 0, -1}));  // exact == keeps sign
}

}  // namespace
}  // namespace engine
