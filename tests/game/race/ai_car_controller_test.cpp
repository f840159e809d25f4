// The computer driver on a flat asphalt course with its navigation mesh: its rules, the route it
// takes and publishes, the rays, the stuck check, the end flag, its faults and its names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/script_runner.h"
#include "engine/core/queries.h"
#include "engine/nav/nav_mark.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/platform/log.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/ai_route.h"
#include "game/race/vehicle/car_wheel.h"
#include "game/world/car_model.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// Rules ------------------------------------------------------------------------------------

TEST(AiDriverRules, ProgressNumberComesFromTheBareNameOrAfterTheNineCharacterPrefix) {
  using F = rules::WaypointNameFault;
  // The length of the name decides where the number is looked for. Up to three characters are read
  // whole, so "123" is 123 and "ab" is not a number. Names of four to nine have no place for one,
  // which is why "Waypoint9", exactly nine long, fails. Longer names are read from the tenth
  // character on, whatever the first nine say: "Checkpnt 5" gives 5.
  struct Case {
    const char* name;
    int value;
    F fault;
  };
  const Case cases[] = {
      {"12", 12, F::None},          {"7", 7, F::None},
      {"123", 123, F::None},        {"Waypoint 12", 12, F::None},
      {"Waypoint 0", 0, F::None},   {"Waypoint 140", 140, F::None},
      {"Checkpnt 5", 5, F::None},   {"WP12", 0, F::NoNumberPlace},
      {"Waypoint", 0, F::NoNumberPlace}, {"Waypoint9", 0, F::NoNumberPlace},
      {"Waypoint x", 0, F::NotANumber},  {"Waypoint 1a", 0, F::NotANumber},
      {"ab", 0, F::NotANumber},          {"", 0, F::NotANumber},
  };
  for (const Case& c : cases) {
    const rules::WaypointNumber n = rules::waypointNumber(c.name);
    EXPECT_EQ(n.fault, c.fault) << '"' << c.name << '"';
    // For a faulty name the table's 0 is only a filler, so the value is compared for good names
    // alone.
    if (c.fault == F::None) {
      EXPECT_EQ(n.value, c.value) << '"' << c.name << '"';
    }
  }
}

TEST(AiDriverRules, GasAndBrakeOutsideAndInsideBrakeZones) {
  // Outside a zone a moving car loses a fifth of its steering from the gas and, from 25 km/h,
  // brakes by a quarter of it: steering 0.8 gives gas 1 - 0.16 = 0.84 and brake 0.2. Inside a zone
  // the ratio of speed to zone speed decides: 30 of 60 leaves half the gas, and 120 of 60 gives no
  // gas and full brake. A zone speed of 0 or less cannot be divided by, so it means a full stop
  // and raises the fault flag.
  struct Case {
    const char* what;
    float speed, steer, ray, route;
    bool changingGear, inZone;
    float zoneSpeed;
    float gas, brake;
    bool fault;
  };
  const Case cases[] = {
      {"from rest", 0, 0.5f, 0, 0.5f, false, false, 0, 1, 0, false},
      {"below 25 no brake for steering", 20, 1, 0, 1, false, false, 0, 0.8f, 0, false},
      {"from 25 the brake follows the steering", 60, -0.8f, 0, -0.8f, false, false, 0, 0.84f, 0.2f, false},
      {"swerving keeps the gas up", 60, 0, 0.5f, 0, false, false, 0, 1, 0, false},
      {"the gas never drops under a half", 60, 1, 0, 1, false, false, 0, 0.8f, 0.25f, false},
      {"no gas while the gear changes", 60, 0, 0, 0, true, false, 0, 0, 0, false},
      {"in a zone below its speed", 30, 0, 0, 0, false, true, 60, 0.5f, 0, false},
      {"in a zone at twice its speed", 120, 0, 0, 0, false, true, 60, 0, 1, false},
      {"a zone of 0 stops the car", 0, 0, 0, 0, false, true, 0, 0, 1, true},
      {"a zone below 0 too", 40, 0, 0, 0, false, true, -5, 0, 1, true},
  };
  for (const Case& c : cases) {
    const rules::Pedals p = rules::pedals(c.speed, c.steer, c.ray, c.route, c.changingGear, c.inZone, c.zoneSpeed);
    EXPECT_NEAR(p.gas, c.gas, 1e-5f) << c.what;
    EXPECT_NEAR(p.brake, c.brake, 1e-5f) << c.what;
    EXPECT_EQ(p.zoneFault, c.fault) << c.what;
  }
  EXPECT_FLOAT_EQ(rules::limitedGas(1, 150, 200), 1) << "full gas up to 90 % of the limit";
  // The gas falls in a straight line from full at 180 to none at 200, so 190 lies halfway. Above
  // the limit it stays at 0.
  EXPECT_FLOAT_EQ(rules::limitedGas(1, 190, 200), 0.5f);
  EXPECT_FLOAT_EQ(rules::limitedGas(0.8f, 220, 200), 0);
}

TEST(AiDriverRules, SteeringMirrorsWhenReversingAndTheRaysAloneSteerWhenTheyOverride) {
  // The route's pull and the rays' pull are added, 0.3 + 0.2, and the sum is held within -1 to 1,
  // as 0.9 + 0.6 shows below. With the override flag set, the route's share is dropped.
  EXPECT_FLOAT_EQ(rules::steer(1, false, 0.3f, 0.2f), 0.5f);
  EXPECT_FLOAT_EQ(rules::steer(1, true, 0.3f, 0.6f), 0.6f);
  EXPECT_FLOAT_EQ(rules::steer(-1, false, 0.3f, 0.2f), -0.5f);
  EXPECT_FLOAT_EQ(rules::steer(1, false, 0.9f, 0.6f), 1);
  // Only the sideways part of the direction counts, times 1.5: 0.5 gives 0.75, and -0.9 would give
  // -1.35 and is held at -1.
  EXPECT_FLOAT_EQ(rules::routeSteer({0.5f, 0, 0.87f}), 0.75f);
  EXPECT_FLOAT_EQ(rules::routeSteer({-0.9f, 0, 0.1f}), -1);
}

TEST(AiDriverRules, TwentyFiveKilometresAnHourClearsTheStuckStateAtOnce) {
  // The state is the stuck time and then the direction: 4.5 s gathered and already in reverse.
  const rules::Stuck reversing{4.5f, -1};
  EXPECT_EQ(rules::stuckStep(reversing, 12, -3, 0.02f).direction, -1) << "backing away, not yet fast";
  // A forward speed of -7 m/s is about 25 km/h backwards, so it is the speed alone, and not the
  // way the car moves, that ends the reversing.
  const rules::Stuck cleared = rules::stuckStep(reversing, 25, -7, 0.02f);
  EXPECT_EQ(cleared.direction, 1);
  EXPECT_EQ(cleared.resetTime, 0);
  // At 4 km/h the car is slow enough to count as stuck, but it moves forward, so the time neither
  // grows nor is cleared.
  EXPECT_FLOAT_EQ(rules::stuckStep({1, 1}, 4, 2, 0.02f).resetTime, 1) << "moving forward is not stuck";
}

// The course ---------------------------------------------------------------------------------

// A flat asphalt floor of 400 x 400 m centred on the origin, with its navigation mesh unless
// asked not to build one; routes and opponents are put on it.
class AiDriver : public ::testing::Test {
protected:
  // The shared settings are changed before a test builds its first car, so the cars it makes find
  // the custom controller type when they start.
  AiDriver() { VehicleSettings::instance().controllerType = ControllerType::Custom; }

  void floor(bool mesh = true) {
    // The service is added even when no mesh is wanted, so the navigator then has a system to ask
    // but no ground to stand on.
    nav = &world.engine.addService(std::make_unique<engine::NavigationSystem>());
    GameObject* ground = GameObject::create("Floor");
    ground->addComponent<engine::MeshCollider>(
              std::vector<Vector3>{{-200, 0, -200}, {-200, 0, 200}, {200, 0, 200}, {200, 0, -200}},
              std::vector<int>{0, 1, 2, 0, 2, 3})
        ->setMaterial(GroundMaterials::asphalt());
    ground->addComponent<engine::NavMark>(engine::NavUse::walkable);
    if (!mesh) return;
    engine::NavBuildSettings settings;
    settings.cellSize = 0.5f;
    settings.cellHeight = 0.25f;
    settings.agentRadius = 1;
    // The marked floor has to be collected before the bake, which works on what has been gathered
    // by then. Obstacles a test adds later are therefore not in the mesh, and only the rays can
    // notice them.
    nav->addMarkedColliders();
    // ASSERT_TRUE needs a function returning void and, on failure, leaves only this helper; the
    // test itself runs on.
    ASSERT_TRUE(nav->bake(settings));
  }
  // A route of waypoints at `points` (world x, z), named as given.
  AIWaypointsContainer* route(const std::vector<std::pair<std::string, Vector3>>& points,
                              engine::Transform* parent = nullptr) {
    GameObject* root = GameObject::create("Waypoints", parent);
    auto* container = root->addComponent<AIWaypointsContainer>();
    for (const auto& [name, at] : points) {
      GameObject* w = GameObject::create(name, root->transform());
      w->transform()->setPosition(at);
      // The order in this list is the order of driving. The numbers in the names are only
      // published and need not rise or fall evenly.
      container->waypoints.push_back(w->transform());
    }
    return container;
  }
  AICarController* opponent(Vector3 at = {}, float heading = 0, const char* name = "Opponent") {
    CarModelOptions o;
    o.name = name;
    o.player = false;
    o.position = at + Vector3{0, 0.35f, 0};
    o.rotation = engine::Quaternion::euler(0, heading, 0);
    return buildCar(o)->addComponent<AICarController>();
  }
  void step(float seconds) { world.step(seconds); }
  // Up to the cars' release at 5 s and the first physics step after it.
  void release() { step(5.02f); }

  // It is declared before world and so destroyed after it, which keeps the guard in place while
  // the objects of the world go away.
  AssetGuard guard;
  Headless world;
  engine::NavigationSystem* nav = nullptr;
};

TEST_F(AiDriver, TakesItsCarAndPutsTheNavigatorAtTheFrontAxle) {
  floor();
  route({{"Waypoint 1", {0, 0, 100}}});
  // Two drivers are made because the static instance must end up naming the later one.
  AICarController* first = opponent({-10, 0, 0});
  AICarController* driver = opponent();
  EXPECT_EQ(AICarController::instance.get(), driver) << "the most recently created";
  EXPECT_FALSE(first->triggercrossed);
  step(0.04f);
  ASSERT_TRUE(driver->carController);
  EXPECT_TRUE(driver->carController->AIController);
  EXPECT_EQ(driver->rigid.get(), driver->carController->rigid());
  ASSERT_TRUE(driver->navigatorObject && driver->navigator);
  EXPECT_EQ(driver->navigatorObject->name(), "Navigator");
  EXPECT_EQ(driver->navigatorObject->transform()->parent(), driver->transform());
  const engine::NavMeshAgent& agent = *driver->navigator;
  EXPECT_EQ(agent.radius, 2.0f);
  EXPECT_EQ(agent.speed, 1.0f);
  EXPECT_EQ(agent.height, 1.1f);
  EXPECT_EQ(agent.avoidancePriority, 99);
  // The navigator takes the front wheel's height and its distance along the car, but x is 0, which
  // puts it midway between the wheels.
  const Vector3 wheel = driver->carController->FrontLeftWheelCollider->transform()->localPosition();
  const Vector3 held = driver->navigatorObject->transform()->localPosition();
  EXPECT_EQ(held, (Vector3{0, wheel.y, wheel.z}));
  EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(AiDriver, DrivesTheRouteRoundPublishingItsProgressAndWrapsTheLap) {
  floor();
  // A square of 70 m sides, clockwise from the start; names in both forms.
  const std::vector<std::pair<std::string, Vector3>> points = {
      {"Waypoint 12", {0, 0.5f, 70}}, {"9", {70, 0.5f, 70}}, {"Waypoint 4", {70, 0.5f, 0}}, {"2", {0, 0.5f, 0}}};
  route(points);
  AICarController* d = opponent({0, 0, -10});
  d->nextWaypointPassRadius = 12;
  release();
  // It is indexed by currentWaypoint. The numbers differ from the indices throughout, so
  // publishing an index by mistake would show.
  const int expected[] = {12, 9, 4, 2};
  int lastWaypoint = 0;
  bool sawWrap = false;
  // 3000 steps are 60 s, the bound for a car that never completes the lap.
  for (int i = 0; i < 3000 && d->lap < 1; ++i) {
    step(0.02f);
    if (d->currentWaypoint != lastWaypoint) {
      lastWaypoint = d->currentWaypoint;
      // currentWaypoint starts at 0, so a change to 0 can only be the step back from the last
      // waypoint to the first.
      sawWrap = sawWrap || lastWaypoint == 0;
      continue;  // published for the waypoint just passed in this step
    }
    EXPECT_EQ(d->wayPointName, expected[d->currentWaypoint]) << "heading for " << d->currentWaypoint;
    // The distance published is not to the waypoint being approached but to the one after it.
    // Heading for index 3, the remainder gives 0, so the route counts as closed.
    const Vector3 next = points[std::size_t((d->currentWaypoint + 1) % 4)].second;
    EXPECT_NEAR(d->RemainsDistance, Vector3::distance(d->transform()->position(), next), 1.5f)
        << "heading for " << d->currentWaypoint << " (from the last waypoint, the first)";
  }
  EXPECT_EQ(d->lap, 1);
  EXPECT_TRUE(sawWrap);
  EXPECT_EQ(d->currentWaypoint, 0);
  EXPECT_EQ(d->totalWaypointPassed, 4);
}

TEST_F(AiDriver, NoObstacleLeavesTheRouteAloneAndEqualHitsOnTheWideRaysCancel) {
  floor();
  route({{"Waypoint 1", {40, 0.5f, 60}}});  // ahead and to the right
  AICarController* d = opponent();
  release();
  EXPECT_FALSE(d->raycasting);
  EXPECT_EQ(d->rayInput, 0);
  EXPECT_GT(d->steerInput, 0) << "the route alone steers, to the right";
  EXPECT_NEAR(d->carController->steerInput, 0.4f * d->steerInput, 1e-5f) << "smoothed: 20 x 0.02 of the way at once";

  // A pillar on each wide ray, 10 m out: the two pulls cancel.
  for (float side : {-1.0f, 1.0f}) {
    GameObject* pillar = GameObject::create("Pillar");
    // The wide rays point 25 degrees to either side, so at 10 m the pillars stand at x = -4.23 and
    // 4.23 with z = 9.06.
    const float a = 25 * engine::Mathf::kDeg2Rad;
    pillar->transform()->setPosition({side * 10 * std::sin(a), 1, 10 * std::cos(a)});
    pillar->addComponent<engine::BoxCollider>(Vector3{0.6f, 2, 0.6f});
  }
  AICarController* between = opponent({0, 0, 0}, 0, "Between");
  // The first car is near the same spot and would be in the way of the new one and its rays, so it
  // is switched off before time goes on.
  d->gameObject()->setActive(false);
  step(5.02f);
  // raycasting tells the two ways to a pull of 0 apart: here the rays do hit and cancel, while on
  // the free course above they hit nothing.
  EXPECT_TRUE(between->raycasting);
  EXPECT_NEAR(between->rayInput, 0, 1e-4f);
  EXPECT_FALSE(between->ignoreWaypointNow);
}

TEST_F(AiDriver, AHeldCarReversesAfterFourSecondsAndDrivesForwardAgainAtSix) {
  floor();
  route({{"Waypoint 1", {0, 0.5f, 100}}});
  AICarController* d = opponent();
  release();
  d->rigid->setIsKinematic(true);  // held: below 5 km/h, no forward motion
  float reversedAt = -1, forwardAt = -1;
  for (float t = 0.02f; t < 7 && forwardAt < 0; t += 0.02f) {
    // The direction can flip in the middle of a step, after the inputs were passed on. The pedals
    // are therefore compared only when the car was reversing both before and after it.
    const bool wasReversing = d->carController->direction == -1;
    step(0.02f);
    const int direction = d->carController->direction;
    if (direction == -1 && reversedAt < 0) reversedAt = t;
    if (direction == 1 && reversedAt > 0) forwardAt = t;
    if (wasReversing && direction == -1) {
      EXPECT_EQ(d->carController->gasInput, 0) << "reversing drives on the brake channel";
      EXPECT_EQ(d->carController->brakeInput, d->gasInput);
    }
  }
  // release() ends with one step already counted as stuck, so the 4 s are full 0.02 s earlier in
  // this loop. Reversing then lasts two more seconds, which explains the 6 below.
  EXPECT_NEAR(reversedAt, 4 - 0.02f, 0.03f) << "stuck time counts from the release's step";
  EXPECT_NEAR(forwardAt, 6 - 0.02f, 0.03f);
  EXPECT_LT(d->resetTime, 0.05f);
}

TEST_F(AiDriver, AfterSetEndBoolItNeitherSteersNorCountsWaypoints) {
  floor();
  std::vector<std::pair<std::string, Vector3>> points;
  // The numbers fall from 20 to 13 along a straight line, 15 m apart from z = 30 to 135.
  for (int i = 0; i < 8; ++i) points.push_back({"Waypoint " + std::to_string(20 - i), {0, 0.5f, 30.0f + 15 * float(i)}});
  route(points);
  AICarController* d = opponent();
  d->nextWaypointPassRadius = 10;
  release();
  step(3);
  // Without a waypoint already passed, a count that stands still later would prove nothing.
  ASSERT_GT(d->totalWaypointPassed, 0);
  d->setEndBool();
  // One step runs between the flag and the readings, so that what is recorded is the state the
  // flag leaves behind.
  step(0.02f);
  CarController& car = *d->carController;
  const float gas = car.gasInput, steer = car.steerInput, brake = car.brakeInput;
  const int passed = d->totalWaypointPassed, heading = d->currentWaypoint, name = d->wayPointName;
  const float z = d->transform()->position().z;
  step(3);
  // More than 20 m is further than the 15 m between waypoints, so a driver still counting would
  // have passed at least one more.
  EXPECT_GT(d->transform()->position().z, z + 20) << "the car rolls on with its last inputs";
  EXPECT_EQ(car.gasInput, gas);
  EXPECT_EQ(car.steerInput, steer);
  EXPECT_EQ(car.brakeInput, brake);
  EXPECT_EQ(d->totalWaypointPassed, passed);
  EXPECT_EQ(d->currentWaypoint, heading);
  EXPECT_EQ(d->wayPointName, name);
}

TEST(AiDriverRoute, AMissingOrEmptyRouteDisablesItWithItsLogLine) {
  struct Case {
    bool container;
    const char* line;
  };
  for (const Case& c : {Case{false, "Waypoints Container Couldn't Found!"},
                        Case{true, "Waypoints Container Doesn't Have Any Waypoints!"}}) {
    SCOPED_TRACE(c.line);
    // Both cases need a world without the fixture's leftovers, so guard, settings and world are
    // set up anew in each round.
    AssetGuard guard;
    VehicleSettings::instance().controllerType = ControllerType::Custom;
    Headless world;
    if (c.container) GameObject::create("Waypoints")->addComponent<AIWaypointsContainer>();
    CarModelOptions o;
    o.player = false;
    AICarController* d = buildCar(o)->addComponent<AICarController>();
    // The capture starts before time does, because the fault is reported when the driver starts
    // up.
    engine::LogCapture log;
    // 6 s goes past the release at 5 s, so the gas of 0 below is not merely that of a car still
    // being held.
    world.step(6);
    EXPECT_EQ(log.count(c.line), 1u);
    EXPECT_FALSE(d->enabled());
    EXPECT_EQ(d->carController->gasInput, 0) << "the opponent stands still";
  }
}

TEST_F(AiDriver, EachDriverFollowsTheRouteOfTheActiveTrack) {
  floor();
  GameObject* trackA = GameObject::create("Track A");
  GameObject* trackB = GameObject::create("Track B");
  route({{"Waypoint 1", {-80, 0.5f, 40}}}, trackA->transform());
  AIWaypointsContainer* active = route({{"Waypoint 1", {80, 0.5f, 40}}}, trackB->transform());
  // Track A is switched off before the drivers exist, so when they look for a route only track B's
  // is active.
  trackA->setActive(false);
  AICarController* one = opponent({-5, 0, 0}, 0, "One");
  AICarController* two = opponent({5, 0, 0}, 0, "Two");
  release();
  step(4);
  for (AICarController* d : {one, two}) {
    EXPECT_EQ(d->waypointsContainer.get(), active) << d->gameObject()->name();
    // The cars start at x = -5 and 5. Track A's waypoint is at x = -80, so only a car bound for
    // track B gets past 15.
    EXPECT_GT(d->transform()->position().x, 15) << d->gameObject()->name() << " heads for track B's waypoint";
  }
}

// A trigger box across the floor from z0 to z1 with a brake zone of that target speed.
void brakeZone(float z0, float z1, float targetSpeed) {
  GameObject* zone = GameObject::create("Brake Zone");
  // Height 4 with its centre at 2 makes the box reach from the floor to 4 m. For z0 = 60 and z1 =
  // 110 it is centred at 85 and 50 m long.
  zone->transform()->setPosition({0, 2, (z0 + z1) / 2});
  zone->addComponent<engine::BoxCollider>(Vector3{30, 4, z1 - z0})->setIsTrigger(true);
  zone->addComponent<AIBrakeZone>()->targetSpeed = targetSpeed;
}

// A division by a target speed or limit of 0 would show up as an infinite or undefined torque at
// the wheels, even where the pedals look right.
bool finiteTorques(const CarController& car) {
  for (const auto& w : car.allWheelColliders)
    if (!std::isfinite(w->wheelCollider->motorTorque()) || !std::isfinite(w->wheelCollider->brakeTorque())) return false;
  return true;
}

TEST_F(AiDriver, BrakeZonesSlowTheCarToTheirSpeedAndOneOfZeroStopsItSayingSoOnce) {
  floor();
  route({{"Waypoint 1", {0, 0.5f, 195}}});
  brakeZone(60, 110, 30);
  brakeZone(130, 180, 0);
  AICarController* d = opponent();
  CarController& car = *d->getComponent<CarController>();
  engine::LogCapture log;
  release();
  float enteredAt = -1, slowest = 1e9f;
  bool left = false;
  // The loop runs until the car has left the first zone and entered the second, or for 40 s at
  // most.
  for (int i = 0; i < 2000 && !(left && d->inBrakeZone); ++i) {
    step(0.02f);
    if (d->inBrakeZone && enteredAt < 0) enteredAt = car.speed;
    if (d->inBrakeZone) slowest = std::min(slowest, car.speed);
    if (enteredAt >= 0 && !d->inBrakeZone && !left) {
      left = true;
      EXPECT_EQ(d->maximumSpeedInBrakeZone, 0) << "leaving clears the zone";
    }
  }
  // The car has to arrive clearly faster than the zone's 30 km/h, or the slowing checked next
  // would say nothing.
  EXPECT_GT(enteredAt, 45);
  EXPECT_LT(slowest, 40) << "eased off towards 30 km/h";
  ASSERT_TRUE(left && d->inBrakeZone) << "into the second zone";
  step(2);
  // The same 0 also stands for "no zone", so it means something here only because inBrakeZone was
  // asserted above.
  EXPECT_EQ(d->maximumSpeedInBrakeZone, 0);
  EXPECT_EQ(d->gasInput, 0);
  EXPECT_EQ(d->brakeInput, 1);
  EXPECT_EQ(car.brakeInput, 1);
  EXPECT_LT(car.speed, 5) << "stopped in the zone";
  EXPECT_TRUE(finiteTorques(car));
  // The car has spent 2 s, about a hundred steps, in the zone, yet the line appears a single time.
  EXPECT_EQ(log.count("a brake zone's target speed of 0 km/h"), 1u);
}

TEST_F(AiDriver, ASpeedLimitOfZeroBrakesToAStopAndSaysSoOnce) {
  floor();
  route({{"Waypoint 1", {0, 0.5f, 195}}});
  AICarController* d = opponent();
  d->limitSpeed = true;
  // A limit of 0 has no range in which the gas could fade out, so the driver must also brake;
  // cutting the gas alone would let the car roll.
  d->maximumSpeed = 0;
  engine::LogCapture log;
  release();
  step(3);
  CarController& car = *d->carController;
  EXPECT_EQ(car.gasInput, 0);
  EXPECT_EQ(car.brakeInput, 1);
  EXPECT_LT(car.speed, 1);
  EXPECT_TRUE(finiteTorques(car));
  EXPECT_EQ(log.count("a speed limit of 0 km/h"), 1u);
}

TEST_F(AiDriver, AWaypointNameWithoutItsNumberKeepsTheLastProgressAndSaysSoOnce) {
  floor();
  // The two middle names fail in different ways: "Waypnt7" has seven characters and so no place
  // for a number, while "Waypoint x" has the place but no digit in it.
  route({{"Waypoint 8", {0, 0.5f, 40}}, {"Waypnt7", {0, 0.5f, 80}}, {"Waypoint x", {0, 0.5f, 120}}, {"5", {0, 0.5f, 160}}});
  AICarController* d = opponent();
  d->nextWaypointPassRadius = 10;
  engine::LogCapture log;
  release();
  std::vector<int> seen;
  for (int i = 0; i < 1500 && d->currentWaypoint < 3; ++i) {
    step(0.02f);
    // Only the time spent heading for the two faulty waypoints is recorded. There the published
    // number must remain the 8 of the first.
    if (d->currentWaypoint == 1 || d->currentWaypoint == 2) seen.push_back(d->wayPointName);
  }
  ASSERT_EQ(d->currentWaypoint, 3);
  // An empty list would let the loop below pass without checking a thing.
  ASSERT_FALSE(seen.empty());
  for (int n : seen) EXPECT_EQ(n, 8);
  EXPECT_EQ(log.count("\"Waypnt7\" carries no progress number (4 to 9 characters)"), 1u);
  EXPECT_EQ(log.count("\"Waypoint x\" carries no progress number"), 1u);
  // The number is published in a step after the index moves on, so two more steps run before the 5
  // is expected.
  step(0.04f);
  EXPECT_EQ(d->wayPointName, 5);
}

TEST_F(AiDriver, OffTheMeshItSteersStraightForItsWaypointAndSaysSoOnce) {
  floor(false);  // no build has finished: the agent stands off the mesh
  // Both waypoints lie 50 m to the left, so the car has to steer by their direction alone and
  // cannot reach them by driving straight on.
  route({{"Waypoint 2", {-50, 0.5f, 60}}, {"Waypoint 1", {-50, 0.5f, 140}}});
  AICarController* d = opponent();
  d->nextWaypointPassRadius = 10;
  engine::LogCapture log;
  release();
  // The lap is counted once the second waypoint is passed, so lap 1 within these 30 s shows that
  // both were reached.
  for (int i = 0; i < 1500 && d->lap == 0; ++i) step(0.02f);
  EXPECT_FALSE(d->navigator->isOnNavMesh());
  EXPECT_EQ(d->lap, 1) << "both reached";
  EXPECT_EQ(d->currentWaypoint, 0);
  EXPECT_EQ(log.count("the navigator is off the navigation mesh"), 1u);
}

// Every member by name ---------------------------------------------------------------------

struct Host : engine::app::ScriptHost {
  Headless& world;
  explicit Host(Headless& w) : world(w) {}
  void runFrames(long n) override {
    // The frame length has to match frameTime() below, or a run given in seconds would cover a
    // different stretch of time: at 0.02, 5.2 s are 260 frames.
    for (long i = 0; i < n; ++i) world.engine.frame(0.02);
  }
  double frameTime() const override { return 0.02; }
};

TEST_F(AiDriver, EveryMemberReadsByNameAndTheEndFlagIsSetByName) {
  floor();
  route({{"Waypoint 3", {0, 0.5f, 60}}, {"Waypoint 2", {0, 0.5f, 120}}});
  GameObject* zone = GameObject::create("Zone");
  zone->addComponent<engine::BoxCollider>(Vector3{4, 4, 4})->setIsTrigger(true);
  zone->addComponent<AIBrakeZone>();
  opponent();
  using nlohmann::json;
  // The kinds are stricter than JSON needs: Int accepts whole numbers only, and Number wants a
  // value printed as a float, so 0 has to appear as 0.0.
  enum Kind { Flag, Int, Number, Path, Paths };
  const std::pair<const char*, Kind> members[] = {
      {"AICarController.carController", Path}, {"AICarController.rigid", Path},
      {"AICarController.waypointsContainer", Path}, {"AICarController.currentWaypoint", Int},
      {"AICarController.obstacleLayers", Int}, {"AICarController.wideRayLength", Int},
      {"AICarController.tightRayLength", Int}, {"AICarController.sideRayLength", Int},
      {"AICarController.rayInput", Number}, {"AICarController.raycasting", Flag},
      {"AICarController.resetTime", Number}, {"AICarController.steerInput", Number},
      {"AICarController.gasInput", Number}, {"AICarController.brakeInput", Number},
      {"AICarController.limitSpeed", Flag}, {"AICarController.maximumSpeed", Number},
      {"AICarController.smoothedSteer", Flag}, {"AICarController.maximumSpeedInBrakeZone", Number},
      {"AICarController.inBrakeZone", Flag}, {"AICarController.lap", Int},
      {"AICarController.totalWaypointPassed", Int}, {"AICarController.nextWaypointPassRadius", Int},
      {"AICarController.ignoreWaypointNow", Flag}, {"AICarController.navigator", Path},
      {"AICarController.navigatorObject", Path}, {"AICarController.RemainsDistance", Number},
      {"AICarController.wayPointName", Int}, {"AICarController.triggercrossed", Flag},
      {"AICarController.instance", Path}, {"AIWaypointsContainer.waypoints", Paths},
      {"AIBrakeZone.targetSpeed", Number},
  };
  json names = json::array();
  for (const auto& [name, kind] : members) names.push_back(name);
  // The run of 5.2 s goes past the release at 5 s, so the members have been filled by driving
  // before they are printed. The flag is printed again after the call that sets it.
  const json script = json::array({{{"run", 5.2}},
                                   {{"print", {{"values", names}}}},
                                   {{"call", "AICarController.setEndBool"}, {"args", json::array()}},
                                   {{"print", {{"values", {"AICarController.triggercrossed"}}}}}});
  Host host(world);
  std::ostringstream out;
  engine::app::ScriptRunner runner(world.engine, host, out);
  const auto error = runner.run(script);
  ASSERT_FALSE(error) << error->step << ": " << error->reason;
  std::istringstream in(out.str());
  std::vector<json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  // Only the two print steps write a line; run and call add nothing to the output.
  ASSERT_EQ(lines.size(), 2u);
  const json& values = lines[0]["values"];
  for (const auto& [name, kind] : members) {
    const json& v = values[name];
    // A path must not only be a string but also lead back to an object. The list has two entries
    // because the route has two waypoints.
    const bool fits = kind == Flag     ? v.is_boolean()
                      : kind == Int    ? v.is_number_integer()
                      : kind == Number ? v.is_number_float()
                      : kind == Path   ? v.is_string() && engine::app::resolveScriptPath(v.get<std::string>())
                                       : v.is_array() && v.size() == 2;
    EXPECT_TRUE(fits) << name << " printed " << v.dump();
  }
  EXPECT_EQ(values["AICarController.navigatorObject"], "Opponent/Navigator");
  // 0.2 s after the release the car is still heading for the first waypoint, 60 m away, whose name
  // carries the 3.
  EXPECT_EQ(values["AICarController.wayPointName"], 3);
  // The zone was added without setting a speed, so this is the component's own default.
  EXPECT_EQ(values["AIBrakeZone.targetSpeed"], 50.0);
  EXPECT_EQ(lines[1]["values"]["AICarController.triggercrossed"], true);
}

}  // namespace
}  // namespace game::testing
