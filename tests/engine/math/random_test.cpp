/*
 * Draws long runs from generators with fixed seeds and checks them against pinned values, range
 * limits and averages. The seeds make each run see the same numbers, so a statistical tolerance
 * that holds once keeps holding until the generator changes. Each test builds its own generator,
 * and since a draw moves the state on, reordering the calls inside a test changes the numbers that
 * its later checks see.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tests/engine/math/math_test_support.h"

namespace engine {
namespace {

TEST(RandomTest, SameSeedSameStream) {
  // Pinned: replays and generated tracks depend on this exact stream.
  Random rng(42);
  EXPECT_EQ(rng.nextU32(), 2837322924u);
  EXPECT_EQ(rng.nextU32(), 544945897u);
  EXPECT_EQ(rng.nextU32(), 479756282u);
  EXPECT_EQ(Random(0).nextU32(), 3809008728u);

  Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint32_t va = a.nextU32();
    EXPECT_EQ(va, b.nextU32());
    differs |= va != c.nextU32();
  }
  EXPECT_TRUE(differs);
  // By now a has drawn 100 values, so it matches a fresh Random(7) only if reseeding discards all
  // earlier state.
  a.initState(7);
  EXPECT_EQ(a.range(0, 1000), Random(7).range(0, 1000));
}

TEST(RandomTest, IntRangeIsHalfOpenAndEven) {
  Random rng(1);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 30000; ++i) {
    const int v = rng.range(-1, 2);
    ASSERT_GE(v, -1);
    ASSERT_LT(v, 2);  // never max
    // Shifts -1..1 to the indices 0..2; the ASSERTs above leave the test before a stray value
    // could write outside the array.
    ++counts[v + 1];
  }
  // The expected count is 30000 / 3; one standard deviation is about 82, so 400 allows nearly
  // five.
  for (int n : counts) EXPECT_NEAR(n, 10000, 400);
  EXPECT_EQ(rng.range(5, 5), 5);
  EXPECT_EQ(rng.range(5, 2), 5);
  EXPECT_EQ(rng.range(9, 10), 9);
  for (int i = 0; i < 1000; ++i) {
    const int wide = rng.range(INT_MIN, INT_MAX);  // span does not fit in an int
    EXPECT_LT(wide, INT_MAX);
  }
}

TEST(RandomTest, FloatsStayInTheirInclusiveRanges) {
  Random rng(2);
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = rng.value();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 1);
    sum += v;
    const float r = rng.range(-3.0f, 5.0f);
    ASSERT_GE(r, -3);
    ASSERT_LE(r, 5);
  }
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
  EXPECT_EQ(rng.range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, GeometryIsOnOrInsideAndUnbiased) {
  Random rng(3);
  Vector3 meanOn, meanIn, meanForward;
  Vector2 meanCircle;
  float maxIn = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const Vector3 on = rng.onUnitSphere();
    ASSERT_NEAR(on.magnitude(), 1, 1e-5f);
    const Vector3 in = rng.insideUnitSphere();
    ASSERT_LE(in.magnitude(), 1 + 1e-6f);
    maxIn = std::fmax(maxIn, in.magnitude());
    const Vector2 circle = rng.insideUnitCircle();
    ASSERT_LE(circle.magnitude(), 1 + 1e-6f);
    const Quaternion q = rng.rotation();
    ASSERT_NEAR(Quaternion::dot(q, q), 1, 1e-5f);
    meanOn += on / n, meanIn += in / n, meanCircle += circle / n, meanForward += (q * Vector3::forward()) / n;
  }
  EXPECT_APPROX(meanOn, Vector3::zero(), 0.02f);
  EXPECT_APPROX(meanIn, Vector3::zero(), 0.02f);
  EXPECT_APPROX(meanCircle, Vector2::zero(), 0.02f);
  EXPECT_APPROX(meanForward, Vector3::zero(), 0.02f);
  // In a uniform ball 1 - 0.99^3, about 3%, of the points lie beyond 0.99, so some 600 of these
  // draws should.
  EXPECT_GT(maxIn, 0.99f);
}

}  // namespace
}  // namespace engine
