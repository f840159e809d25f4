#include "engine/math/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// An engine torque table: uneven spacing and non-zero tangents.
class TorqueCurveTest : public ::testing::Test {
 protected:
  AnimationCurve curve{{{1000, 180, 0, 0.12f}, {3000, 320, 0.05f, 0.05f}, {4000, 340, 0, 0}, {7000, 250, -0.04f, -0.08f}}};
};

TEST_F(TorqueCurveTest, PassesThroughItsKeysAndHoldsTheEnds) {
  for (const Keyframe& k : curve.keys()) EXPECT_FLOAT_EQ(curve.evaluate(k.time), k.value) << k.time;
  EXPECT_EQ(curve.evaluate(0), 180);
  EXPECT_EQ(curve.evaluate(-1e6f), 180);
  EXPECT_EQ(curve.evaluate(7001), 250);
  EXPECT_EQ(curve.evaluate(1e9f), 250);
}

TEST_F(TorqueCurveTest, SlopeAtEachKeyIsItsTangent) {
  // Catches tangents not scaled by the key interval (the intervals here are 1000..3000).
  const float h = 0.5f;
  EXPECT_NEAR((curve.evaluate(1000 + h) - curve.evaluate(1000)) / h, 0.12f, 1e-3f);
  EXPECT_NEAR((curve.evaluate(3000) - curve.evaluate(3000 - h)) / h, 0.05f, 1e-3f);
  EXPECT_NEAR((curve.evaluate(3000 + h) - curve.evaluate(3000)) / h, 0.05f, 1e-3f);
  EXPECT_NEAR((curve.evaluate(7000) - curve.evaluate(7000 - h)) / h, -0.04f, 1e-3f);
}

TEST_F(TorqueCurveTest, EditingKeepsKeysSorted) {
  EXPECT_EQ(curve.addKey(2000, 260), 1);
  EXPECT_EQ(curve.addKey(Keyframe{2000, 999, 0, 0}), -1);  // time taken: unchanged
  EXPECT_EQ(curve[1].value, 260);
  EXPECT_EQ(curve.addKey(500, 100), 0);
  EXPECT_EQ(curve.length(), 6);

  // Moving the 500 rpm key past the 3000 one.
  EXPECT_EQ(curve.moveKey(0, Keyframe{3500, 330, 0, 0}), 3);
  EXPECT_EQ(curve[0].time, 1000);
  EXPECT_EQ(curve[3].time, 3500);
  // Onto a taken time: keeps its own time, takes the rest.
  const int at = curve.moveKey(3, Keyframe{4000, 335, 0, 0});
  EXPECT_EQ(curve[at].time, 3500);
  EXPECT_EQ(curve[at].value, 335);
  EXPECT_EQ(curve.moveKey(42, Keyframe{}), -1);

  curve.removeKey(0);
  curve.removeKey(99);
  EXPECT_EQ(curve.length(), 5);
  for (int i = 1; i < curve.length(); ++i) EXPECT_LT(curve[i - 1].time, curve[i].time);
}

TEST(AnimationCurveTest, EmptySingleAndUnsortedInput) {
  EXPECT_EQ(AnimationCurve().evaluate(3), 0);
  const AnimationCurve one({{2, 7, 1, 1}});
  EXPECT_EQ(one.evaluate(-10), 7);
  EXPECT_EQ(one.evaluate(2), 7);
  EXPECT_EQ(one.evaluate(10), 7);

  const AnimationCurve unsorted({{3, 30, 0, 0}, {1, 10, 0, 0}, {2, 20, 0, 0}, {1, 99, 0, 0}});
  ASSERT_EQ(unsorted.length(), 3);
  EXPECT_EQ(unsorted[0].value, 10);  // the first key for a time stays
  EXPECT_EQ(unsorted.evaluate(2), 20);
}

TEST(AnimationCurveTest, Presets) {
  const AnimationCurve line = AnimationCurve::linear(0, 0, 2, 10);
  for (float t : {0.0f, 0.3f, 1.0f, 1.7f, 2.0f}) EXPECT_NEAR(line.evaluate(t), 5 * t, 1e-5f) << t;

  const AnimationCurve ease = AnimationCurve::easeInOut(0, 0, 1, 1);
  EXPECT_NEAR(ease.evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_LT(ease.evaluate(0.1f), 0.1f);
  EXPECT_GT(ease.evaluate(0.9f), 0.9f);

  const AnimationCurve flat = AnimationCurve::constant(0, 5, 3);
  EXPECT_EQ(flat.evaluate(2.5f), 3);
  EXPECT_EQ(AnimationCurve::linear(1, 0, 1, 4).evaluate(0), 4);  // zero-length: one key
}

TEST(AnimationCurveTest, SmoothTangentsAndSteps) {
  AnimationCurve c({{0, 0, 0, 0}, {1, 2, 0, 0}, {3, 3, 0, 0}});
  c.smoothTangents(1, 0);
  EXPECT_FLOAT_EQ(c[1].inTangent, 0.5f * (2.0f + 0.5f));  // average of the slopes to each neighbour
  EXPECT_EQ(c[1].inTangent, c[1].outTangent);
  c.smoothTangents(0, 0);
  EXPECT_FLOAT_EQ(c[0].outTangent, 2);  // an end key takes its one slope
  c.smoothTangents(1, 1);
  EXPECT_EQ(c[1].outTangent, 0);
  c.smoothTangents(1, 0.5f);
  EXPECT_FLOAT_EQ(c[1].outTangent, 0.625f);

  // An infinite tangent holds the left key's value until the next key.
  const AnimationCurve gears({{0, 1, 0, INFINITY}, {10, 2, INFINITY, INFINITY}, {20, 3, 0, 0}});
  EXPECT_EQ(gears.evaluate(9.99f), 1);
  EXPECT_EQ(gears.evaluate(10), 2);
  EXPECT_EQ(gears.evaluate(15), 2);
}

}  // namespace
}  // namespace engine
