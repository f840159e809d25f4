// Scenarios for bodies, colliders, contact events and ray casts in a small world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/math/math_test_support.h"
#include "tests/engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::makeGroundBox;

// Hears every contact event of its object.
class ContactLog final : public Behaviour {
  VELKARO_COMPONENT(ContactLog)
public:
  // Declaring the copy constructor stops the compiler from supplying a default one, so it has to
  // be asked for by name.
  ContactLog() = default;
  ContactLog(const ContactLog&) = default;
  int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
  int collisionEnters = 0, collisionStays = 0, collisionExits = 0;
  // Filled in order of arrival with duplicates kept, so two colliders of one object give two equal
  // names.
  std::vector<std::string> entered;  // names of the other colliders' objects
  // Meaningful only once collisionEnters is above zero; until then it is a default Collision.
  Collision firstHit;

  void onTriggerEnter(Collider& other) override {
    ++triggerEnters;
    entered.push_back(other.gameObject()->name());
  }
  void onTriggerStay(Collider&) override { ++triggerStays; }
  void onTriggerExit(Collider&) override { ++triggerExits; }
  void onCollisionEnter(const Collision& c) override {
    // The post-increment compares the old count, so the first hit is stored and later ones are
    // counted without overwriting it.
    if (collisionEnters++ == 0) firstHit = c;
  }
  void onCollisionStay(const Collision&) override { ++collisionStays; }
  void onCollisionExit(const Collision&) override { ++collisionExits; }
};

// Each test gets its own engine and physics world. Tests build objects first, then step time with
// run or engine.frame, and read the results from transforms, bodies or a ContactLog.
class PhysicsScene : public ::testing::Test {
protected:
  PhysicsScene() : world(engine.addService(std::make_unique<PhysicsWorld>())) {}
  void run(float seconds) {
    // Rounding to the nearest whole frame matters because 0.02 has no exact float form: a quotient
    // just under 15 for 0.3 seconds would lose a frame if it were cut off.
    for (int i = 0, n = int(std::lround(seconds / 0.02f)); i < n; ++i) engine.frame(0.02);
  }
  // Adds a collider but no Rigidbody, so the object is static until the caller gives it one.
  GameObject* box(const char* name, Vector3 position, Vector3 size = {1, 1, 1}) {
    GameObject* o = GameObject::create(name);
    o->transform()->setPosition(position);
    o->addComponent<BoxCollider>(size);
    return o;
  }
  GameObject* trigger(const char* name, Vector3 position, Vector3 size) {
    GameObject* o = box(name, position, size);
    o->getComponent<BoxCollider>()->setIsTrigger(true);
    return o;
  }

  // Must stay declared before world: members are built in declaration order, and world is bound to
  // the service that this engine has just taken in.
  Engine engine;
  PhysicsWorld& world;
};

TEST_F(PhysicsScene, DroppedBoxComesToRestOnTheGround) {
  makeGroundBox({0, 0, 0}, {50, 1, 50});
  GameObject* crate = box("Crate", {0, 3, 0});
  // The tilted start means the crate lands on a corner or edge and must turn to lie flat, which
  // the up-vector check below relies on.
  crate->transform()->setEulerAngles({10, 20, 5});
  auto* body = crate->addComponent<Rigidbody>();
  body->setMass(20);
  run(5);
  // The ground's top face is at y = 0, so a unit cube at rest has its centre half a side above it.
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
  EXPECT_LT(body->velocity().magnitude(), 0.02f);
  EXPECT_TRUE(approxEqual(crate->transform()->up(), Vector3::up(), 0.02f)) << "settles flat on a face";
  run(3);
  EXPECT_TRUE(body->isSleeping()) << "a body at rest falls asleep";
}

TEST_F(PhysicsScene, EachShapeRestsAtItsOwnHeight) {
  testing::makeFloor();
  struct Case {
    const char* name;
    std::function<void(GameObject&)> add;
    Vector3 scale;
    // Can be negative: it is measured at the origin, which need not lie inside the collider.
    float restHeight;  // of the object's origin
  };
  // The eight corners span -0.5 to 0.5 on each axis. The convex case expects their half height,
  // 0.5, although its index list names just one triangle.
  const std::vector<Vector3> cube = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                     {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f}};
  // Each rest height is the distance from the origin down to the shape's lowest point. The 0.5
  // high box gives 0.25, and the unit box scaled by 2 gives 1. The offset box has its centre 1
  // above the origin and its underside 0.5 above it, so the origin ends at -0.5. The capsule lies
  // on its side, so only its radius of 0.3 counts.
  const Case cases[] = {
      {"box", [](GameObject& o) { o.addComponent<BoxCollider>(Vector3(2, 0.5f, 1)); }, {1, 1, 1}, 0.25f},
      {"scaled box", [](GameObject& o) { o.addComponent<BoxCollider>(); }, {2, 2, 2}, 1.0f},
      {"offset box", [](GameObject& o) { o.addComponent<BoxCollider>(Vector3(1, 1, 1), Vector3(0, 1, 0)); }, {1, 1, 1}, -0.5f},
      {"sphere", [](GameObject& o) { o.addComponent<SphereCollider>(0.4f); }, {1, 1, 1}, 0.4f},
      {"capsule lying along x", [](GameObject& o) { o.addComponent<CapsuleCollider>(0.3f, 2.0f, 0); }, {1, 1, 1}, 0.3f},
      {"convex mesh", [&](GameObject& o) { o.addComponent<MeshCollider>(cube, std::vector<int>{0, 1, 2}, true); }, {1, 1, 1}, 0.5f},
  };
  std::vector<GameObject*> objects;
  float x = 0;
  for (const Case& c : cases) {
    GameObject* o = GameObject::create(c.name);
    o->transform()->setPosition({x, 2, 0});
    o->transform()->setLocalScale(c.scale);
    c.add(*o);
    // Angular drag damps the spin of the round shapes, which could otherwise keep rolling on the
    // floor.
    o->addComponent<Rigidbody>()->setAngularDrag(2);
    objects.push_back(o);
    // Six units between origins leaves a clear gap between neighbours, the widest of which are
    // about 2 across, so no shape props up another.
    x += 6;
  }
  run(4);
  // Objects were pushed in the order of the cases, so one index serves both.
  for (std::size_t i = 0; i < objects.size(); ++i)
    EXPECT_NEAR(objects[i]->transform()->position().y, cases[i].restHeight, 0.03f) << cases[i].name;
}

TEST_F(PhysicsScene, MovingTheTransformTeleportsTheBody) {
  makeGroundBox({0, 0, 0}, {50, 1, 50});
  GameObject* crate = box("Crate", {0, 0.5f, 0});
  auto* body = crate->addComponent<Rigidbody>();
  run(1);
  // The height stays at 0.5, so the crate arrives already resting and neither falls nor gets
  // pushed out of the ground.
  crate->transform()->setPosition({10, 0.5f, 3});
  run(0.2f);
  // Body and transform are checked separately: if the body kept its old pose, it could drag the
  // transform back on the next step.
  EXPECT_TRUE(approxEqual(body->position(), {10, 0.5f, 3}, 0.02f));
  EXPECT_TRUE(approxEqual(crate->transform()->position(), {10, 0.5f, 3}, 0.02f));
}

TEST_F(PhysicsScene, TriggerEventsFollowTheRigidBodyRule) {
  // A static trigger and a dynamic body, a kinematic trigger sweeping a static box, a dynamic
  // trigger falling through a static box, and two statics (no body: no event).
  struct Case {
    const char* name;
    bool triggerKinematic, triggerDynamic, otherDynamic;
    int expectedEnters;
  };
  const Case cases[] = {
      {"static trigger, dynamic box", false, false, true, 1},
      {"kinematic trigger, static box", true, false, false, 1},
      {"dynamic trigger, static box", false, true, false, 1},
      {"static trigger, static box", false, false, false, 0},
  };
  float x = 0;
  struct Built {
    // Points into the cases array, which outlives the built list. The loop that fills it iterates
    // by reference, so the address is that of the array element and not of a temporary copy.
    const Case* c;
    ContactLog *zone, *other;
    GameObject *zoneObject, *otherObject;
  };
  std::vector<Built> built;
  for (const Case& c : cases) {
    GameObject* zone = trigger("Zone", {x, 5, 0}, {2, 2, 2});
    GameObject* other = box("Other", {x, 5, 6});
    if (c.triggerKinematic || c.triggerDynamic) {
      auto* rb = zone->addComponent<Rigidbody>();
      rb->setIsKinematic(c.triggerKinematic);
      // Without gravity the pair stays at the same height and meets through motion along z alone.
      rb->setUseGravity(false);
      rb->setVelocity({0, 0, 4});  // a dynamic trigger drifts through
    }
    if (c.otherDynamic) {
      auto* rb = other->addComponent<Rigidbody>();
      rb->setUseGravity(false);
      rb->setVelocity({0, 0, -4});
    }
    built.push_back({&c, zone->addComponent<ContactLog>(), other->addComponent<ContactLog>(), zone, other});
    // Twenty units between pairs keeps each zone, 2 wide, away from the other cases, so a log
    // hears its own partner only.
    x += 20;
  }
  // One side of each pair moves 0.08 per frame, either by 4 units per second times 0.02 or by
  // translate. Over 150 frames that is 12 units. The centres start 6 apart and overlap while they
  // are less than 1.5 apart, so contact begins after about 4.5 units and ends after about 7.5,
  // well before the loop stops.
  for (int frame = 0; frame < 150; ++frame) {
    for (const Built& b : built) {
      // The condition below holds for the kinematic trigger and for the pair of statics. In the
      // other two cases a dynamic body already supplies the motion, and moving the zone as well
      // would change the timing.
      const Case& c = *b.c;
      // Statics and the kinematic trigger are moved by their transforms.
      if (!c.triggerDynamic && (c.triggerKinematic || !c.otherDynamic))
        b.zoneObject->transform()->translate({0, 0, 0.08f}, Space::World);
    }
    engine.frame(0.02);
  }
  for (const Built& b : built) {
    SCOPED_TRACE(b.c->name);
    EXPECT_EQ(b.zone->triggerEnters, b.c->expectedEnters);
    EXPECT_EQ(b.other->triggerEnters, b.c->expectedEnters);
    EXPECT_EQ(b.zone->triggerExits, b.c->expectedEnters) << "passed through and out";
    EXPECT_EQ(b.other->triggerExits, b.c->expectedEnters);
    // The pair of statics expects no events, so a stay count is required only where an enter is.
    if (b.c->expectedEnters > 0) {
      EXPECT_GT(b.zone->triggerStays, 0);
    }
    EXPECT_EQ(b.zone->collisionEnters + b.other->collisionEnters, 0) << "a trigger never collides";
  }
}

TEST_F(PhysicsScene, EachColliderOfABodyEntersATriggerOnceAndTheBodyHearsThem) {
  GameObject* zone = trigger("Zone", {0, 0, 0}, {4, 4, 4});
  auto* zoneLog = zone->addComponent<ContactLog>();
  GameObject* car = GameObject::create("Car");
  car->transform()->setPosition({0, 0, -10});
  // The parts are 1.5 deep with centres 1.6 apart, so they stay separate shapes with a gap of 0.1,
  // and each crosses the zone's face at its own time.
  for (float z : {-0.8f, 0.8f}) {
    GameObject* part = GameObject::create("Part", car->transform());
    part->transform()->setLocalPosition({0, 0, z});
    part->addComponent<BoxCollider>(Vector3(1, 1, 1.5f));
  }
  // The body sits on the parent, which has no collider of its own, so the contacts carLog counts
  // come from the children.
  auto* rb = car->addComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->setVelocity({0, 0, 5});
  auto* carLog = car->addComponent<ContactLog>();
  // In 1.8 seconds at 5 units per second the car goes from z = -10 to -1. The front part then
  // spans -0.95 to 0.55 and the rear part -2.55 to -1.05, so both overlap the zone, which starts
  // at -2, and neither has left it.
  run(1.8f);
  EXPECT_EQ(zoneLog->triggerEnters, 2) << "one entry per collider";
  EXPECT_EQ(carLog->triggerEnters, 2) << "the body's object hears its children's contacts";
  EXPECT_EQ(carLog->entered, (std::vector<std::string>{"Zone", "Zone"}));
  EXPECT_EQ(zoneLog->triggerExits, 0) << "still inside";
}

TEST_F(PhysicsScene, ADestroyedOrDeactivatedColliderLeavesTheTrigger) {
  auto* zoneLog = trigger("Zone", {0, 0, 0}, {4, 4, 4})->addComponent<ContactLog>();
  GameObject* a = box("A", {1, 0, 0});
  GameObject* b = box("B", {-1, 0, 0});
  // With gravity off, both boxes stay inside the zone, and the gap of 1 between them keeps them
  // from touching each other.
  for (GameObject* o : {a, b}) o->addComponent<Rigidbody>()->setUseGravity(false);
  run(0.1f);
  ASSERT_EQ(zoneLog->triggerEnters, 2);
  destroy(a);
  // The exit after destroy is checked two frames later, whereas the deactivation below is checked
  // with no frame in between.
  run(0.04f);
  EXPECT_EQ(zoneLog->triggerExits, 1);
  b->setActive(false);
  EXPECT_EQ(zoneLog->triggerExits, 2) << "at once, not a step later";
  run(0.1f);
  // Later steps must not report the same departure again, nor count the inactive box as entering.
  EXPECT_EQ(zoneLog->triggerExits, 2);
  EXPECT_EQ(zoneLog->triggerEnters, 2);
}

TEST_F(PhysicsScene, HeadOnHitReportsNormalRelativeVelocityAndImpulse) {
  GameObject* a = box("A", {0, 0, -3});
  GameObject* b = box("B", {0, 0, 3});
  Rigidbody* ra = a->addComponent<Rigidbody>();
  Rigidbody* rb = b->addComponent<Rigidbody>();
  for (Rigidbody* r : {ra, rb}) r->setUseGravity(false);
  ra->setVelocity({0, 0, 6});
  rb->setVelocity({0, 0, -4});
  auto* logA = a->addComponent<ContactLog>();
  auto* logB = b->addComponent<ContactLog>();
  // The facing sides start 5 apart and close at 6 + 4 = 10 units per second, so they meet after
  // about half a second.
  run(1);
  ASSERT_EQ(logA->collisionEnters, 1);
  ASSERT_EQ(logB->collisionEnters, 1);
  const Collision& hitA = logA->firstHit;
  EXPECT_EQ(hitA.gameObject, b);
  EXPECT_EQ(hitA.rigidbody, rb);
  // The value is the listener's own velocity minus the other's: 6 - (-4) = 10 for A, and -4 - 6 =
  // -10 for B below.
  EXPECT_TRUE(approxEqual(hitA.relativeVelocity, {0, 0, 10}, 0.05f));
  EXPECT_LT(hitA.impulse.z, -1.0f) << "pushed back";
  // Must come before the loop, which would pass without checking anything on an empty list.
  ASSERT_FALSE(hitA.contacts.empty());
  for (const ContactPoint& c : hitA.contacts) {
    // The normal points from the other collider towards the listener, so A, on the lower z side,
    // sees -z and B sees +z.
    EXPECT_TRUE(approxEqual(c.normal, {0, 0, -1}, 1e-3f));
    EXPECT_EQ(c.thisCollider, a->getComponent<Collider>());
    EXPECT_EQ(c.otherCollider, b->getComponent<Collider>());
    EXPECT_NEAR(c.point.z, hitA.contacts[0].point.z, 0.05f);
  }
  const Collision& hitB = logB->firstHit;
  EXPECT_TRUE(approxEqual(hitB.relativeVelocity, {0, 0, -10}, 0.05f));
  EXPECT_TRUE(approxEqual(hitB.contacts.at(0).normal, {0, 0, 1}, 1e-3f));
  // Each side is given the impulse that acts on itself, so the two are equal and opposite.
  EXPECT_NEAR(hitB.impulse.z, -hitA.impulse.z, 1e-3f);
}

TEST_F(PhysicsScene, RestingContactStaysAndLiftingEndsIt) {
  makeGroundBox({0, 0, 0}, {50, 1, 50});
  // The underside starts 0.1 above the ground, so there is a real landing to report as an enter.
  GameObject* crate = box("Crate", {0, 0.6f, 0});
  auto* body = crate->addComponent<Rigidbody>();
  auto* log = crate->addComponent<ContactLog>();
  run(1);
  EXPECT_EQ(log->collisionEnters, 1);
  EXPECT_GT(log->collisionStays, 10);
  EXPECT_EQ(log->firstHit.gameObject->name(), "Ground");
  // The ground has no Rigidbody, so the hit names its object but carries no body.
  EXPECT_EQ(log->firstHit.rigidbody, nullptr);
  EXPECT_TRUE(approxEqual(log->firstHit.contacts.at(0).normal, Vector3::up(), 1e-3f));
  body->setVelocity({0, 5, 0});
  // Under gravity of about 9.8, a launch at 5 units per second keeps the crate airborne for about
  // a second, so after 0.3 it has left and not landed again.
  run(0.3f);
  EXPECT_EQ(log->collisionExits, 1);
}

TEST_F(PhysicsScene, RaycastsHonourLayerMasksAndTheTriggerChoice) {
  GameObject* parent = GameObject::create("Parent");
  GameObject* near = box("Near", {0, 0, 5}, {2, 2, 1});
  // The parent stays at the origin, so Near keeps its place; the link is there for the root check
  // further down.
  near->transform()->setParent(parent->transform());
  GameObject* zone = trigger("Zone", {0, 0, 3}, {2, 2, 1});
  GameObject* hidden = box("Hidden", {0, 0, 2}, {2, 2, 1});
  // This box is closest to the ray's start but its layer is outside the default mask, so only the
  // case with every layer finds it.
  hidden->setLayer(kIgnoreRaycastLayer);
  GameObject* far = box("Far", {0, 0, 7}, {2, 2, 1});
  far->setLayer(8);
  auto* rb = far->addComponent<Rigidbody>();
  rb->setUseGravity(false);

  struct Case {
    const char* name;
    int mask;
    QueryTriggers triggers;
    float maxDistance;
    GameObject* expected;
    float distance;
  };
  // Distances run to the near face of a box 1 deep, half a unit before its centre: Zone at 3 gives
  // 2.5, Near at 5 gives 4.5, Far at 7 gives 6.5 and Hidden at 2 gives 1.5. The limit of 4 ends
  // before Near.
  const Case cases[] = {
      {"default mask sees triggers", kDefaultRaycastLayers, QueryTriggers::UseGlobal, Physics::kInfinity, zone, 2.5f},
      {"ignoring triggers", kDefaultRaycastLayers, QueryTriggers::Ignore, Physics::kInfinity, near, 4.5f},
      {"only layer 8", 1 << 8, QueryTriggers::Collide, Physics::kInfinity, far, 6.5f},
      {"every layer", kAllLayers, QueryTriggers::Ignore, Physics::kInfinity, hidden, 1.5f},
      {"too short", kDefaultRaycastLayers, QueryTriggers::Ignore, 4.0f, nullptr, 0},
  };
  // No frame has run by now, so the queries must find the colliders as they were just placed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // The direction has length 2, yet the expected distances are in world units, so the ray has to
    // be normalised first.
    const bool got = Physics::raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(got, c.expected != nullptr);
    EXPECT_EQ(Physics::raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, c.triggers), got);
    // The same ray in a fan, after one that meets nothing and before one of no length.
    const RayQuery fan[] = {{{0, 0, 0}, {1, 0, 0}, c.maxDistance}, {{0, 0, 0}, {0, 0, 2}, c.maxDistance}, {{0, 0, 0}, {0, 0, 1}, 0}};
    RaycastHit fanHits[3];
    // The return value counts the rays that hit, and results keep the order of the rays, so a miss
    // leaves an empty slot and does not shift the next one.
    EXPECT_EQ(Physics::raycastFan(fan, fanHits, c.mask, c.triggers), got ? 1 : 0);
    EXPECT_EQ(fanHits[0].collider, nullptr);
    EXPECT_EQ(fanHits[1].collider, got ? hit.collider : nullptr);
    EXPECT_EQ(fanHits[1].distance, hit.distance);
    EXPECT_EQ(fanHits[2].collider, nullptr);
    // A miss has no collider to look into.
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_TRUE(approxEqual(hit.point, {0, 0, c.distance}, 1e-3f));
    EXPECT_TRUE(approxEqual(hit.normal, {0, 0, -1}, 1e-3f));
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kDefaultRaycastLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.root(), parent);
  EXPECT_EQ(hit.rigidbody, nullptr);
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 8));
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.transform, far->transform());
  // The mask admits only Far, so leaving out its body leaves nothing to hit.
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 8, QueryTriggers::Ignore, rb))
      << "a body looks through itself";
  const RayQuery ahead[] = {{{0, 0, 0}, {0, 0, 1}, 100}};
  EXPECT_EQ(Physics::raycastFan(ahead, std::span(&hit, 1), 1 << 8, QueryTriggers::Ignore, rb), 0) << "in a fan too";

  std::vector<std::string> names;
  for (const RaycastHit& h : Physics::raycastAll({0, 0, 0}, {0, 0, 1})) names.push_back(h.collider->gameObject()->name());
  // Results come nearest first, and Hidden is absent because the default mask applies here too.
  EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Near", "Far"}));
  Physics::setQueriesHitTriggers(false);
  // With the global choice off, the trigger drops out and Near and Far remain.
  EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {0, 0, 1}).size(), 2u);
}

// The ground ray against the world's ray over each kind of ground: the same hit or miss, on the
// same collider, at the same point.
TEST_F(PhysicsScene, AGroundRayFindsWhatTheWorldsRayFinds) {
  GameObject* ground = GameObject::create("Terrain");
  // The terrain is 64 wide from this corner, so it covers -32 to 32 on x and z. With 65 samples a
  // side the grid points fall on whole numbers: (3, 4) is a vertex and (3.5, 4.5) the middle of a
  // cell.
  ground->transform()->setPosition({-32, -5, -32});
  auto* terrain = ground->addComponent<TerrainCollider>(testing::makeHills(65, {64, 10, 64}, 0.8f));
  auto groundAt = [&](float x, float z) {
    float h = 0;  // 0 off the terrain
    terrain->sampleHeight({x, 0, z}, h);
    return h;
  };
  box("Crate", {10, groundAt(10, 10) + 0.25f, 10}, {1, 0.5f, 1});
  testing::makeFloor({-10, groundAt(-10, 10) + 0.2f, 10}, 1);
  GameObject* car = box("Car", {10, groundAt(10, -10) + 0.5f, -10}, {2, 0.6f, 4});
  car->setLayer(8);
  car->addComponent<Rigidbody>()->setUseGravity(false);
  trigger("Zone", {-10, groundAt(-10, -10) + 0.5f, -10}, {2, 1, 2});
  engine.frame(0.02);  // the car's body takes its place
  // Clears the bit of layer 8 and keeps the rest.
  const int notCars = ~(1 << 8);

  struct Case {
    const char* name;
    Vector3 over;  // x and z of the ray; y: its start above the terrain
    Vector3 direction;
    float length;
    int mask;
    QueryTriggers triggers;
    const char* expected;  // the object hit, null for none
  };
  // Start heights are relative to the terrain, which is what makes the short cases work: from 0.4
  // above, a ray of 0.3 stops 0.1 short, and a start of -0.1 is already below the surface.
  const Case cases[] = {
      {"terrain, over a vertex (six triangles meet)", {3, 0.4f, 4}, {0, -1, 0}, 1, kDefaultRaycastLayers, QueryTriggers::UseGlobal, "Terrain"},
      {"terrain, over a diagonal", {3.5f, 0.4f, 4.5f}, {0, -1, 0}, 1, kDefaultRaycastLayers, QueryTriggers::UseGlobal, "Terrain"},
      {"terrain, a tilted ray", {-20, 0.4f, 17}, {0.3f, -1, -0.2f}, 1, kDefaultRaycastLayers, QueryTriggers::Ignore, "Terrain"},
      {"terrain, short of it", {3, 0.4f, 4}, {0, -1, 0}, 0.3f, kDefaultRaycastLayers, QueryTriggers::Ignore, nullptr},
      {"terrain, from under it", {3, -0.1f, 4}, {0, -1, 0}, 1, kDefaultRaycastLayers, QueryTriggers::Ignore, nullptr},
      {"off the terrain", {40, 0.4f, 0}, {0, -1, 0}, 1, kDefaultRaycastLayers, QueryTriggers::Ignore, nullptr},
      {"box", {10.2f, 1, 9.9f}, {0, -1, 0}, 2, kDefaultRaycastLayers, QueryTriggers::Ignore, "Crate"},
      {"mesh", {-10.3f, 1, 10.4f}, {0.1f, -1, 0}, 2, kDefaultRaycastLayers, QueryTriggers::Ignore, "Floor"},
      {"a car's layer, left out", {10.5f, 1.5f, -9}, {0, -1, 0}, 2, notCars, QueryTriggers::Ignore, "Terrain"},
      {"a car's layer, taken", {10.5f, 1.5f, -9}, {0, -1, 0}, 2, kDefaultRaycastLayers, QueryTriggers::Ignore, "Car"},
      {"a trigger, ignored", {-10, 1.5f, -10}, {0, -1, 0}, 2, kDefaultRaycastLayers, QueryTriggers::Ignore, "Terrain"},
      {"a trigger, seen", {-10, 1.5f, -10}, {0, -1, 0}, 2, kDefaultRaycastLayers, QueryTriggers::Collide, "Zone"},
      {"terrain on a layer left out", {3, 0.4f, 4}, {0, -1, 0}, 1, 1 << 8, QueryTriggers::Ignore, nullptr},
      {"sideways, as the world's ray", {3, 0.1f, 4}, {1, -0.1f, 0}, 30, kDefaultRaycastLayers, QueryTriggers::Ignore, "Terrain"},
      {"straight down from the sky", {3, 200, 4}, {0, -1, 0}, Physics::kInfinity, kDefaultRaycastLayers, QueryTriggers::Ignore, "Terrain"},
      {"no direction", {3, 0.4f, 4}, {0, 0, 0}, 1, kDefaultRaycastLayers, QueryTriggers::Ignore, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 from{c.over.x, groundAt(c.over.x, c.over.z) + c.over.y, c.over.z};
    // This local hides the fixture's world for the rest of the loop body.
    RaycastHit world, ground;
    ground.distance = -1;  // a miss clears the hit
    const bool found = Physics::raycast(from, c.direction, world, c.length, c.mask, c.triggers);
    // Stops the test on a mismatch, because the checks below read through the colliders of both
    // hits.
    ASSERT_EQ(Physics::raycastGround(from, c.direction, ground, c.length, c.mask, c.triggers), found);
    ASSERT_EQ(found, c.expected != nullptr);
    if (!found) {
      EXPECT_EQ(ground.distance, 0);
      continue;
    }
    EXPECT_EQ(ground.collider->gameObject()->name(), c.expected);
    EXPECT_EQ(ground.collider, world.collider);
    EXPECT_EQ(ground.rigidbody, world.rigidbody);
    EXPECT_EQ(ground.transform, world.transform);
    EXPECT_NEAR(ground.distance, world.distance, 1e-4f);
    EXPECT_TRUE(approxEqual(ground.point, world.point, 1e-4f)) << ::testing::PrintToString(ground.point) << " " << ::testing::PrintToString(world.point);
    EXPECT_TRUE(approxEqual(ground.normal, world.normal, 1e-4f)) << ::testing::PrintToString(ground.normal) << " " << ::testing::PrintToString(world.normal);
  }

  // Rays all over the bumpy terrain, tilted every way and ending above or below it: the same
  // triangles as the collision shape, its edges and its diagonals included.
  int hits = 0;
  for (int i = 0; i < 4000; ++i) {
    // Multiples of an irrational fraction, wrapped into 0 to 1, spread the points evenly and
    // identically on each run. For i = 1, x is -31.9 + 63.8 * 0.618, about 7.53. The range stops
    // 0.1 inside the terrain's edge.
    const float x = -31.9f + 63.8f * Mathf::repeat(float(i) * 0.6180339f, 1);
    const float z = -31.9f + 63.8f * Mathf::repeat(float(i) * 0.7548776f, 1);
    const Vector3 from{x, groundAt(x, z) + 0.5f, z};
    const Vector3 dir{0.4f * std::sin(float(i)), -1, 0.4f * std::cos(float(i) * 1.3f)};
    // Every third ray is too short to drop the 0.5 to the ground below its start, so misses are
    // compared as well as hits.
    const float length = i % 3 == 0 ? 0.3f : 1.5f;
    const std::string ray = ::testing::PrintToString(from) + " along " + ::testing::PrintToString(dir);
    RaycastHit world, ground;
    const bool found = Physics::raycast(from, dir, world, length);
    ASSERT_EQ(Physics::raycastGround(from, dir, ground, length), found) << ray;
    if (!found) continue;
    ++hits;
    ASSERT_TRUE(approxEqual(ground.point, world.point, 1e-4f)) << ray;
    ASSERT_TRUE(approxEqual(ground.normal, world.normal, 1e-4f)) << ray;
  }
  // Guards against a loop that agrees only on misses: 2666 of the 4000 rays are long, and most of
  // them must land.
  EXPECT_GT(hits, 2000);
}

TEST_F(PhysicsScene, FrozenPositionStillTurns) {
  GameObject* crate = box("Crate", {0, 2, 0});
  auto* body = crate->addComponent<Rigidbody>();
  body->setConstraints(RigidbodyConstraints::FreezePosition);
  // The push along z acts 0.5 to the side of the centre, so it gives a turning impulse of 100
  // about the vertical axis as well as a shove.
  body->addForceAtPosition({0, 0, 200}, {0.5f, 2, 0}, ForceMode::Impulse);
  run(0.5f);
  EXPECT_TRUE(approxEqual(crate->transform()->position(), {0, 2, 0}, 1e-4f)) << "gravity and the push do not move it";
  EXPECT_GT(Quaternion::angle(crate->transform()->rotation(), Quaternion::identity()), 10.0f);
  body->setConstraints(RigidbodyConstraints::FreezeRotation);
  // Removes the spin left from the first half, so the rotation saved next is a fair baseline for
  // the second push.
  body->setAngularVelocity({});
  const Quaternion turned = crate->transform()->rotation();
  body->addForceAtPosition({0, 0, 200}, {0.5f, 2, 0}, ForceMode::Impulse);
  run(0.5f);
  // The new constraint replaces the old one: position is free again, and half a second of falling
  // takes the crate down by more than 1.
  EXPECT_LT(crate->transform()->position().y, 1.0f) << "falls";
  EXPECT_TRUE(approxEqual(crate->transform()->rotation(), turned, 1e-4f));
}

TEST_F(PhysicsScene, ForceModesScaleWithMassOrNot) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // after one step of a 10 N (or 10 m/s...) push on 2 kg
  };
  // Force and Acceleration act over the step of 0.02, while Impulse and VelocityChange act at
  // once; Force and Impulse are divided by the mass. The speeds are 0.1, 0.2, 5 and 10.
  const Case cases[] = {{ForceMode::Force, 10.0f / 2 * 0.02f},
                        {ForceMode::Acceleration, 10.0f * 0.02f},
                        {ForceMode::Impulse, 10.0f / 2},
                        {ForceMode::VelocityChange, 10.0f}};
  for (const Case& c : cases) {
    GameObject* o = box("Crate", {0, 0, 0});
    auto* body = o->addComponent<Rigidbody>();
    body->setMass(2);
    body->setUseGravity(false);
    body->addForce({10, 0, 0}, c.mode);
    engine.frame(0.02);
    EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-4f) << int(c.mode);
    // Removed at once, since the next crate is created at the same spot and would overlap this
    // one.
    destroyImmediate(o);
  }
}

TEST_F(PhysicsScene, IgnoredLayersPassThroughEachOther) {
  makeGroundBox({0, 0, 0}, {50, 1, 50})->setLayer(10);
  GameObject* ghost = box("Ghost", {0, 1, 0});
  ghost->setLayer(9);
  ghost->addComponent<Rigidbody>();
  GameObject* solid = box("Solid", {3, 1, 0});
  solid->addComponent<Rigidbody>();
  Physics::ignoreLayerCollision(9, 10);
  // Asked in reverse order to show that the setting belongs to the pair, whichever layer is named
  // first.
  EXPECT_TRUE(Physics::getIgnoreLayerCollision(10, 9));
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(9, 9));
  run(1);
  EXPECT_LT(ghost->transform()->position().y, -1.0f);
  // The other box lands on the same ground, so the ghost's fall is due to the ignored pair and not
  // to a missing floor.
  EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsScene, TerrainCarriesBodiesAndItsWeightMapToItsEdges) {
  auto data = testing::makeHills(65, {64, 10, 64});
  GameObject* ground = GameObject::create("Terrain");
  ground->transform()->setPosition({-32, -5, -32});
  auto* terrain = ground->addComponent<TerrainCollider>(data);
  GameObject* ball = GameObject::create("Ball");
  ball->transform()->setPosition({3, 10, 4});
  ball->addComponent<SphereCollider>(0.5f);
  ball->addComponent<Rigidbody>();
  run(3);
  float h = 0;
  ASSERT_TRUE(terrain->sampleHeight({3, 0, 4}, h));
  // The height is read under the drop point, not under the ball, so the tolerance leaves room for
  // some rolling.
  EXPECT_NEAR(ball->transform()->position().y, h + 0.5f, 0.2f) << "rests on (or rolls over) the ground";
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({-10, 20, 7}, Vector3::down(), hit));
  // The y passed in is 0, not the ground's height: x and z choose the spot.
  ASSERT_TRUE(terrain->sampleHeight({-10, 0, 7}, h));
  EXPECT_NEAR(hit.point.y, h, 1e-3f) << "the direct height read matches the collision shape";
  EXPECT_EQ(hit.collider, terrain);

  std::vector<float> w;
  EXPECT_TRUE(terrain->terrainWeightsAt({-32, 0, 0}, w));
  ASSERT_EQ(w.size(), 2u);
  // The first weight runs from 0 at the low x edge to 1 at the high x edge, and the two weights
  // add up to 1.
  EXPECT_NEAR(w[0], 0.0f, 1e-6f);
  EXPECT_TRUE(terrain->terrainWeightsAt({32, 0, 32}, w)) << "the far corner is inside";
  EXPECT_NEAR(w[0], 1.0f, 1e-6f);
  EXPECT_NEAR(w[0] + w[1], 1.0f, 1e-6f);
  // Just past either edge, far beyond any grid index, and not a number. The last matters because
  // comparisons with NaN are false, so a check for being outside would not catch it, unlike one
  // for being inside.
  for (Vector3 outside : {Vector3(32.01f, 0, 0), Vector3(0, 0, -32.01f), Vector3(1e9f, 0, 0),
                          Vector3(std::nanf(""), 0, 0)}) {
    // Filled beforehand so that the empty check proves a failed call clears old weights.
    w = {1, 2, 3};
    EXPECT_FALSE(terrain->terrainWeightsAt(outside, w));
    EXPECT_TRUE(w.empty());
  }
}

}  // namespace
}  // namespace engine
