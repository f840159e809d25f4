// The wheel collider on the four-wheel test rig: driving, braking, slip, parking, kerbs, sleep.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::makeFloor;
using testing::makeRig;
using testing::Rig;

// Follows from makeRig's numbers: each spring carries 300 kg, or 2943 N, and gives 2943 / 35000 =
// 0.084 m from its target point 0.15 m down, so the centre stands 0.1 + (0.15 - 0.084) + 0.34 =
// 0.506 m up. A change to the rig's mass, springs or wheel radius moves this value too.
constexpr float kRestHeight = 0.506f;  // the rig's centre above flat ground when settled

// Turns revolutions a minute into metres a second at the rim: with a 0.34 m radius, 281 rpm is
// 29.4 rad/s, or about 10 m/s.
float rimSpeed(const WheelCollider& w) { return w.rpm() * 2 * Mathf::kPi * w.radius() / 60; }

// Drops getGroundHit's result, so a wheel off the ground comes back as an all-zero hit instead of
// a failure; ask isGrounded where contact itself matters.
WheelHit groundHit(const WheelCollider& w) {
  WheelHit hit;
  w.getGroundHit(hit);
  return hit;
}

// Gives each test a fresh engine with physics in it and moves time on in frames of 0.02 s.
class RigScene : public ::testing::Test {
protected:
  RigScene() : world(engine.addService(std::make_unique<PhysicsWorld>())) {}
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.frame(0.02);
  }
  // Rounds rather than truncates because 0.02f is not exact, and a quotient just under a whole
  // number would lose a frame; run(0.5f) is 25 frames.
  void run(float seconds) { step(int(std::lround(seconds / 0.02f))); }
  // Drives until the rig goes at least `speed` (m/s), with torque on every wheel.
  void reachSpeed(const Rig& rig, float speed, float torque = 400) {
    // The speed is checked before each frame, and the loop gives up after 5000 frames (100 s).
    // Either way the torque is cut at the end, so the rig is left coasting and a test that wants
    // to hold its speed must set a torque again.
    rig.drive(torque);
    for (int i = 0; i < 5000 && rig.forwardSpeed() < speed; ++i) step();
    rig.drive(0);
  }

  // Must stay declared above `world`: members are initialised in this order, and the constructor
  // obtains `world` from this engine.
  Engine engine;
  PhysicsWorld& world;
};

TEST_F(RigScene, SettlesOnItsSpringsWithTheWeightSharedOut) {
  makeFloor();
  // Starts about 0.09 m above the rest height, so the springs have to find their balance within
  // the two seconds.
  Rig rig = makeRig({0, 0.6f, 0});
  run(2);
  EXPECT_NEAR(rig.root->transform()->position().y, kRestHeight, 0.01f);
  float load = 0, sprung = 0;
  for (WheelCollider* w : rig.wheels) {
    EXPECT_TRUE(w->isGrounded());
    EXPECT_NEAR(w->sprungMass(), 300.0f, 1.0f);
    load += groundHit(*w).force;
    sprung += w->sprungMass();
  }
  // The target is 11772 N. The four 60 kg wheels would add some 2354 N, far outside the 30 N
  // margin, so their own mass must not show up in the load.
  EXPECT_NEAR(load, 1200 * 9.81f, 30.0f) << "the springs carry the car";
  EXPECT_NEAR(sprung, 1200.0f, 0.5f);
  Vector3 pos;
  Quaternion rot;
  rig.frontLeft().getWorldPose(pos, rot);
  EXPECT_NEAR(pos.y, 0.34f, 0.01f) << "the wheel's centre sits one radius above the ground";
  EXPECT_NEAR(pos.x, -0.8f, 1e-3f);
}

TEST_F(RigScene, AcceleratesUnderTorqueWithTheRimFollowingTheSpeed) {
  makeFloor();
  Rig rig = makeRig({0, kRestHeight, 0});
  run(1);
  rig.drive(300);
  // 300 N m on a 0.34 m wheel pushes with 882 N; four of them give 1200 kg about 2.9 m/s2, or
  // nearly 15 m/s after five seconds without losses. The bound of 8 leaves room for slip, drag and
  // spinning up the wheels.
  run(5);
  const float speed = rig.forwardSpeed();
  EXPECT_GT(speed, 8.0f);
  for (WheelCollider* w : rig.wheels) {
    EXPECT_GT(w->rpm(), 0) << "rolling forward";
    EXPECT_NEAR(rimSpeed(*w), speed, speed * 0.08f) << "a little slip while pulling";
    EXPECT_GT(groundHit(*w).forwardSlip, 0) << "driving";
    // 0.2 is the extremum slip makeRig gives the forward friction curve; keep the two in step.
    EXPECT_LT(groundHit(*w).forwardSlip, 0.2f) << "below the curve's extremum";
  }
  // Cruising: a torque that about holds the speed against drag and rolling.
  rig.drive(25);
  run(3);
  const float cruise = rig.forwardSpeed();
  for (WheelCollider* w : rig.wheels) EXPECT_NEAR(rimSpeed(*w), cruise, cruise * 0.03f);
  EXPECT_NEAR(rig.root->transform()->position().x, 0, 0.01f) << "straight";
}

TEST_F(RigScene, FullBrakeStopsWithoutReversing) {
  makeFloor();
  Rig rig = makeRig({0, kRestHeight, 0});
  reachSpeed(rig, 20);
  rig.brake(2500);
  // Slip is read from the last step, so one frame has to pass before the brake shows in it.
  step();
  for (WheelCollider* w : rig.wheels) EXPECT_LT(groundHit(*w).forwardSlip, 0) << "braking";
  // Highest z so far. The rig faces +z, so falling more than 1 cm behind this mark means it rolled
  // back; the 300 frames cover six seconds of braking and standing.
  float furthest = 0;
  for (int i = 0; i < 300; ++i) {
    step();
    const float z = rig.root->transform()->position().z;
    furthest = std::max(furthest, z);
    ASSERT_GT(z, furthest - 0.01f) << "never rolls back (the body may rock on its springs)";
    for (WheelCollider* w : rig.wheels) ASSERT_GE(w->rpm(), 0) << "the brake never turns a wheel backwards";
  }
  EXPECT_NEAR(rig.forwardSpeed(), 0, 0.01f);
  const Vector3 stopped = rig.root->transform()->position();
  run(2);
  EXPECT_LT(Vector3::distance(rig.root->transform()->position(), stopped), 0.005f);
}

TEST_F(RigScene, WheelspinPassesTheExtremumAndStaysStableAtAnyTorque) {
  // Even the smallest torque overwhelms the tyres: 3000 N m at 0.34 m asks for about 8800 N from a
  // wheel that carries some 2943 N at rest. The largest is there to show that the numbers stay
  // finite.
  for (float torque : {3000.0f, 20000.0f, 1e6f}) {
    SCOPED_TRACE(torque);
    GameObject* floor = makeFloor();
    Rig rig = makeRig({0, kRestHeight, 0});
    run(0.5f);
    // Drives the rear pair alone, which leaves the front wheels rolling freely for comparison.
    rig.wheels[2]->setMotorTorque(torque);
    rig.wheels[3]->setMotorTorque(torque);
    run(1);
    for (int i : {2, 3}) {
      const WheelHit hit = groundHit(*rig.wheels[std::size_t(i)]);
      EXPECT_GT(hit.forwardSlip, rig.wheels[std::size_t(i)]->forwardFriction().extremumSlip);
      EXPECT_LE(hit.forwardSlip, 1.0f);
      EXPECT_TRUE(std::isfinite(rig.wheels[std::size_t(i)]->rpm()));
    }
    EXPECT_LT(groundHit(rig.frontLeft()).forwardSlip, 0.05f) << "the free front wheels roll";
    EXPECT_GT(rig.forwardSpeed(), 2.0f);
    EXPECT_GT(Vector3::dot(rig.root->transform()->up(), Vector3::up()), 0.95f) << "stays on its wheels";
    // The passes share one engine, so the rig and floor go before the next pair is built in the
    // same place.
    destroyImmediate(rig.root);
    destroyImmediate(floor);
  }
}

TEST_F(RigScene, SteadyTurnSlipsOutwardWithASignThatFollowsTheSteering) {
  for (float steer : {12.0f, -12.0f}) {
    SCOPED_TRACE(steer);
    GameObject* floor = makeFloor();
    Rig rig = makeRig({0, kRestHeight, 0});
    reachSpeed(rig, 12);
    rig.steer(steer);
    rig.drive(60);
    run(3);
    const Vector3 heading = rig.root->transform()->forward();
    // Multiplying by the steering angle lets one check serve both directions. It needs heading.x
    // of only 0.2 / 12 = 0.017, so it is chiefly a test of sign; as heading.x is the sine of the
    // yaw, it would flip after half a turn, which limits how long the run may last.
    EXPECT_GT(heading.x * steer, 0.2f) << "turned towards the steering";
    for (WheelCollider* w : rig.wheels) {
      const WheelHit hit = groundHit(*w);
      // Turning right, the contacts slide out to the left of the wheels: negative slip.
      EXPECT_LT(hit.sidewaysSlip * steer, 0) << w->gameObject()->name();
      EXPECT_LT(std::fabs(hit.sidewaysSlip), 1.0f);
    }
    // The steered wheel's right axis, laid on the ground (the body leans a little in the turn).
    Vector3 right = rig.frontLeft().transform()->rotation() * (Quaternion::angleAxis(steer, Vector3::up()) * Vector3::right());
    right = Vector3(right.x, 0, right.z).normalized();
    EXPECT_TRUE(approxEqual(groundHit(rig.frontLeft()).sidewaysDir, right, 0.03f)) << "as of the last step";
    destroyImmediate(rig.root);
    destroyImmediate(floor);
  }
}

TEST_F(RigScene, ParksOnATenDegreeSlopeWithTheBrakesOn) {
  const Quaternion slope = Quaternion::euler(-10, 0, 0);  // rising along +z
  makeFloor({}, 200, slope);
  // Nose uphill, nose downhill, then across the slope.
  for (float heading : {0.0f, 180.0f, 90.0f}) {
    SCOPED_TRACE(heading);
    const Quaternion pose = slope * Quaternion::euler(0, heading, 0);
    // The shift of 0, 18 or 9 m runs along x, the axis the slope is tilted about, so each rig
    // still starts 0.02 m above its rest height. The offset from the ground is turned with the
    // pose to stand square to the slope.
    Rig rig = makeRig(pose * Vector3(0, kRestHeight + 0.02f, 0) + Vector3(heading * 0.1f, 0, 0), pose);
    rig.brake(2500);
    run(3);
    const Vector3 parked = rig.root->transform()->position();
    // 3000 frames are 60 s, during which gravity pulls along the slope with 1200 x 9.81 x sin 10,
    // about 2040 N.
    for (int frame = 0; frame < 3000; ++frame) {
      // Keep it awake (a steering change wakes a car) so the tyres, not sleep, hold it.
      rig.steer(frame % 2 ? 0.01f : 0.0f);
      step();
    }
    // Without this, a rig that had dozed off would pass the distance check below without its tyres
    // doing any work.
    EXPECT_FALSE(rig.body->isSleeping());
    RecordProperty("slope_moved_m", std::to_string(Vector3::distance(rig.root->transform()->position(), parked)));
    EXPECT_LT(Vector3::distance(rig.root->transform()->position(), parked), 0.01f) << "in 60 s";
    destroyImmediate(rig.root);
  }
}

TEST_F(RigScene, RollsOverAKerbAtFiftyKilometresAnHour) {
  makeFloor();
  GameObject* kerb = GameObject::create("Kerb");
  // Centred at half its 0.1 m height, so it stands on the floor with its top 0.1 m up and spans z
  // from 79.7 to 80.3.
  kerb->transform()->setPosition({0, 0.05f, 80});
  kerb->addComponent<BoxCollider>(Vector3(20, 0.1f, 0.6f));
  Rig rig = makeRig({0, kRestHeight, 0});
  reachSpeed(rig, 50 / 3.6f, 800);
  ASSERT_LT(rig.root->transform()->position().z, 70) << "the kerb comes after the run-up";
  rig.drive(40);
  float highest = 0;
  float airborne[4] = {}, longestAir = 0;
  // Ends once the rig is 15 m past the kerb, so the torque set above has to keep it moving
  // forward.
  while (rig.root->transform()->position().z < 95) {
    step();
    highest = std::max(highest, rig.root->transform()->position().y - kRestHeight);
    for (int i = 0; i < 4; ++i) {
      // Time since this wheel last touched the ground, back to zero on contact. With 0.02 s a
      // frame, seven frames in a row (0.14 s) pass the limit below and eight (0.16 s) do not.
      airborne[i] = rig.wheels[std::size_t(i)]->isGrounded() ? 0 : airborne[i] + 0.02f;
      longestAir = std::max(longestAir, airborne[i]);
    }
  }
  RecordProperty("kerb_longest_air_s", std::to_string(longestAir));
  RecordProperty("kerb_highest_m", std::to_string(highest));
  EXPECT_LT(longestAir, 0.15f);
  EXPECT_LT(highest, 0.25f);
  EXPECT_GT(highest, 0.02f) << "it did feel the kerb";
  EXPECT_GT(rig.forwardSpeed(), 12.0f);
  EXPECT_NEAR(rig.root->transform()->position().x, 0, 0.3f);
}

TEST_F(RigScene, SignConventionsAndAllZeroOffTheGround) {
  makeFloor();
  Rig rig = makeRig({0, kRestHeight, 0});
  run(0.5f);
  rig.drive(-300);
  run(2);
  EXPECT_LT(rig.forwardSpeed(), -1.0f);
  EXPECT_LT(rig.frontLeft().rpm(), 0) << "rolling backwards";
  EXPECT_LT(groundHit(rig.frontLeft()).forwardSlip, 0) << "pulling backwards reads as braking";
  rig.drive(0);
  rig.brake(2500);
  run(2);
  // Released before the lift, since a held brake would work against the small torque that must
  // spin the wheels in the air.
  rig.brake(0);

  // Far out of reach: fully extended, a wheel's lowest point is 0.1 + 0.3 + 0.34 = 0.74 m below
  // the centre.
  rig.root->transform()->setPosition({0, 5, 0});
  rig.drive(100);
  step();
  for (WheelCollider* w : rig.wheels) {
    WheelHit hit;
    // A non-zero start proves that getGroundHit clears the hit even when it returns false.
    hit.force = 1;
    EXPECT_FALSE(w->isGrounded());
    EXPECT_FALSE(w->getGroundHit(hit));
    EXPECT_EQ(hit.point, Vector3{});
    EXPECT_EQ(hit.normal, Vector3{});
    EXPECT_EQ(hit.force, 0);
    EXPECT_EQ(hit.forwardSlip, 0);
    EXPECT_EQ(hit.sidewaysSlip, 0);
    EXPECT_EQ(hit.collider, nullptr);
    Vector3 pos;
    Quaternion rot;
    w->getWorldPose(pos, rot);
    EXPECT_NEAR(w->transform()->position().y - pos.y, w->suspensionDistance(), 0.02f) << "hangs fully extended";
    EXPECT_GT(w->rpm(), 0) << "the motor spins a wheel in the air";
  }
}

TEST_F(RigScene, FreeRollingSlowsOnlyByRollingAndDrag) {
  makeFloor();
  Rig rig = makeRig({0, kRestHeight, 0});
  // Both known losses are switched off first, so any slowing beyond 0.5% in ten seconds comes from
  // elsewhere.
  rig.body->setDrag(0);
  for (WheelCollider* w : rig.wheels) w->setWheelDampingRate(0);
  reachSpeed(rig, 20);
  run(1);
  const float start = rig.forwardSpeed();
  run(10);
  EXPECT_GT(rig.forwardSpeed(), start * 0.995f) << "no hidden friction";
  // Drag (on the body) and the wheels' damping (torque = rate x spin) each slow it in proportion
  // to its speed; the spinning wheels add to the mass that slows.
  const float rate = 0.25f, r = 0.34f, mass = 1200, wheelMass = 60;
  // Damping torque rate x v / r acts at the rim as a force of rate x v / r^2, and a disc-shaped
  // wheel adds half its mass. That gives (60 + 8.65) / (1200 + 120) = 0.052 per second, so ten
  // seconds leave exp(-0.52), about 59% of the speed.
  const float decay = (0.05f * mass + 4 * rate / (r * r)) / (mass + 4 * 0.5f * wheelMass);
  for (WheelCollider* w : rig.wheels) w->setWheelDampingRate(rate);
  rig.body->setDrag(0.05f);
  const float before = rig.forwardSpeed();
  run(10);
  EXPECT_NEAR(rig.forwardSpeed(), before * std::exp(-decay * 10), before * 0.01f);
}

TEST_F(RigScene, ASleepingRigWakesWhenItsWheelsGetTorque) {
  makeFloor();
  Rig rig = makeRig({0, kRestHeight, 0});
  run(4);
  ASSERT_TRUE(rig.body->isSleeping());
  run(10);
  const float z = rig.root->transform()->position().z;
  rig.drive(300);
  run(1);
  EXPECT_FALSE(rig.body->isSleeping());
  EXPECT_GT(rig.root->transform()->position().z - z, 0.5f);
  rig.drive(0);
  rig.brake(3000);
  run(6);
  ASSERT_TRUE(rig.body->isSleeping());
  rig.brake(0);
  // No frame runs between the call and this check: the setter itself has to wake the body. The
  // same goes for steering below.
  EXPECT_FALSE(rig.body->isSleeping()) << "releasing the brake wakes it";
  run(3);
  ASSERT_TRUE(rig.body->isSleeping());
  rig.steer(5);
  EXPECT_FALSE(rig.body->isSleeping()) << "steering wakes it";
}

// Counts trigger enters for the object it sits on; the gate and the car carry one each, so both
// sides of the event are checked.
class Counter final : public Behaviour {
  VELKARO_COMPONENT(Counter)
public:
  Counter() = default;
  Counter(const Counter&) = default;
  int enters = 0;
  void onTriggerEnter(Collider&) override { ++enters; }
};

TEST_F(RigScene, AFourWheelRigWithOneBodyColliderEntersATriggerOnce) {
  makeFloor();
  GameObject* gate = GameObject::create("Gate");
  gate->transform()->setPosition({0, 1, 20});
  gate->addComponent<BoxCollider>(Vector3(10, 2, 1))->setIsTrigger(true);
  auto* gateCount = gate->addComponent<Counter>();
  Rig rig = makeRig({0, kRestHeight, 0});
  auto* carCount = rig.root->addComponent<Counter>();
  reachSpeed(rig, 10);
  run(3);
  // Makes sure the gate is well behind: at z = 25 the rear of the 4.2 m shell is at 22.9, past the
  // gate's far face at 20.5.
  ASSERT_GT(rig.root->transform()->position().z, 25);
  EXPECT_EQ(gateCount->enters, 1);
  EXPECT_EQ(carCount->enters, 1);
}

TEST_F(RigScene, WheelsFollowTheTerrainHeightfield) {
  auto data = testing::makeHills(129, {256, 20, 256});
  GameObject* ground = GameObject::create("Terrain");
  ground->transform()->setPosition({-128, -10, -128});
  auto* terrain = ground->addComponent<TerrainCollider>(data);
  float h = 0;
  // The hills have no fixed height at the origin, so the start height is sampled; `h` is reused
  // for the wheel contacts below.
  ASSERT_TRUE(terrain->sampleHeight({0, 0, 0}, h));
  Rig rig = makeRig({0, h + 0.7f, 0});
  rig.drive(200);
  run(6);
  EXPECT_GT(rig.root->transform()->position().z, 10);
  for (WheelCollider* w : rig.wheels) {
    const WheelHit hit = groundHit(*w);
    EXPECT_TRUE(w->isGrounded());
    EXPECT_EQ(hit.collider, terrain);
    ASSERT_TRUE(terrain->sampleHeight(hit.point, h));
    EXPECT_NEAR(hit.point.y, h, 1e-3f);
  }
}

// A flat terrain 200 m across at y = 0.
TerrainCollider* makeFlatTerrain() {
  auto data = std::make_shared<TerrainData>();
  // With a height of zero everywhere the surface stays at y = 0 whatever the vertical size.
  data->fillHeights(33, {200, 10, 200}, [](float, float) { return 0.0f; });
  GameObject* ground = GameObject::create("Terrain");
  ground->transform()->setPosition({-100, 0, -100});
  return ground->addComponent<TerrainCollider>(data);
}

TEST_F(RigScene, WheelsStandOnlyOnGroundWhoseLayerTheirsMeets) {
  struct Case {
    const char* ground;
    std::function<GameObject*()> make;
  };
  const Case cases[] = {
      {"mesh", [] { return makeFloor(); }},
      {"box", [] { return testing::makeGroundBox({}, {50, 1, 50}); }},
      {"terrain", [] { return makeFlatTerrain()->gameObject(); }},
  };
  for (const Case& c : cases) {
    for (bool ignored : {false, true}) {
      // Every ground and setting pair gets its own engine, so neither objects nor ignored layers
      // carry over to the next.
      Engine scene;
      PhysicsWorld& physics = scene.addService(std::make_unique<PhysicsWorld>());
      c.make()->setLayer(9);
      Rig rig = makeRig({0, kRestHeight, 0});
      // The wheels are on child objects, yet the layer is set through the root; that has to be
      // enough to govern what they stand on.
      rig.root->setLayer(8);
      physics.ignoreLayerCollision(8, 9, ignored);
      scene.frame(0.02);
      for (WheelCollider* w : rig.wheels) EXPECT_EQ(w->isGrounded(), !ignored) << c.ground << (ignored ? ", layers ignored" : "");
    }
  }
}

TEST_F(RigScene, OnATerrainWheelsStillFindTheBoxesAndCarsUnderThem) {
  TerrainCollider* terrain = makeFlatTerrain();
  // A low box under the front left wheel, a parked rig under the rear right one's ray, a wall beside.
  GameObject* box = testing::makeGroundBox({-0.8f, 0.1f, 1.35f}, {0.5f, 0.2f, 0.5f});
  testing::makeGroundBox({5, 2, 0}, {1, 2, 10});
  Rig parked = makeRig({0.8f, kRestHeight, -3.5f}, {}, "Parked");
  Rig rig = makeRig({0, kRestHeight + 0.1f, 0});
  step();
  EXPECT_EQ(groundHit(rig.frontLeft()).collider, box->getComponent<Collider>());
  EXPECT_NEAR(groundHit(rig.frontLeft()).point.y, 0.1f, 1e-4f);
  EXPECT_EQ(groundHit(*rig.wheels[1]).collider, terrain);
  EXPECT_EQ(groundHit(*parked.wheels[0]).collider, terrain);
  // The rig rolls back onto the parked one's bonnet: its rear wheels stand on the other car.
  rig.root->transform()->setPosition({0, 1.2f, -1.8f});
  step();
  EXPECT_EQ(groundHit(rig.rearRight()).collider, parked.shell);
}

// Same scene, same inputs, same step: the same trajectory, bit for bit.
TEST(RigDeterminism, TwoRunsGiveTheSameTrajectory) {
  // Builds its own engine and lets it go on return, so the second run inherits no objects from the
  // first.
  auto runOnce = [] {
    Engine engine;
    engine.addService(std::make_unique<PhysicsWorld>());
    auto data = testing::makeHills(129, {256, 20, 256}, 0.5f);
    GameObject* ground = GameObject::create("Terrain");
    ground->transform()->setPosition({-128, -10, -128});
    auto* terrain = ground->addComponent<TerrainCollider>(data);
    std::vector<Rig> rigs;
    for (int i = 0; i < 3; ++i) {
      float h = 0;
      terrain->sampleHeight({float(i) * 5, 0, 0}, h);
      rigs.push_back(makeRig({float(i) * 5, h + 0.8f, float(i)}, Quaternion::euler(0, float(i) * 20, 0)));
    }
    std::vector<Vector3> trace;
    for (int frame = 0; frame < 400; ++frame) {
      for (std::size_t i = 0; i < rigs.size(); ++i) {
        // Torque differs per rig and ends at frame 250, the brakes come on from frame 301, and the
        // rigs coast in between, so the trace covers all three states.
        rigs[i].drive(frame < 250 ? 300.0f + 100.0f * float(i) : 0.0f);
        rigs[i].steer(10 * std::sin(float(frame) * 0.02f + float(i)));
        rigs[i].brake(frame > 300 ? 1500.0f : 0.0f);
      }
      engine.frame(0.02);
      for (const Rig& r : rigs) trace.push_back(r.root->transform()->position());
    }
    return trace;
  };
  const std::vector<Vector3> first = runOnce();
  const std::vector<Vector3> second = runOnce();
  ASSERT_EQ(first.size(), second.size());
  // Samples go frame by frame with three rigs in each: sample 700 is rig 1 in frame 233, which
  // tells where two runs part.
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "sample " << i;
}

}  // namespace
}  // namespace engine
