/*
 * Checks the scalar helpers of Mathf, mostly at the inputs where two plausible implementations
 * disagree: inverted bounds, ties, negative values, zero lengths and wrap-around. Tables of cases
 * run through a loop that streams the input into the failure message. The tests share no state,
 * and the only value carried between calls is the velocity that smoothDamp reads and updates.
 * Exact comparisons mark results that must come out without rounding error, while the others carry
 * a tolerance.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(MathfTest, ClampTestsTheLowerBoundFirst) {
  // 5 is below lo = 10, so 10 is returned before hi is looked at. Testing hi first would return 0.
  EXPECT_EQ(Mathf::clamp(5.0f, 10.0f, 0.0f), 10.0f);  // inverted bounds: lo wins
  EXPECT_EQ(Mathf::clamp(-5.0f, 10.0f, 0.0f), 10.0f);
  EXPECT_EQ(Mathf::clamp(5, 10, 0), 10);
  EXPECT_EQ(Mathf::clamp(-3.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(Mathf::clamp(3.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Mathf::clamp(0.25f, 0.0f, 1.0f), 0.25f);
  EXPECT_EQ(Mathf::clamp(7, -2, 4), 4);
  // A float between whole-number bounds stays a float.
  EXPECT_EQ(Mathf::clamp(0.25f, 0, 1), 0.25f);
  // With mixed int and float bounds the work has to happen in float: truncating to int would turn
  // both 0.2 and 0.15 into 0.
  EXPECT_EQ(Mathf::clamp(0.2f, 0, 0.15f), 0.15f);
  EXPECT_EQ(Mathf::clamp01(1.5f), 1.0f);
  EXPECT_EQ(Mathf::clamp01(-0.5f), 0.0f);
}

TEST(MathfTest, LerpClampsTAndInverseLerpHandlesEqualEnds) {
  EXPECT_EQ(Mathf::lerp(0, 10, 0.25f), 2.5f);
  EXPECT_EQ(Mathf::lerp(0, 10, 2), 10);
  EXPECT_EQ(Mathf::lerp(0, 10, -1), 0);
  EXPECT_EQ(Mathf::lerp(10, 0, 1.5f), 0);
  EXPECT_EQ(Mathf::lerpUnclamped(0, 10, 2), 20);
  EXPECT_EQ(Mathf::inverseLerp(10, 20, 15), 0.5f);
  EXPECT_EQ(Mathf::inverseLerp(10, 20, 40), 1);
  EXPECT_EQ(Mathf::inverseLerp(20, 10, 15), 0.5f);
  EXPECT_EQ(Mathf::inverseLerp(5, 5, 7), 0);
}

TEST(MathfTest, AnglesGoTheShortWayRound) {
  // From 350 to 10 is +20, so halfway is 350 + 10 = 360. The result is not wrapped back to 0, and
  // callers may see angles outside 0..360.
  EXPECT_NEAR(Mathf::lerpAngle(350, 10, 0.5f), 360, 1e-4f);
  EXPECT_NEAR(Mathf::lerpAngle(10, 350, 0.5f), 0, 1e-4f);
  EXPECT_NEAR(Mathf::lerpAngle(350, 10, 2), 370, 1e-4f);  // t clamped
  EXPECT_NEAR(Mathf::lerpAngle(0, 720 + 90, 0.5f), 45, 1e-4f);

  struct Case {
    float current, target, delta;
  };
  // An exact half turn is a tie and comes out as +180 in both directions: 0 to -180 and 180 to 0
  // both give 180. Just past it the sign flips, as 190 becomes -170.
  const Case cases[] = {{0, 90, 90},    {0, 270, -90},   {350, 10, 20}, {10, 350, -20},
                        {0, 180, 180},  {0, -180, 180},  {180, 0, 180}, {0, 190, -170},
                        {-720, 45, 45}, {0, 1080.5f, 0.5f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Mathf::deltaAngle(c.current, c.target), c.delta, 1e-3f) << c.current << " -> " << c.target;
  }

  EXPECT_NEAR(Mathf::moveTowardsAngle(350, 10, 5), 355, 1e-4f);
  // A step of 50 exceeds the 20 degrees left, so the target comes back as it was passed, 10 and
  // not 370.
  EXPECT_NEAR(Mathf::moveTowardsAngle(350, 10, 50), 10, 1e-4f);
  EXPECT_EQ(Mathf::moveTowards(0, 10, 3), 3);
  EXPECT_EQ(Mathf::moveTowards(0, -10, 3), -3);
  EXPECT_EQ(Mathf::moveTowards(0, 2, 3), 2);
}

TEST(MathfTest, RoundingOfHalves) {
  struct Case {
    float in, halfEven, halfAway;
  };
  // 8388609 is 2^23 + 1, where neighbouring floats are 1 apart. Adding 0.5 before a floor would
  // round to 8388610, so this row catches that shortcut.
  const Case cases[] = {{0.5f, 0, 1},   {1.5f, 2, 2},   {2.5f, 2, 3},   {3.5f, 4, 4},  {-0.5f, 0, -1},
                        {-1.5f, -2, -2}, {-2.5f, -2, -3}, {2.4f, 2, 2},  {2.6f, 3, 3},  {-2.6f, -3, -3},
                        {0, 0, 0},      {8388609, 8388609, 8388609}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::roundHalfEven(c.in), c.halfEven) << c.in;
    EXPECT_EQ(Mathf::roundHalfAway(c.in), c.halfAway) << c.in;
    EXPECT_EQ(Mathf::roundToIntHalfEven(c.in), static_cast<int>(c.halfEven)) << c.in;
    EXPECT_EQ(Mathf::roundToIntHalfAway(c.in), static_cast<int>(c.halfAway)) << c.in;
  }
  EXPECT_EQ(Mathf::floorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::ceilToInt(-0.5f), 0);
  EXPECT_EQ(Mathf::floorToInt(2.0f), 2);
  EXPECT_EQ(Mathf::ceilToInt(2.1f), 3);
}

TEST(MathfTest, RepeatAndPingPongWithNegativeT) {
  struct Case {
    float t, length, repeat, pingPong;
  };
  // Worked for t = -4, length 3: repeat gives -4 + 6 = 2. Ping-pong has period 6, so t becomes 2
  // on the rising half and stays 2. For t = -1 it becomes 5, on the falling half, giving 6 - 5 =
  // 1. A length of 0 must give 0, not NaN.
  const Case cases[] = {{5, 3, 2, 1},     {-1, 3, 2, 1},    {-3, 3, 0, 3},  {-4, 3, 2, 2},
                        {7.5f, 2.5f, 0, 2.5f}, {0, 0, 0, 0}, {-0.5f, 1, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Mathf::repeat(c.t, c.length), c.repeat, 1e-6f) << c.t << " % " << c.length;
    EXPECT_NEAR(Mathf::pingPong(c.t, c.length), c.pingPong, 1e-6f) << c.t << " ping-pong " << c.length;
  }
  // -1e-6 + 360 rounds to 360 in float; the result must still be below length.
  const float tiny = Mathf::repeat(-1e-6f, 360);
  EXPECT_GE(tiny, 0);
  EXPECT_LT(tiny, 360);
  EXPECT_NEAR(Mathf::repeat(-370, 360), 350, 1e-4f);
}

TEST(MathfTest, SignAndApproximately) {
  EXPECT_EQ(Mathf::sign(0), 1);
  // Negative zero compares equal to zero, so a test on the sign bit would fail here.
  EXPECT_EQ(Mathf::sign(-0.0f), 1);
  EXPECT_EQ(Mathf::sign(-1e-30f), -1);
  EXPECT_TRUE(Mathf::approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Mathf::approximately(1e6f, 1e6f + 0.5f));  // relative
  EXPECT_TRUE(Mathf::approximately(0, 0));
  // Near zero a relative tolerance shrinks to nothing, so a few multiples of kEpsilon serve as an
  // absolute floor. 1e-30 is already far above it.
  EXPECT_TRUE(Mathf::approximately(0, 5 * Mathf::kEpsilon));
  EXPECT_FALSE(Mathf::approximately(0, 1e-30f));
  EXPECT_GT(Mathf::kEpsilon, 0.0f);
  EXPECT_EQ(Mathf::kEpsilon / 2, 0.0f);  // nothing smaller
}

TEST(MathfTest, SmoothStep) {
  EXPECT_EQ(Mathf::smoothStep(2, 4, 0), 2);
  EXPECT_EQ(Mathf::smoothStep(2, 4, 1), 4);
  EXPECT_EQ(Mathf::smoothStep(2, 4, 0.5f), 3);
  EXPECT_EQ(Mathf::smoothStep(2, 4, 5), 4);
  EXPECT_LT(Mathf::smoothStep(0, 1, 0.1f), 0.1f);  // eases in
}

TEST(MathfTest, SmoothDampSettlesWithoutOvershoot) {
  // velocity is passed by reference and must survive from one step to the next. 300 steps of 1/60
  // s make 5 s, over sixteen times the smooth time, so the value has long settled.
  float value = 0, velocity = 0, peak = 0;
  for (int i = 0; i < 300; ++i) {
    value = Mathf::smoothDamp(value, 10, velocity, 0.3f, Mathf::kInfinity, 1.0f / 60);
    peak = std::fmax(peak, value);
  }
  EXPECT_NEAR(value, 10, 1e-3f);
  EXPECT_LE(peak, 10);
  EXPECT_NEAR(velocity, 0, 1e-2f);

  // Arriving fast: the spring would swing past, the target stops it.
  value = 9.9f, velocity = 50;
  EXPECT_EQ(Mathf::smoothDamp(value, 10, velocity, 0.3f, Mathf::kInfinity, 1.0f / 60), 10);
  EXPECT_EQ(velocity, 0);

  // maxSpeed caps the step.
  value = 0, velocity = 0;
  // At most 5 units per second for 0.1 s is 0.5; the extra 1e-4 only absorbs rounding.
  const float next = Mathf::smoothDamp(value, 1000, velocity, 1, 5, 0.1f);
  EXPECT_LE(next, 0.5f + 1e-4f);

  // smoothTime 0 snaps but stays finite; a zero step changes nothing.
  velocity = 0;
  const float snapped = Mathf::smoothDamp(0, 10, velocity, 0, Mathf::kInfinity, 1.0f / 60);
  EXPECT_TRUE(std::isfinite(snapped) && std::isfinite(velocity));
  EXPECT_NEAR(snapped, 10, 1e-3f);
  // With a time step of 0 the velocity must be kept, since deriving it from distance over time
  // would divide by zero.
  velocity = 2;
  EXPECT_EQ(Mathf::smoothDamp(3, 10, velocity, 0.5f, Mathf::kInfinity, 0), 3);
  EXPECT_EQ(velocity, 2);
}

TEST(MathfTest, GammaRoundTrip) {
  for (float c : {0.0f, 0.002f, 0.04f, 0.2f, 0.5f, 1.0f}) {
    EXPECT_NEAR(Mathf::linearToGamma(Mathf::gammaToLinear(c)), c, 1e-5f);
  }
  // This tells the sRGB curve from a plain 2.2 power, which would give about 0.218 and miss the
  // tolerance.
  EXPECT_NEAR(Mathf::gammaToLinear(0.5f), 0.214f, 1e-3f);
}

TEST(MathfTest, PerlinNoiseIsBoundedSmoothAndFixed) {
  // lo and hi start at the opposite ends of the range, so the samples pull them apart.
  float lo = 1, hi = 0;
  float maxStep = 0;
  double sum = 0;
  int n = 0;
  // The strides are not whole numbers, so samples fall at varied offsets inside the noise cells,
  // and the range covers negative coordinates too.
  for (float y = -20.0f; y < 20.0f; y += 0.37f) {
    for (float x = -20.0f; x < 20.0f; x += 0.29f) {
      const float v = Mathf::perlinNoise(x, y);
      lo = std::fmin(lo, v), hi = std::fmax(hi, v);
      sum += v, ++n;
      maxStep = std::fmax(maxStep, std::fabs(Mathf::perlinNoise(x + 1e-3f, y) - v));
      maxStep = std::fmax(maxStep, std::fabs(Mathf::perlinNoise(x, y + 1e-3f) - v));
    }
  }
  EXPECT_GE(lo, 0);
  EXPECT_LE(hi, 1);
  EXPECT_GT(hi - lo, 0.5f);  // it actually varies
  EXPECT_NEAR(sum / n, 0.5, 0.05);
  EXPECT_LT(maxStep, 5e-3f);  // smooth: a 1 mm step moves it very little

  // Gradient noise is zero at whole-number lattice points, which maps to the middle of the 0..1
  // range.
  for (int i = -3; i <= 3; ++i) EXPECT_FLOAT_EQ(Mathf::perlinNoise(static_cast<float>(i), 2.0f * i), 0.5f);
  // Pinned values: generated terrain must come out the same from every build.
  EXPECT_NEAR(Mathf::perlinNoise(0.3f, 0.7f), 0.3365955f, 1e-6f);
  EXPECT_NEAR(Mathf::perlinNoise(-12.4f, 7.9f), 0.3453862f, 1e-6f);
  EXPECT_NEAR(Mathf::perlinNoise(100.5f, -3.25f), 0.2946418f, 1e-6f);
  // The tolerance is looser because a float near 256 has a spacing of about 3e-5, so 256.3 carries
  // the fraction 0.3 less precisely.
  EXPECT_NEAR(Mathf::perlinNoise(256.3f, 0.7f), Mathf::perlinNoise(0.3f, 0.7f), 1e-4f);  // period 256
  EXPECT_NEAR(Mathf::perlinNoise(-255.7f, 0.7f), Mathf::perlinNoise(0.3f, 0.7f), 1e-4f);
  // NaN compares unequal to everything, so this also proves that NaN does not pass through.
  EXPECT_EQ(Mathf::perlinNoise(NAN, 1), 0.5f);
}

}  // namespace
}  // namespace engine
