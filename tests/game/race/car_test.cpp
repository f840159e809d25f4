// The car in the headless yard: start hold, reverse, torque cut, self-righting, trigger hooks,
// grip presets, dents, sparkles, sounds and the wheel models.
#include <gtest/gtest.h>

#include "engine/core/time.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/wheel_collider.h"
#include "engine/platform/log.h"
#include "engine/render/drawable.h"
#include "engine/render/particle_system.h"
#include "game/menus/buttons_script.h"
#include "game/menus/myvolume.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/world/car_model.h"
#include "game/race/vehicle/car_sounds.h"
#include "game/race/vehicle/car_wheel.h"
#include "game/race/vehicle/skidmarks_manager.h"
#include "game/race/vehicle/vehicle_rules.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

// The Custom controller leaves the car's inputs to the tests, which write gasInput, brakeInput and
// the others themselves. As a member, guard is built before the constructor's body changes the
// shared settings, and it lives until the test is over.
class CarTest : public ::testing::Test {
protected:
  CarTest() { VehicleSettings::instance().controllerType = ControllerType::Custom; }
  AssetGuard guard;
};

// Turns a count of frames into time. It holds only for loops that step the yard by 0.02 s.
float seconds(int frames) { return float(frames) * 0.02f; }

TEST_F(CarTest, StartHoldFreezesAt2Point1Or3SecondsAndReleasesEveryCarAt5) {
  struct Row {
    int track;
    float freezeAt;
  };
  for (const Row r : {Row{3, 2.1f}, Row{7, 3.0f}, Row{8, 3.0f}}) {
    Yard yard(r.track);
    // -1 stands for not seen yet. The release is looked for only after the freeze, because the
    // body is not kinematic before the freeze either and would count as released in the first
    // frame.
    int frozenFrame = -1, releasedFrame = -1;
    // 300 frames are 6 s, one second past the release. The control check stops before frame 250,
    // which is the 5 s mark itself.
    for (int f = 1; f <= 300; ++f) {
      yard.step(0.02f);
      if (frozenFrame < 0 && yard.body().isKinematic()) frozenFrame = f;
      if (frozenFrame > 0 && releasedFrame < 0 && !yard.body().isKinematic()) releasedFrame = f;
      if (f < 250) {
        EXPECT_FALSE(yard.car->canControl);
      }
    }
    // The leeway of 0.03 s is one and a half frames, as the change can only be seen at a frame's
    // end.
    EXPECT_NEAR(seconds(frozenFrame), r.freezeAt, 0.03f) << "track " << r.track;
    EXPECT_NEAR(seconds(releasedFrame), 5.0f, 0.03f) << "track " << r.track;
    EXPECT_TRUE(yard.car->canControl);
    EXPECT_TRUE(GameControllerScript::time_decrement);
    EXPECT_TRUE(LevelSuccessScript::start_varible);
  }
}

TEST_F(CarTest, HoldingTheBrakeAtStandstillEngagesReverseAfterTheShiftDelayAndSwapsThePedals) {
  struct Row {
    BehaviorType type;
    float delay;
  };
  const Row rows[] = {{BehaviorType::Simulator, 0.35f}, {BehaviorType::Racing, 0.35f},
                      {BehaviorType::SemiArcade, 0.35f}, {BehaviorType::Drift, 0.15f}, {BehaviorType::Fun, 0.1f}};
  for (const Row& r : rows) {
    // The behaviour is set before the yard is built, so the car starts up under it.
    VehicleSettings::instance().behaviorType = r.type;
    Yard yard;
    yard.release();
    yard.car->brakeInput = 1;
    int frames = 0;
    // The bound of 100 frames, 2 s, makes a car that never engages reverse fail on the delay check
    // instead of hanging.
    while (yard.car->direction != -1 && frames < 100) {
      yard.step(0.02f);
      ++frames;
    }
    EXPECT_NEAR(seconds(frames), r.delay, 0.045f) << "behaviour " << int(r.type);
    EXPECT_FLOAT_EQ(yard.car->effectiveGas(), 1) << "the brake pedal drives";
    yard.car->gasInput = 0.4f;
    EXPECT_FLOAT_EQ(yard.car->effectiveBrake(), 0.4f) << "the gas pedal brakes";
    // With the gas back at 0 only the brake pedal is held, and in reverse that is the one that
    // drives.
    yard.car->gasInput = 0;
    yard.step(2);
    // The velocity is turned into the car's own frame, where negative z is backwards, so the check
    // does not depend on the car's heading.
    EXPECT_LT(yard.car->transform()->inverseTransformDirection(yard.body().velocity()).z, -1.0f);
  }
}

TEST_F(CarTest, NoMotorTorqueAboveMaxspeedUntilTheCarHasCoastedBelowIt) {
  Yard yard;
  yard.release();
  yard.car->gasInput = 1;
  while (yard.kmh() < 90) yard.step(0.02f);
  // The limit is lowered under a car already doing 90, since a car held by its limit would not get
  // above it by its own drive.
  yard.car->maxspeed = 60;  // a real velocity above maxspeed
  yard.step(0.04f);
  for (const auto& w : yard.car->allWheelColliders) EXPECT_EQ(w->wheelCollider->motorTorque(), 0);
  int frames = 0;
  // The gas stays at 1 all the way down, so a torque of 0 comes from the cut and not from a
  // released pedal. The bound of 2000 frames is 40 s.
  while (yard.car->speed > 60 && frames < 2000) {
    yard.step(0.02f);
    ++frames;
    // The speed is read again after the step: in the frame that brings it down to 60 the torque
    // may already be back, and must not be held against the car.
    if (yard.car->speed > 60) {
      for (const auto& w : yard.car->allWheelColliders) ASSERT_EQ(w->wheelCollider->motorTorque(), 0);
    }
  }
  EXPECT_LT(frames, 2000) << "coasts down";
  bool drives = false;
  // The drive need not return in the very frame the speed drops, so any one of the next 300
  // frames, 6 s, will do.
  for (int f = 0; f < 300 && !drives; ++f) {
    yard.step(0.02f);
    drives = yard.car->RearLeftWheelCollider->wheelCollider->motorTorque() > 0;
  }
  EXPECT_TRUE(drives) << "drives again below maxspeed";

  // The nitro release's +70 cannot make the car coast: the next step reads the speed again.
  yard.car->speed += 70;
  // One step must bring the field back to the body's real speed. If the 70 stayed, the reading
  // would be far above the limit of 60 and the torque would be cut.
  yard.step(0.02f);
  EXPECT_NEAR(yard.car->speed, yard.kmh(), 0.5f);
  EXPECT_LT(yard.car->speed, 61);
}

TEST_F(CarTest, TheHandbrakeOpensTheClutch) {
  Yard yard;
  yard.release();
  yard.car->gasInput = 1;
  yard.step(2);
  // The gas is still held at 1 here, so it is the handbrake that opens the clutch.
  yard.car->handbrakeInput = 1;
  yard.step(0.04f);
  EXPECT_EQ(yard.car->clutchInput, 1);
}

TEST_F(CarTest, AnOverturnedCarStandsUpAfterThreeSeconds3UnitsHigher) {
  Yard yard;
  yard.release();
  // A roll of 180 degrees puts the car on its roof, and it is dropped from a height of 2. The
  // second that follows lets it land and come to rest.
  yard.car->transform()->setPositionAndRotation({0, 2, 0}, engine::Quaternion::euler(0, 0, 180));
  yard.step(1);
  ASSERT_LT(yard.car->speed, 5);
  // The car's own timer has already been running for part of the settling second. The frames
  // counted below are added to this value, for example 0.8 s before and 2.2 s after make the 3 s.
  const float alreadyOverturned = yard.car->resetTime;  // counted since it landed
  float lastY = yard.car->transform()->position().y;
  int jumpFrame = -1;
  for (int f = 1; f <= 200 && jumpFrame < 0; ++f) {
    yard.step(0.02f);
    const float y = yard.car->transform()->position().y;
    // The car is lifted by 3 in a single frame. A threshold of 2.5 catches that but not the small
    // movements of a car rocking on its roof.
    if (y > lastY + 2.5f) jumpFrame = f;
    lastY = y;
  }
  ASSERT_GT(jumpFrame, 0);
  EXPECT_NEAR(alreadyOverturned + seconds(jumpFrame), 3.0f, 0.05f);
  // An up component above 0.99 means the car stands within about 8 degrees of upright.
  EXPECT_GT(yard.car->transform()->up().y, 0.99f);
}

// Makes a trigger box large enough to overlap the car where it stands, so contact comes with the
// next steps and the car need not drive. The object's name decides which hook the car runs.
// Callers that keep the result in a Ref can see whether the car destroyed it.
engine::GameObject* triggerOnCar(Yard& yard, const char* name) {
  auto* go = engine::GameObject::create(name);
  go->transform()->setPosition(yard.car->transform()->position() + Vector3{0, 0.8f, 0});
  go->addComponent<engine::BoxCollider>(Vector3{3, 2, 5})->setIsTrigger(true);
  return go;
}

TEST_F(CarTest, TwoCheckpointsHalfASecondApartCountOnceAndBothDisappear) {
  Yard yard;
  // The count is kept by this component, so it has to exist before the first checkpoint is
  // touched.
  auto* outcome = engine::GameObject::create("LevelSuccess")->addComponent<LevelSuccessScript>();
  yard.release();
  engine::Ref<engine::GameObject> a = triggerOnCar(yard, "checkPoints");
  yard.step(0.5f);
  // The second checkpoint comes half a second after the first, inside the second in which no
  // further one counts. It must vanish all the same.
  engine::Ref<engine::GameObject> b = triggerOnCar(yard, "checkPoints");
  yard.step(0.2f);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(outcome->totalGetCheckPoints, 1);
  // By now 0.7 s have passed since the first checkpoint appeared. One more second puts the third
  // well beyond the pause.
  yard.step(1);
  triggerOnCar(yard, "checkPoints");
  yard.step(0.2f);
  EXPECT_EQ(outcome->totalGetCheckPoints, 2) << "re-armed a second after the count";
}

TEST_F(CarTest, OnlyThePlayersCarCollectsANitroPickUp) {
  Yard yard;
  yard.release();
  yard.car->gameObject()->setTag("Untagged");  // an opponent
  engine::Ref<engine::GameObject> left = triggerOnCar(yard, "nitropickup");
  yard.step(0.2f);
  EXPECT_TRUE(left);
  EXPECT_FALSE(GameControllerScript::nitropickup);
  // The pick-up the opponent left behind is taken away first, so the flag checked at the end can
  // come only from the second one.
  engine::destroy(left.get());
  yard.car->gameObject()->setTag("Player");
  engine::Ref<engine::GameObject> taken = triggerOnCar(yard, "nitropickup");
  yard.step(0.2f);
  EXPECT_FALSE(taken);
  EXPECT_TRUE(GameControllerScript::nitropickup);
}

TEST_F(CarTest, WheelsTakeTheFrictionPresetOfTheBehaviourType) {
  struct Row {
    BehaviorType type;
    float sidewaysAsymptoteSlip, forceApp;
  };
  // The car sets a force application distance of 0.2, clamped into each type's range.
  const Row rows[] = {{BehaviorType::Simulator, 0.5f, 0.2f}, {BehaviorType::Racing, 0.25f, 0.25f},
                      {BehaviorType::SemiArcade, 1, 0.35f},   {BehaviorType::Drift, 0.5f, 0.2f},
                      {BehaviorType::Fun, 2, 0.75f}};
  for (const Row& r : rows) {
    VehicleSettings::instance().behaviorType = r.type;
    Yard yard;
    yard.step(0.1f);
    for (const auto& w : yard.car->allWheelColliders) {
      EXPECT_FLOAT_EQ(w->wheelCollider->sidewaysFriction().asymptoteSlip, r.sidewaysAsymptoteSlip) << int(r.type);
      EXPECT_FLOAT_EQ(w->wheelCollider->forceAppPointDistance(), r.forceApp) << int(r.type);
    }
  }
}

TEST_F(CarTest, EmptyNewAssetsPlayNothingDrawNoMarksAndKeepThePresetEachLoggedOnce) {
  // Messages that are logged once are remembered across tests. Without this reset an earlier test
  // could have used them up, and the counts of 1 below would fail.
  engine::resetLogOnce();
  engine::LogCapture log;
  VehicleSettings::instance() = VehicleSettings::newAsset();
  // Replacing the whole settings object also replaced the controller type set by the fixture, so
  // it has to be set again before the yard is built.
  VehicleSettings::instance().controllerType = ControllerType::Custom;
  GroundMaterials::instance() = GroundMaterials::newAsset();
  Yard yard;
  yard.release();
  yard.car->gasInput = 1;
  yard.step(6);  // gear changes
  auto* marks = engine::findObjectOfType<SkidmarksManager>();
  ASSERT_TRUE(marks);
  // Without a renderer the manager has nothing to draw marks with, although the object itself
  // exists.
  EXPECT_FALSE(marks->getComponent<engine::MeshRenderer>());
  EXPECT_EQ(log.count("no gear-change clips"), 1u);
  EXPECT_EQ(log.count("no skid-mark template"), 1u);
  EXPECT_EQ(log.count("no entries"), 1u);
  EXPECT_GT(yard.kmh(), 40) << "drives on its start grip";
  // With no ground entries to choose from, the wheel keeps the stiffness of 1 it started with.
  EXPECT_FLOAT_EQ(yard.car->RearLeftWheelCollider->wheelCollider->forwardFriction().stiffness, 1);
}

TEST_F(CarTest, TerrainIndicesPastTheTextureListAreNoMatch) {
  // Two textures make 0 and 1 the valid indices. Of the four entries only the first can match; 2,
  // 7 and -3 must be passed over without reading outside the texture list.
  GroundMaterials::instance().terrainSplatMapIndex = {1, 2, 7, -3};  // the yard's terrain has 2 textures
  Yard yard;
  // The car is moved before it is released, so all its driving takes place on the terrain.
  yard.car->transform()->setPosition({100, 1, 300});  // on the terrain
  yard.release();
  yard.car->gasInput = 1;
  yard.step(2);
  EXPECT_GT(yard.kmh(), 10);
  const auto curve = yard.car->RearLeftWheelCollider->wheelCollider->forwardFriction();
  // Either of two ground entries is accepted, as both are grips taken from the list.
  EXPECT_TRUE(curve.stiffness == GroundMaterials::instance().frictions[1].forwardStiffness ||
              curve.stiffness == GroundMaterials::instance().frictions[2].forwardStiffness);
}

// Builds a collision by hand, so the damage code can be called with exact numbers and no real
// crash. The single contact sits at the nose, 2.1 ahead of the car's origin, and its normal points
// back at the car: forward speed meets it squarely, while the lateral part runs along the surface.
engine::Collision headOn(CarController& car, float speed, Vector3 lateral = {}) {
  engine::Collision c;
  c.relativeVelocity = car.transform()->forward() * speed + lateral;
  engine::ContactPoint p;
  p.point = car.transform()->transformPoint({0.2f, 0.6f, 2.1f});
  p.normal = -car.transform()->forward();
  c.contacts.push_back(p);
  return c;
}

// Compares the first deformable mesh with the stored original, vertex by vertex, so both must keep
// the same order and length.
float largestDent(CarController& car, float* smallest = nullptr) {
  auto& mf = car.deformableMeshFilters[0];
  const auto& now = mf->mesh()->vertices();
  const auto& was = car.originalMeshData[0];
  float most = 0, least = 1e9f;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const float d = (now[i] - was[i]).magnitude();
    most = std::max(most, d);
    least = std::min(least, d);
  }
  if (smallest) *smallest = least;
  return most;
}

TEST_F(CarTest, TwentyHeadOnHitsDentAtLeast04AndNeverBeyondMaximumDamageWhileAGlancingHitDentsNothing) {
  Yard yard;
  yard.step(0.1f);
  CarController& car = *yard.car;
  // 0.3 forward against 20 sideways makes c about 0.015, so a fast hit still leaves the mesh
  // untouched.
  car.handleCollision(headOn(car, 0.3f, car.transform()->right() * 20));  // along the surface: c = 0
  EXPECT_EQ(largestDent(car), 0);
  EXPECT_TRUE(car.sleep);
  // The hits all land on the same point, so their dents add up there until maximumDamage stops
  // them.
  for (int i = 0; i < 20; ++i) car.handleCollision(headOn(car, 15));
  const float dent = largestDent(car);
  std::printf("[ figures ] dent after 20 hits: %.3f\n", dent);
  EXPECT_GE(dent, 0.4f);
  EXPECT_LE(dent, car.maximumDamage + 1e-4f);
  // The flag is cleared by a hit that dents and set again when the repair is finished, as the end
  // of this test checks.
  EXPECT_FALSE(car.sleep);
  // Dents go into the body.
  const auto& now = car.deformableMeshFilters[0]->mesh()->vertices();
  // The contact is at z = 2.1. Dents pushed outward would carry a vertex past it, so the foremost
  // one is compared with that depth.
  float frontMost = -1e9f;
  for (const Vector3& v : now) frontMost = std::max(frontMost, v.z);
  EXPECT_LE(frontMost, 2.1f + 0.01f);

  // The request is made once and the car clears the flag itself when the mesh is back. The
  // distance shrinks by 2 x 0.02 a step, a factor of 0.96, so five seconds are ample.
  car.repairNow = true;
  yard.step(5);
  EXPECT_LT(largestDent(car), car.minimumVertDistanceForDamagedMesh);
  EXPECT_FALSE(car.repairNow);
  EXPECT_TRUE(car.sleep);
}

TEST_F(CarTest, TheFirstHitStartsAllFiveSparklesAndAHitWhileTheFirstPlaysStartsNone) {
  Yard yard;
  yard.step(0.1f);
  CarController& car = *yard.car;
  // The loops below would pass on an empty list, so the number of sparkles is fixed first.
  ASSERT_EQ(car.contactSparkeList.size(), 5u);
  const auto first = headOn(car, 12);
  car.handleCollision(first);
  for (auto& s : car.contactSparkeList) {
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT((s->transform()->position() - first.contacts[0].point).magnitude(), 1e-4f);
  }
  auto second = headOn(car, 12);
  // The second contact is shifted by 1, so a sparkle that started again would be seen in a
  // different place.
  second.contacts[0].point += Vector3{0, 0, -1};
  car.handleCollision(second);
  for (auto& s : car.contactSparkeList)
    EXPECT_LT((s->transform()->position() - first.contacts[0].point).magnitude(), 1e-4f) << "none moved";
}

TEST_F(CarTest, EngineLayersFollowSoundVolAndSoundstarIsHalfAtHalfMaxspeed) {
  Yard yard;
  // Half volume is chosen on purpose: the on layer must still reach 1, which shows that the
  // setting does not scale the engine layers.
  saved::soundVol().set(0.5f);
  yard.release();
  yard.car->gasInput = 1;
  bool fullOn = false;
  for (int f = 0; f < 100; ++f) {
    yard.step(0.02f);
    fullOn = fullOn || yard.car->engineSoundOn->volume() == 1;
  }
  EXPECT_TRUE(fullOn) << "the on layer plays at 1 at full throttle";
  EXPECT_NEAR(yard.car->engineSoundOn->pitch(),
              rules::engineSoundPitchTarget(yard.car->engineRPM, 0.75f, 1.75f), 0.05f);
  while (yard.kmh() < 110) yard.step(0.02f);
  EXPECT_NEAR(myvolume::soundstar, yard.car->speed / yard.car->maxspeed, 1e-5f);
  // With the speed just past 110, half is reached only if maxspeed is about 220. The leeway of
  // 0.01 then stands for some 2 km/h.
  EXPECT_NEAR(myvolume::soundstar, 0.5f, 0.01f);
  saved::soundVol().set(0.0f);
  // The volumes follow the setting when the car next runs, so a few frames have to pass before
  // they are read.
  yard.step(0.1f);
  for (auto* s : {yard.car->engineSoundOn.get(), yard.car->engineSoundOff.get(), yard.car->engineSoundIdle.get(),
                  yard.car->windSound.get()})
    EXPECT_EQ(s->volume(), 0);
  EXPECT_EQ(myvolume::soundstar, 0);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(CarTest, AWheelWithoutAModelLogsOnceAndStops) {
  engine::LogCapture log;
  Yard yard;
  CarWheel* wheel = yard.car->FrontLeftWheelCollider.get();
  // The model is taken away before the first step, so the wheel meets the gap when it starts. Over
  // the 25 frames that follow, a wheel that stayed enabled could repeat the message, and the count
  // of 1 would show it.
  wheel->wheelModel = nullptr;
  yard.step(0.5f);
  EXPECT_FALSE(wheel->enabled());
  EXPECT_EQ(log.count("Wheel FL wheel of the Car is missing wheel model. This wheel is disabled"), 1u);
}

TEST_F(CarTest, DriftTurnsAFrontDrivenCarIntoARearDrivenOne) {
  engine::LogCapture log;
  VehicleSettings::instance().behaviorType = BehaviorType::Drift;
  Yard yard;
  CarController* car = yard.car;
  car->_wheelTypeChoise = WheelType::FWD;  // before the wheels start
  yard.step(0.1f);
  EXPECT_EQ(car->_wheelTypeChoise, WheelType::RWD);
  // The message names the drive the car had before the change, and the match includes the doubled
  // single quotes.
  EXPECT_TRUE(log.contains("Current behavior mode is ''Drift'', but your vehicle named Car was FWD."));
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// This test stands outside the fixture because it needs the Keyboard controller in place of
// Custom. It therefore holds a guard of its own, built before the setting is changed. The inputs
// are never written here, only read back after the keys have worked on them.
TEST(CarKeyboard, ArrowsDriveAndSpacePullsTheHandbrakeThroughTheScriptedKeyboard) {
  AssetGuard guard;
  VehicleSettings::instance().controllerType = ControllerType::Keyboard;  // the game ships Mobile
  Yard yard;
  yard.release();
  yard.input().keyDown("Up");
  yard.step(3);
  EXPECT_FLOAT_EQ(yard.car->gasInput, 1);
  EXPECT_GT(yard.kmh(), 30);
  yard.input().keyDown("Left");
  yard.input().keyDown("Space");
  yard.step(0.5f);
  // Steering is checked with a margin, unlike the pedals and the handbrake, which must reach their
  // full value.
  EXPECT_LT(yard.car->steerInput, -0.9f);
  EXPECT_EQ(yard.car->handbrakeInput, 1);
  // The earlier keys are let go before S goes down; with Up still held the gas could not be back
  // at 0.
  yard.input().keyUp("Up");
  yard.input().keyUp("Left");
  yard.input().keyUp("Space");
  yard.input().keyDown("S");
  yard.step(0.5f);
  EXPECT_FLOAT_EQ(yard.car->brakeInput, 1);
  EXPECT_EQ(yard.car->gasInput, 0);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(CarTest, ThePlayersCarRecordsItsLatestSpeedAtOrAbove100OnTheRaceController) {
  Yard yard;
  ButtonsScript::Levels = 9;  // a race controller on no track: the car stays where the yard put it
  auto* controller = engine::GameObject::create("GameController")->addComponent<GameControllerScript>();
  // The shared instance is set by hand, so the car's record goes to the controller that this test
  // reads.
  GameControllerScript::instance = controller;
  engine::Time::setTimeScale(1);  // as the race outcome's start does after the setup held the time
  yard.release();
  yard.car->gasInput = 1;
  while (yard.kmh() < 95) yard.step(0.02f);
  // At 95 the car has not reached 100 yet, so nothing may have been recorded.
  EXPECT_EQ(controller->topspeed, 0);
  while (yard.kmh() < 130) yard.step(0.02f);
  yard.car->gasInput = 0;
  yard.car->brakeInput = 1;
  while (yard.kmh() > 60) yard.step(0.02f);
  // Between 130 and 60 the record follows each reading down to the last one not below 100. Braking
  // takes off less than 10 in a frame, so that reading lies between 100 and 110.
  EXPECT_GE(controller->topspeed, 100);
  EXPECT_LT(controller->topspeed, 110) << "the last reading at or above 100 on the way down, not the 130";
  EXPECT_FLOAT_EQ(yard.car->effectiveBoost(), 1) << "no gauge, no boost";
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// A thin box, top 0.1 above the runway, under one of the car's wheels.
engine::GameObject* blockUnder(CarWheel& wheel, const char* name, bool trigger, int layer) {
  auto* go = engine::GameObject::create(name);
  go->setLayer(layer);
  // The position is taken once, so the block is under the wheel only while the car stands still.
  const Vector3 at = wheel.transform()->position();
  go->transform()->setPosition({at.x, 0.05f, at.z});
  go->addComponent<engine::BoxCollider>(Vector3{0.6f, 0.1f, 0.6f})->setIsTrigger(trigger);
  return go;
}

TEST_F(CarTest, EachWheelModelSitsWhereItsOwnRayMeetsGroundThroughTriggersAndCarsAndKeepsUpAtSpeed) {
  Yard yard;
  // 2.5 s lies after the freeze at 2.1 s and before the release at 5 s. The body is kinematic, so
  // the blocks put under the wheels cannot lift it.
  yard.step(2.5f);  // standing, frozen by the start hold
  CarController& car = *yard.car;
  car.steerInput = 0.5f;  // not at rest, so the models are placed
  struct Row {
    CarWheel* wheel;
    engine::Transform* model;
    const char* under;
    float groundY;
  };
  // Only the solid block off the cars' layer counts as ground and raises its wheel by 0.1. The
  // trigger and the block on the cars' layer must give the same height as bare ground.
  const Row rows[] = {
      {car.FrontLeftWheelCollider.get(), car.FrontLeftWheelTransform.get(), "trigger", 0},
      {car.FrontRightWheelCollider.get(), car.FrontRightWheelTransform.get(), "a block on the cars' layer", 0},
      {car.RearLeftWheelCollider.get(), car.RearLeftWheelTransform.get(), "a solid block", 0.1f},
      {car.RearRightWheelCollider.get(), car.RearRightWheelTransform.get(), "nothing", 0},
  };
  blockUnder(*rows[0].wheel, "Trigger", true, 0);
  blockUnder(*rows[1].wheel, "Other Car", false, kVehicleLayer);
  blockUnder(*rows[2].wheel, "Kerb", false, 0);
  yard.step(0.04f);
  // One wheel's radius serves for all four rows.
  const float radius = rows[0].wheel->wheelCollider->radius();
  for (const Row& r : rows) EXPECT_NEAR(r.model->position().y, r.groundY + radius, 0.01f) << "over " << r.under;

  // At speed the model is where the wheel is now, not where the step began (0.6 m behind at 110 km/h).
  car.steerInput = 0;
  yard.release();
  car.gasInput = 1;
  while (yard.kmh() < 110) yard.step(0.02f);
  for (const Row& r : rows) {
    const engine::WheelCollider& wc = *r.wheel->wheelCollider;
    // Wheel centre and model are both taken into the car's frame, so the car's own travel drops
    // out. Only z is compared, since the height depends on how far the suspension is pressed in.
    const Vector3 centre = car.transform()->inverseTransformPoint(r.wheel->transform()->transformPoint(wc.center()));
    const Vector3 model = car.transform()->inverseTransformPoint(r.model->position());
    EXPECT_NEAR(model.z, centre.z, 0.02f) << r.wheel->gameObject()->name();
  }
}

// The model's pose is worked out in the car's frame when it hangs beside its wheel, in the world
// otherwise: either way where the world's own ray down from the wheel's centre puts it.
TEST_F(CarTest, AWheelModelTakesThePoseItsRayGivesWhereverItHangs) {
  Yard yard;
  CarController& car = *yard.car;
  yard.release();
  car.gasInput = 1;
  car.steerInput = 0.4f;
  yard.step(1);
  car.FrontLeftWheelCollider->camber = 4;              // a wheel turned in its car's frame
  car.RearLeftWheelTransform->setParent(nullptr);  // in the world: placed there
  yard.step(0.1f);
  const std::pair<CarWheel*, engine::Transform*> wheels[] = {{car.FrontLeftWheelCollider.get(), car.FrontLeftWheelTransform.get()},
                                                             {car.RearLeftWheelCollider.get(), car.RearLeftWheelTransform.get()}};
  for (const auto& [wheel, model] : wheels) {
    const engine::WheelCollider& wc = *wheel->wheelCollider;
    const engine::Transform& t = *wheel->transform();
    // The direction is the wheel's own up axis, not the world's, so the ray leans with the camber
    // set above.
    const Vector3 centre = t.transformPoint(wc.center()), up = t.up();
    engine::RaycastHit hit;
    // The ray reaches as far as the suspension plus the radius and passes over triggers and the
    // vehicle layer.
    ASSERT_TRUE(engine::Physics::raycast(centre, -up, hit, wc.suspensionDistance() + wc.radius(), ~VehicleSettings::instance().vehicleLayer,
                                         engine::QueryTriggers::Ignore));
    // The rolling angle turns about the wheel's x axis and the steering angle about its y axis,
    // both on top of the wheel's own rotation.
    const engine::Quaternion rotation =
        t.rotation() * engine::Quaternion::euler(wheel->wheelRotation, wc.steerAngle(), 0);
    // The centre of the model lies one radius above the ground point, measured along the same
    // leaning axis.
    EXPECT_TRUE(engine::approxEqual(model->position(), hit.point + up * wc.radius(), 1e-4f)) << model->gameObject()->name();
    EXPECT_LT(engine::Quaternion::angle(model->rotation(), rotation), 0.01f) << model->gameObject()->name();
  }
}

TEST_F(CarTest, TheEngineStartsWithAStartSoundOfItsOwnAtTheSoundVolVolume) {
  Yard yard;
  saved::soundVol().set(0.5f);
  // A single frame is enough to begin the start, and it is short enough that the sound is still
  // playing when it is looked up.
  yard.step(0.02f);  // the engine starts with the car
  ASSERT_TRUE(yard.car->engineStarting);
  engine::Transform* start = yard.car->audioSourcesRoot()->find("Engine Start AudioSource");
  ASSERT_TRUE(start);
  auto* source = start->gameObject()->getComponent<engine::AudioSource>();
  EXPECT_EQ(source->clip()->name(), "engine_start");
  EXPECT_FLOAT_EQ(source->volume(), 0.5f);
  EXPECT_TRUE(source->isPlaying());
  yard.step(1.5f);
  EXPECT_TRUE(yard.car->engineRunning);
  EXPECT_FALSE(yard.car->audioSourcesRoot()->find("Engine Start AudioSource")) << "gone once played";
}

TEST_F(CarTest, TheEngineSoundStepRunsOncePerDrivenWheel) {
  // At 0.02 s a single run would cover the whole way, and two or four runs would look alike. At
  // 0.005 s each run leaves three quarters of the gap, so the number of runs can be told from the
  // pitch.
  VehicleSettings::instance().fixedTimeStep = 0.005f;  // a quarter of the way to the pitch target per run
  for (const auto& [type, wheels] : {std::pair{WheelType::RWD, 2}, std::pair{WheelType::AWD, 4}}) {
    Yard yard;
    saved::soundVol().set(1);
    CarController& car = *yard.car;
    // The drive is chosen before the first step, so the car starts with the matching driven
    // wheels.
    car._wheelTypeChoise = type;
    yard.release();
    car.KillOrStartEngine();  // off: the layers wind down
    std::array<rules::EngineLayer, 3> layers;
    engine::AudioSource* sources[] = {car.engineSoundOn.get(), car.engineSoundOff.get(), car.engineSoundIdle.get()};
    // The layers are copied before the frame. The plain rule is then run on the copy once per
    // driven wheel and must end at the pitches the car's own sources reached.
    for (std::size_t i = 0; i < 3; ++i) layers[i] = {true, sources[i]->volume(), sources[i]->pitch()};
    yard.engine.frame(0.005);  // one physics step
    // The inputs are those of a stopped engine without gas. The rpm is read after the frame,
    // because the step being replayed was part of it.
    const rules::EngineSoundInputs in{false, 0, car.engineRPM, car.maxEngineRPM, 0.75f, 1.75f, 1};
    for (int i = 0; i < wheels; ++i) rules::engineSoundStep(layers, in, 0.005f);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(sources[i]->pitch(), layers[i].pitch, 1e-5f) << wheels << " wheels";
  }
}

}  // namespace
}  // namespace game::testing
