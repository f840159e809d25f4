// Bounds, Rect and Color.
#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "tests/engine/math/math_test_support.h"

namespace engine {
namespace {

// Each TEST_F gets its own fresh box, so a test may change it freely. The centre (1, 1, 3) lies
// off the origin, which exposes code that mixes up centre-relative and world coordinates.
class BoundsTest : public ::testing::Test {
 protected:
  // From (-1, 0, 2) to (3, 2, 4).
  Bounds box = Bounds::fromMinMax({-1, 0, 2}, {3, 2, 4});
};

TEST_F(BoundsTest, MinMaxSizeAndGrowing) {
  EXPECT_EQ(box.center, Vector3(1, 1, 3));
  EXPECT_EQ(box.extents, Vector3(2, 1, 1));
  EXPECT_EQ(box.size(), Vector3(4, 2, 2));
  EXPECT_EQ(box.min(), Vector3(-1, 0, 2));
  EXPECT_EQ(box.max(), Vector3(3, 2, 4));

  Bounds b = box;
  b.encapsulate(Vector3{0, 5, 3});  // grows on y only
  EXPECT_EQ(b.min(), Vector3(-1, 0, 2));
  EXPECT_EQ(b.max(), Vector3(3, 5, 4));
  // This box is flat (y is 1 at both ends) yet still counts. Each axis takes the lower minimum and
  // the higher maximum: x falls to -3, z rises to 9, and y keeps 0 to 5.
  b.encapsulate(Bounds::fromMinMax({-3, 1, 2}, {0, 1, 9}));
  EXPECT_EQ(b.min(), Vector3(-3, 0, 2));
  EXPECT_EQ(b.max(), Vector3(3, 5, 9));
  b = box;
  b.expand(2);  // added to the size, so 1 on each side
  EXPECT_EQ(b.size(), Vector3(6, 4, 4));
  EXPECT_EQ(b.center, box.center);
  b.setMinMax({0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(b.center, Vector3(0.5f, 0.5f, 0.5f));
}

TEST_F(BoundsTest, ContainsIntersectsClosestPoint) {
  EXPECT_TRUE(box.contains({1, 1, 3}));
  EXPECT_TRUE(box.contains({3, 2, 4}));  // faces count
  EXPECT_FALSE(box.contains({3.001f, 1, 3}));
  EXPECT_TRUE(box.intersects(Bounds::fromMinMax({3, 2, 4}, {5, 5, 5})));  // touching corner
  EXPECT_FALSE(box.intersects(Bounds::fromMinMax({3.01f, 0, 2}, {5, 2, 4})));
  EXPECT_TRUE(box.intersects(Bounds::fromMinMax({0, 0.5f, 2.5f}, {1, 1, 3})));  // fully inside

  EXPECT_EQ(box.closestPoint({1, 1, 3}), Vector3(1, 1, 3));
  // Each axis is clamped by itself: 10 comes down to 3, -5 goes up to 0, and 3 is already inside.
  EXPECT_EQ(box.closestPoint({10, -5, 3}), Vector3(3, 0, 3));
  EXPECT_EQ(box.sqrDistance({1, 1, 3}), 0);
  // The closest point is (3, 2, 3), so the offsets are 3 and 4 and the result is 25, with no
  // square root taken.
  EXPECT_EQ(box.sqrDistance({6, 6, 3}), 9 + 16);
}

TEST_F(BoundsTest, IntersectRay) {
  struct Case {
    Vector3 origin, direction;
    bool hit;
    float distance;
  };
  // In the edge case x reaches -1 and y reaches 0 together after one direction length, which is
  // sqrt(2) metres. In the last case the ray has only sunk to y = 2.2 when it leaves the box's x
  // range at 3, still above the top at 2. The 0 given for a miss is a filler that is not compared.
  const Case cases[] = {
      {{-5, 1, 3}, {1, 0, 0}, true, 4},           // straight at the -x face
      {{-5, 1, 3}, {10, 0, 0}, true, 4},          // distance is in metres, not in direction lengths
      {{1, 1, 3}, {0, 0, 1}, true, 0},            // starts inside
      {{-5, 1, 3}, {-1, 0, 0}, false, 0},         // pointing away
      {{-5, 5, 3}, {1, 0, 0}, false, 0},          // parallel, above the box
      {{-2, -1, 3}, {1, 1, 0}, true, 1.4142135f},  // enters through the -x, -y edge
      {{-5, 3, 3}, {1, -0.1f, 0}, false, 0},      // passes over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.origin) + " dir " + ::testing::PrintToString(c.direction));
    // No case expects -1, so a hit that forgets to write the distance fails the check below.
    float distance = -1;
    EXPECT_EQ(box.intersectRay(c.origin, c.direction, distance), c.hit);
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, 1e-5f);
    }
  }
}

TEST_F(BoundsTest, TransformBoundsIsTheTightBoxAroundTheCorners) {
  // With a rotation and unequal scales the extreme corner differs from axis to axis, so
  // transforming just min and max would not give the right box.
  const Matrix4x4 m = Matrix4x4::trs({10, 0, 0}, Quaternion::euler(20, 45, 30), {1, 2, 0.5f});
  const Bounds t = transformBounds(m, box);
  // Starts as a single point at a real corner; starting from a box at the origin would wrongly
  // keep the origin inside.
  Bounds fromCorners{m.multiplyPoint3x4(box.min()), {}};
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose max or min on x, y and z: i = 5 gives max x, min y, max z.
    const Vector3 corner{i & 1 ? box.max().x : box.min().x, i & 2 ? box.max().y : box.min().y,
                         i & 4 ? box.max().z : box.min().z};
    fromCorners.encapsulate(m.multiplyPoint3x4(corner));
  }
  EXPECT_APPROX(t.center, fromCorners.center, 1e-5f);
  EXPECT_APPROX(t.extents, fromCorners.extents, 1e-5f);
}

TEST(RectTest, ContainsIsMinInclusiveMaxExclusive) {
  // The values are x, y, width and height, so the far edges are 10 + 30 = 40 and 20 + 40 = 60.
  const Rect r{10, 20, 30, 40};
  EXPECT_EQ(r.xMax(), 40);
  EXPECT_EQ(r.yMax(), 60);
  EXPECT_EQ(r.center(), Vector2(25, 40));
  EXPECT_EQ(r.size(), Vector2(30, 40));
  EXPECT_EQ(r.position(), Vector2(10, 20));
  EXPECT_EQ(Rect::minMaxRect(10, 20, 40, 60), r);
  struct Case {
    Vector2 p;
    bool inside;
  };
  const Case cases[] = {{{10, 20}, true},  {{39.99f, 59.99f}, true}, {{40, 30}, false},
                        {{20, 60}, false}, {{9.99f, 30}, false},     {{25, 40}, true}};
  for (const Case& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << ::testing::PrintToString(c.p);

  // The two share only the 5 x 5 corner from (35, 55) to (40, 60).
  EXPECT_TRUE(r.overlaps({35, 55, 10, 10}));
  EXPECT_FALSE(r.overlaps({40, 20, 10, 10}));  // shares the right edge only
  EXPECT_FALSE(r.overlaps({10, 60, 30, 5}));   // shares the top edge only
  EXPECT_TRUE(r.overlaps({0, 0, 100, 100}));   // contains r
}

TEST(ColorTest, From255LerpAndSaturate) {
  EXPECT_EQ(Color::from255(255, 0, 51), Color(1, 0, 0.2f, 1));
  // Being constexpr, this also stops the build if from255 can no longer run at compile time.
  constexpr Color transparentRed = Color::from255(255, 0, 0, 0);
  EXPECT_EQ(transparentRed.a, 0);
  EXPECT_EQ(Color::grey(), Color::gray());
  EXPECT_EQ(Color::clear().a, 0);
  EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 4), Color::white());
  EXPECT_EQ(Color::red() * Color::gray(), Color(0.5f, 0, 0, 1));
  EXPECT_EQ(Color::white() * 2.0f, Color(2, 2, 2, 2));
  // Alpha takes part as well: 1 + 1 - 1 stays 1.
  EXPECT_EQ((Color::red() + Color::green()) - Color::black(), Color(1, 1, 0, 1));
  EXPECT_EQ(Color(1.5f, -0.5f, 0.3f, 2).saturated(), Color(1, 0, 0.3f, 1));
  // 128 / 255 is about 0.502, not 0.5, hence the tolerance.
  EXPECT_TRUE(approxEqual(Color::from255(128, 128, 128), Color::gray(), 0.01f));
}

}  // namespace
}  // namespace engine
