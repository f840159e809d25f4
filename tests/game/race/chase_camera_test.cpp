// The chase camera's maths and its following of the yard's car.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/collision.h"
#include "engine/render/camera.h"
#include "game/race/camera_anchors.h"
#include "game/race/chase_camera.h"
#include "game/race/level_success_script.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

// At wobble phase 0 the view is 5 degrees wider than the base angle: 55 + 5 = 60 at rest and 70 +
// 5 = 75 at speed 150. Half a turn of phase, pi, swings it 5 degrees the other way, to 50.
TEST(ChaseCameraMaths, FieldOfViewAtRestAndAt150AndTheHitWobble) {
  EXPECT_FLOAT_EQ(ChaseCamera::chaseFieldOfView(55, 70, 0, 0), 60);
  EXPECT_FLOAT_EQ(ChaseCamera::chaseFieldOfView(55, 70, 150, 0), 75);
  EXPECT_NEAR(ChaseCamera::chaseFieldOfView(55, 70, 0, engine::Mathf::kPi), 50, 1e-4f);
  // Eased every frame, the view settles on its target.
  float fov = 40;
  // Each pass closes a fifth of the gap (0.02 * 10), so 35 degrees become 28, then 22.4, and after
  // 200 passes the rest is far below the tolerance.
  for (int i = 0; i < 200; ++i) fov = engine::Mathf::lerp(fov, ChaseCamera::chaseFieldOfView(55, 70, 150, 0), 0.02f * 10);
  EXPECT_NEAR(fov, 75, 1e-3f);
}

// The turn grows with the reverse speed: -5 gives half of it, 30 - 90 = -60, and -10 all of it, 30
// - 180 = -150. Faster reversing adds nothing, and driving forward leaves the heading alone.
TEST(ChaseCameraMaths, ReversingAt10UnitsPerSecondTurnsTheViewRound) {
  EXPECT_FLOAT_EQ(ChaseCamera::wantedHeading(30, 8), 30);
  EXPECT_FLOAT_EQ(ChaseCamera::wantedHeading(30, -5), -60);
  EXPECT_FLOAT_EQ(ChaseCamera::wantedHeading(30, -10), -150);
  EXPECT_FLOAT_EQ(ChaseCamera::wantedHeading(30, -25), -150);
}

// The roll has the opposite sign to the slide. Its values fit 15 * slide / 50, so a slide of 1
// gives 0.3 and 50 gives the full 15, where it is capped.
TEST(ChaseCameraMaths, NoRollBelow1UnitPerSecondOfSlideThenUpToMaximumTilt) {
  EXPECT_EQ(ChaseCamera::tiltFor(0.9f, 15), 0);
  EXPECT_EQ(ChaseCamera::tiltFor(-0.99f, 15), 0);
  EXPECT_FLOAT_EQ(ChaseCamera::tiltFor(-1, 15), 0.3f);
  EXPECT_FLOAT_EQ(ChaseCamera::tiltFor(-50, 15), 15);
  EXPECT_FLOAT_EQ(ChaseCamera::tiltFor(80, 15), -15);
}

TEST(ChaseCameraMaths, SmoothApproachKeepsItsPlaceOnBadInputAndFollowsAMovingTarget) {
  const Vector3 here{1, 2, 3};
  // On a zero vector, a NaN or infinite rate, or a zero time step, the first argument must come
  // back unchanged. Exact comparison also catches a NaN result, since NaN equals nothing.
  EXPECT_EQ(ChaseCamera::SmoothApproach(here, {}, {1, 1, 1}, {2, 2, 2}, 10, 0.02f), here);
  EXPECT_EQ(ChaseCamera::SmoothApproach(here, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, std::nanf(""), 0.02f), here);
  EXPECT_EQ(ChaseCamera::SmoothApproach(here, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, std::numeric_limits<float>::infinity(), 0.02f), here);
  EXPECT_EQ(ChaseCamera::SmoothApproach(here, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, 10, 0), here);
  // A target moving at a steady 10 units/s is followed at a steady lag.
  Vector3 cam{0, 0, -5}, target{0, 0, 1}, pastTarget = target;
  float lastGap = 0;
  for (int i = 0; i < 500; ++i) {
    // Saved before the target moves, because the approach needs both ends of this frame's
    // movement.
    pastTarget = target;
    target.z += 0.2f;
    cam = ChaseCamera::SmoothApproach(cam, cam, pastTarget, target, 20, 0.02f);
    lastGap = target.z - cam.z;
  }
  // The steady lag is the target's speed over the approach rate, 10 / 20 = 0.5 units; 500 frames
  // are enough for the starting gap to fade.
  EXPECT_NEAR(lastGap, 10.0f / 20, 0.05f);
}

class ChaseCameraTest : public ::testing::Test {
protected:
  // The controller type sits in a shared settings object, so it is set again for each test, before
  // the body builds its yard. The guard member outlives that yard, which is local to the test.
  ChaseCameraTest() { VehicleSettings::instance().controllerType = ControllerType::Custom; }
  AssetGuard guard;
};

TEST_F(ChaseCameraTest, FollowsTheCarAndHoldsItsPlaceLookingAtItOnceTheRaceIsLost) {
  Yard yard;
  auto* chase = engine::findObjectOfType<ChaseCamera>();
  ASSERT_TRUE(chase);
  yard.release();
  yard.car->gasInput = 1;
  yard.step(6);
  const Vector3 car = yard.car->transform()->position();
  const Vector3 cam = chase->transform()->position();
  EXPECT_LT(cam.z, car.z) << "behind";
  EXPECT_GT(cam.y, car.y + 1) << "above";
  // The margin of 4 leaves room for the camera's height and for its lag behind an accelerating
  // car.
  EXPECT_NEAR((car - cam).magnitude(), chase->distance, 4);
  EXPECT_NEAR(chase->cam->fieldOfView(), ChaseCamera::chaseFieldOfView(55, 70, chase->speed, 0), 3);

  LevelSuccessScript::game_failed = true;
  // This second lets the camera reach its holding place before the position is sampled.
  yard.step(1);
  const Vector3 held = chase->transform()->position();
  yard.step(1);
  EXPECT_EQ(chase->transform()->position(), held);
  // The aim point is one unit above the car's origin; a dot product over 0.99 means the view is
  // within about 8 degrees of it.
  const Vector3 toCar = (yard.car->transform()->position() + Vector3::up() - held).normalized();
  EXPECT_GT(Vector3::dot(chase->transform()->forward(), toCar), 0.99f);
}

TEST_F(ChaseCameraTest, AHardHitSetsTheWobbleWhichRunsDownInTwoSeconds) {
  Yard yard;
  auto* chase = engine::findObjectOfType<ChaseCamera>();
  yard.release();
  engine::Collision hit;
  // A head-on hit made by hand: the contact is at the nose, its normal points back along the car,
  // and the closing speed is 50.
  hit.relativeVelocity = yard.car->transform()->forward() * 50;
  engine::ContactPoint p;
  p.point = yard.car->transform()->transformPoint({0, 0.6f, 2.1f});
  p.normal = -yard.car->transform()->forward();
  hit.contacts.push_back(p);
  yard.car->handleCollision(hit);
  EXPECT_FLOAT_EQ(chase->index, 10);
  yard.step(1);
  EXPECT_GT(chase->index, 0);
  // The two steps add up to 2.1 s, just past the two seconds; the last one may carry the value
  // below zero, hence the loose comparison.
  yard.step(1.1f);
  EXPECT_LE(chase->index, 0);
}

TEST_F(ChaseCameraTest, ChangeCameraCyclesTheViewsAndSkipsMissingAnchors) {
  Yard yard;
  auto* chase = engine::findObjectOfType<ChaseCamera>();
  yard.release();
  chase->ChangeCamera();
  yard.step(0.1f);
  EXPECT_EQ(chase->cameraMode, CameraMode::FPS);
  EXPECT_FLOAT_EQ(chase->targetFieldOfView, 70);
  EXPECT_EQ(chase->transform()->parent(), chase->hoodCam->transform());
  chase->ChangeCamera();
  yard.step(0.1f);
  EXPECT_EQ(chase->cameraMode, CameraMode::WHEEL);
  chase->ChangeCamera();  // the yard has no trackside camera: on to the chase view
  yard.step(0.1f);
  EXPECT_EQ(chase->cameraSwitchCount, 0);
  // Leaving out the missing anchor takes one more step: the count has already wrapped to 0, and
  // the chase mode is checked after this one.
  yard.step(0.1f);
  EXPECT_EQ(chase->cameraMode, CameraMode::TPS);
  EXPECT_EQ(chase->transform()->parent(), nullptr);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(ChaseCameraTest, CameraConfigSizesTheChaseFromTheCarsLength) {
  Yard yard;
  auto* config = yard.car->gameObject()->addComponent<CameraConfig>();
  // The bounds are already filled when addComponent returns. A length of 4.5, for example, would
  // give a distance of 4.95 and a height of 1.575.
  const float length = config->combinedBounds.size().z;
  EXPECT_GT(length, 4.0f);
  EXPECT_LT(length, 5.0f);
  EXPECT_FLOAT_EQ(config->distance, length * 1.1f);
  EXPECT_FLOAT_EQ(config->height, length * 0.35f);
  // Until here the numbers are checked on the config; this call hands them to the chase camera.
  config->SetCameraSettings();
  auto* chase = engine::findObjectOfType<ChaseCamera>();
  EXPECT_FLOAT_EQ(chase->distance, config->distance);
  EXPECT_FLOAT_EQ(chase->height, config->height);
}

}  // namespace
}  // namespace game::testing
