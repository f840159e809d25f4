/*
 * Checks how world pose, local pose and hierarchy act on each other. The fixture makes two
 * separate root objects: a parent that is moved, turned and scaled by 2, and a child with a pose
 * of its own, joined only by the tests that need it. Poses pass through rotation and scale and
 * back, so results are compared within small tolerances.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"

using namespace engine;

namespace {

// eps is an absolute limit for each component, not for the distance between the points.
void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct TransformTest : ::testing::Test {
  Engine engine;
  GameObject* parent = GameObject::create("parent");
  GameObject* child = GameObject::create("child");
  TransformTest() {
    parent->transform()->setPosition({1, 2, 3});
    parent->transform()->setRotation(Quaternion::euler(10, 70, 20));
    parent->transform()->setLocalScale({2, 2, 2});
    child->transform()->setPosition({5, -1, 4});
    child->transform()->setRotation(Quaternion::euler(0, 30, 0));
  }
};

}  // namespace

TEST_F(TransformTest, SetParentKeepsOrKeepsNotTheWorldPose) {
  child->transform()->setParent(parent->transform(), true);
  expectNear(child->transform()->position(), {5, -1, 4});
  EXPECT_TRUE(approxEqual(child->transform()->rotation(), Quaternion::euler(0, 30, 0), 1e-4f));
  // To keep world scale 1 below a parent scaled by 2, the child's local scale has to become 0.5.
  expectNear(child->transform()->lossyScale(), {1, 1, 1});

  Vector3 local = child->transform()->localPosition();
  // With false the local values stay and the world pose changes: without a parent, the old local
  // position is now the world position.
  child->transform()->setParent(nullptr, false);
  expectNear(child->transform()->position(), local);
}

TEST_F(TransformTest, DetachChildrenKeepsWorldPoses) {
  GameObject* second = GameObject::create("second", parent->transform());
  second->transform()->setLocalPosition({0, 0, 1});
  child->transform()->setParent(parent->transform());
  Vector3 secondWorld = second->transform()->position();
  parent->transform()->detachChildren();
  EXPECT_EQ(parent->transform()->childCount(), 0);
  EXPECT_EQ(second->transform()->parent(), nullptr);
  expectNear(second->transform()->position(), secondWorld);
  expectNear(child->transform()->position(), {5, -1, 4});
  // The roots are parent, child and second, as detached children move up to the scene itself.
  EXPECT_EQ(engine.scenes().activeScene()->rootObjects().size(), 3u);
}

TEST_F(TransformTest, PointAndDirectionTransformsRoundTrip) {
  Transform* t = parent->transform();
  Vector3 p{0.3f, -2, 7};
  expectNear(t->inverseTransformPoint(t->transformPoint(p)), p);
  expectNear(t->inverseTransformDirection(t->transformDirection(p)), p);
  expectNear(t->inverseTransformVector(t->transformVector(p)), p);
  // A direction is only rotated and keeps its length, while a vector is also scaled, here to twice
  // the length. That length is about 14.6, so its tolerance is wider.
  EXPECT_NEAR(t->transformDirection(p).magnitude(), p.magnitude(), 1e-4f);
  EXPECT_NEAR(t->transformVector(p).magnitude(), 2 * p.magnitude(), 1e-3f);
}

TEST_F(TransformTest, ChildrenByIndexNameAndPath) {
  GameObject* a = GameObject::create("a", parent->transform());
  GameObject* b = GameObject::create("b", a->transform());
  // A second "b" sits directly under the parent, so find("a/b") has to follow the path and not
  // just match the last name.
  GameObject::create("b", parent->transform());
  EXPECT_EQ(parent->transform()->getChild(0), a->transform());
  EXPECT_EQ(parent->transform()->find("a/b"), b->transform());
  EXPECT_EQ(parent->transform()->find("a"), a->transform());
  EXPECT_EQ(parent->transform()->find("missing"), nullptr);
  EXPECT_EQ(b->transform()->root(), parent->transform());
}

TEST_F(TransformTest, EulerAnglesReadBackInRangeWorldAndLocal) {
  child->transform()->setParent(parent->transform());
  // Angles read back within one turn: -30 becomes 330 and 400 becomes 40.
  child->transform()->setLocalEulerAngles({-30, 400, 0});
  Vector3 e = child->transform()->localEulerAngles();
  EXPECT_NEAR(e.x, 330, 1e-2f);
  EXPECT_NEAR(e.y, 40, 1e-2f);
  // This sets the world rotation, so forward turns from +z to +x however the parent is rotated.
  child->transform()->setEulerAngles({0, 90, 0});
  expectNear(child->transform()->forward(), {1, 0, 0});
}

TEST_F(TransformTest, LookAtAndRotate) {
  // The position comes first, because lookAt takes a point and the direction depends on where the
  // object stands: from the origin, (0, 0, -5) gives forward (0, 0, -1).
  child->transform()->setPosition({0, 0, 0});
  child->transform()->lookAt(Vector3{0, 0, -5});
  expectNear(child->transform()->forward(), {0, 0, -1});
  child->transform()->setRotation(Quaternion::identity());
  child->transform()->rotate({0, 90, 0});
  expectNear(child->transform()->forward(), {1, 0, 0});
}

TEST_F(TransformTest, ParentUnderInactiveDeactivatesSubtree) {
  parent->setActive(false);
  // The child was never switched off itself; it is inactive only through its parent, so leaving
  // the parent makes it active again.
  child->transform()->setParent(parent->transform());
  EXPECT_FALSE(child->activeInHierarchy());
  child->transform()->setParent(nullptr);
  EXPECT_TRUE(child->activeInHierarchy());
}
