// Navigation: mesh building, path queries and crowd agents on small handmade worlds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

// Adds a closed box, with vertices 0 to 3 at the bottom and 4 to 7 at the top. Its area is
// walkable by default, so a platform's top becomes floor of its own; walls pass notWalkable.
void addBox(NavigationSystem& nav, Vector3 lo, Vector3 hi, int area = NavArea::walkable) {
  const std::vector<Vector3> v = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                                  {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  const std::vector<int> i = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                              1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  nav.addSource(v, i, area);
}

// Height is left out because the mesh follows the ground only roughly, as the 0.25 m allowances on
// y in these tests show.
float flatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A 20 x 20 floor centred on the origin; optionally a wall across it (x -0.5..0.5, z -6..6) and a
// raised platform nobody can climb (x 5..9, z 5..9, 3 high).
struct NavWorld {
  // nav is a reference to a service that the engine owns. Members are built in the order they are
  // declared, so engine must stay above nav.
  explicit NavWorld(bool obstacles = true) : nav(engine.addService(std::make_unique<NavigationSystem>())) {
    const std::vector<Vector3> floor = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    const std::vector<int> tris = {0, 1, 2, 0, 2, 3};
    nav.addSource(floor, tris);
    if (obstacles) {
      addBox(nav, {-0.5f, 0, -6}, {0.5f, 2, 6}, NavArea::notWalkable);
      addBox(nav, {5, 0, 5}, {9, 3, 9});
    }
    // An EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    EXPECT_TRUE(nav.bake());
  }
  // The position is set before the component is added, since an agent joins the mesh as it is
  // added. With updatePosition false it only proposes a velocity and leaves moving the transform
  // to the test.
  NavMeshAgent* agent(Vector3 at, bool updatePosition = true) {
    GameObject* go = GameObject::create("agent");
    go->transform()->setPosition(at);
    auto* a = go->addComponent<NavMeshAgent>();
    a->updatePosition = updatePosition;
    return a;
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine.frame(1.0 / 60);
  }
  Engine engine;
  NavigationSystem& nav;
};

bool crossesWall(Vector3 a, Vector3 b) {
  // Samples the segment: any point inside the wall's footprint is a fault.
  for (int i = 0; i <= 100; ++i) {
    const Vector3 p = a + (b - a) * (float(i) / 100.0f);
    // The comparisons are strict, so a point exactly on a face is no fault. For a 10 m segment the
    // samples are 0.1 m apart, well below the wall's thickness of 1 m.
    if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 6.0f) return true;
  }
  return false;
}

TEST(NavQueries, PathGoesAroundTheWall) {
  NavWorld w;
  NavPath path;
  ASSERT_TRUE(w.nav.calculatePath({-5, 0, 0}, {5, 0, 0}, path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  // Start, at least one turn and the end: a path of two corners would go straight through the
  // wall.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(path.corners.front().x, -5, 0.01f);
  EXPECT_NEAR(path.corners.back().x, 5, 0.01f);
  for (std::size_t i = 1; i < path.corners.size(); ++i)
    EXPECT_FALSE(crossesWall(path.corners[i - 1], path.corners[i])) << "segment " << i;
  // Around the end of the wall, kept clear by the agent radius: about 2 * hypot(5, 6.5).
  EXPECT_GT(path.length(), 16.0f);
  // 2 * hypot(5, 6.5) is 16.4, where 6.5 is the wall's end at 6 plus the agent radius of 0.5. The
  // straight line would be just 10.
  EXPECT_LT(path.length(), 17.5f);
}

TEST(NavQueries, PathToAnUnreachablePlaceIsPartialAndEndsNearIt) {
  NavWorld w;
  NavPath path;
  // The platform's top has floor of its own but no way up, so the goal itself is found and only
  // the route to it is missing.
  ASSERT_TRUE(w.nav.calculatePath({-5, 0, 0}, {7, 3, 7}, path));  // on top of the platform
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  const Vector3 end = path.corners.back();
  EXPECT_NEAR(end.y, 0, 0.3f);
  // The mesh stops 2 + 0.5 = 2.5 m from the platform's centre; at a corner that is 2.5 * sqrt(2) =
  // 3.54 m.
  EXPECT_LT(flatDistance(end, {7, 0, 7}), 3.6f);  // platform half size 2, radius 0.5, at most at a corner
  EXPECT_GT(flatDistance(end, {7, 0, 7}), 2.0f);  // outside the platform's foot
}

TEST(NavQueries, SamplePositionSnapsToTheSurface) {
  NavWorld w;
  NavHit hit;
  ASSERT_TRUE(w.nav.samplePosition({2, 1.5f, 3}, 2.0f, hit));
  EXPECT_NEAR(hit.position.x, 2, 1e-3f);
  EXPECT_NEAR(hit.position.z, 3, 1e-3f);
  EXPECT_NEAR(hit.position.y, 0, 0.25f);
  EXPECT_NEAR(hit.distance, 1.5f, 0.25f);
  EXPECT_TRUE(hit.hit);

  EXPECT_FALSE(w.nav.samplePosition({2, 5, 3}, 1.0f, hit)) << "farther than maxDistance";
  // hit still held the earlier success, so a failed query must clear the flag rather than leave
  // the struct alone.
  EXPECT_FALSE(hit.hit);
  EXPECT_FALSE(w.nav.samplePosition({0, 1, 0}, 0.4f, hit)) << "inside the wall, nearest floor 1 m off";
}

TEST(NavQueries, RaycastStopsAtTheWall) {
  NavWorld w;
  NavHit hit;
  EXPECT_TRUE(w.nav.raycast({-5, 0, 0}, {5, 0, 0}, hit));
  EXPECT_NEAR(hit.position.x, -1.0f, 0.3f);  // the wall face less the agent radius
  // The normal points out of the wall, back towards where the ray came from.
  EXPECT_NEAR(hit.normal.x, -1.0f, 0.05f);
  EXPECT_NEAR(hit.distance, 4.0f, 0.3f);

  EXPECT_FALSE(w.nav.raycast({-5, 0, -8}, {5, 0, -8}, hit)) << "the lane past the wall's end is open";
  // When nothing is in the way, the reported position is the end of the ray.
  EXPECT_NEAR(hit.position.x, 5.0f, 1e-3f);
}

TEST(NavBuild, TerrainHeightsFollowColumnsAlongXAndRowsAlongZ) {
  Engine engine;
  auto& nav = engine.addService(std::make_unique<NavigationSystem>());
  TerrainData terrain;
  terrain.heightmapResolution = 21;
  terrain.size = {20, 10, 20};
  // Heights are stored row by row, with x running fastest. The last column holds 0.2 of the
  // terrain's 10 m height, which is 2 m.
  for (int z = 0; z < 21; ++z)
    for (int x = 0; x < 21; ++x) terrain.heights.push_back(float(x) / 20.0f * 0.2f);  // rises 2 m along x
  nav.addTerrain(terrain, {100, 5, 100});
  ASSERT_TRUE(nav.bake());
  NavHit hit;
  // Here x is 5 m in and z is 15 m in. The height is 5 + 2 * 5 / 20 = 5.5, while swapped axes
  // would give 6.5. The second point turns the two round.
  ASSERT_TRUE(nav.samplePosition({105, 10, 115}, 6, hit));
  EXPECT_NEAR(hit.position.y, 5.5f, 0.25f);
  ASSERT_TRUE(nav.samplePosition({115, 10, 105}, 6, hit));
  EXPECT_NEAR(hit.position.y, 6.5f, 0.25f);
}

TEST(NavAgent, FollowingAgentProposesAVelocityTowardsItsNextCorner) {
  NavWorld w;
  NavMeshAgent* a = w.agent({-5, 0.3f, 0}, false);
  a->speed = 2.0f;
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->setDestination({5, 0, 0}));
  // The path is planned during a frame, not inside setDestination, so nothing can be read from it
  // until the frames below have run.
  EXPECT_TRUE(a->pathPending());
  w.run(3);
  EXPECT_FALSE(a->pathPending());
  ASSERT_TRUE(a->hasPath());

  NavPath path;
  ASSERT_TRUE(w.nav.calculatePath({-5, 0, 0}, {5, 0, 0}, path));
  // corners[0] is the start, so this is the direction of the first leg.
  const Vector3 towardsCorner = (path.corners[1] - path.corners[0]).normalized();
  const Vector3 desired = a->desiredVelocity();
  EXPECT_NEAR(desired.magnitude(), 2.0f, 0.2f);
  EXPECT_GT(Vector3::dot(desired.normalized(), towardsCorner), 0.95f);
  EXPECT_NEAR(a->transform()->position().x, -5, 1e-5f) << "the agent must not move its transform";
  EXPECT_NEAR(a->remainingDistance(), path.length(), 0.5f);

  // The transform moves by other means (physics): the agent goes with it and re-aims.
  a->transform()->setPosition({-3, 0.3f, -7.5f});
  w.run(1);
  EXPECT_LT(flatDistance(a->nextPosition(), {-3, 0, -7.5f}), 0.2f);
  EXPECT_GT(a->desiredVelocity().x, 1.5f) << "past the wall's end the way is straight on";
  for (int i = 0; i < 10; ++i) {
    // 0.05 m a frame is 3 m/s at 60 frames a second. That is more than the agent's speed of 2, so
    // a velocity of 3 can only come from the transform's motion.
    a->transform()->setPosition(a->transform()->position() + Vector3{0.05f, 0, 0});
    w.run(1);
  }
  EXPECT_NEAR(a->velocity().x, 3.0f, 0.2f) << "its velocity is the transform's motion, for the others to avoid";

  a->stop();
  // Stopping takes effect at once, without a frame, and keeps the path, so resume can carry on
  // after the next frame.
  EXPECT_EQ(a->desiredVelocity(), Vector3::zero());
  a->resume();
  w.run(1);
  EXPECT_GT(a->desiredVelocity().magnitude(), 1.0f);
  // Unlike stop, this gives up the path itself.
  a->resetPath();
  w.run(1);
  EXPECT_FALSE(a->hasPath());
  EXPECT_LT(a->desiredVelocity().magnitude(), 1e-3f);
}

TEST(NavAgent, MovingAgentArrivesWithinStoppingDistanceAndStops) {
  NavWorld w;
  NavMeshAgent* a = w.agent({-5, 0, 0});
  a->stoppingDistance = 1.0f;
  NavPath path;
  ASSERT_TRUE(w.nav.calculatePath({-5, 0, 0}, {5, 0, 0}, path));
  // Worked out before the agent sets off, because it is compared with the way the agent faces
  // after arriving.
  const Vector3 lastLeg = (path.corners.back() - path.corners[path.corners.size() - 2]).normalized();
  ASSERT_TRUE(a->setDestination({5, 0, 0}));
  Time::setTimeScale(0);
  w.run(30);
  EXPECT_TRUE(a->hasPath()) << "planning goes on while time stands still";
  EXPECT_EQ(flatDistance(a->transform()->position(), {-5, 0, 0}), 0.0f) << "moving does not";
  // The time scale is static, so it must go back to 1 both for the run below and for later tests.
  Time::setTimeScale(1);
  Vector3 last = a->transform()->position();
  bool crossed = false;
  for (int i = 0; i < 600; ++i) {
    w.run(1);
    // Checks the segment between two frames, which would catch a jump over the wall that the
    // positions alone might miss.
    crossed |= crossesWall(last, a->transform()->position());
    last = a->transform()->position();
  }
  EXPECT_FALSE(crossed);
  // The stopping distance of 1 m plus 0.15 m of slack.
  EXPECT_LE(flatDistance(last, {5, 0, 0}), 1.15f);
  EXPECT_LE(a->remainingDistance(), 1.15f);
  // Arriving does not drop the path; the agent just stops asking for motion.
  EXPECT_TRUE(a->hasPath());
  EXPECT_LT(a->velocity().magnitude(), 0.05f);
  EXPECT_EQ(a->desiredVelocity(), Vector3::zero());
  EXPECT_GT(Vector3::dot(a->transform()->forward(), lastLeg), 0.95f) << "it faces along its last leg";
  w.run(60);
  EXPECT_LT(flatDistance(a->transform()->position(), last), 0.05f) << "it stays stopped";
}

TEST(NavAgent, DestinationOffTheMeshIsClampedToTheNearestReachablePoint) {
  struct Case {
    const char* name;
    Vector3 destination;
  };
  const Case cases[] = {
      {"beyond the floor's edge", {13, 0, -8}},
      {"high above the floor", {-8, 6, -8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavWorld w;
    NavHit nearest;
    ASSERT_TRUE(w.nav.samplePosition(c.destination, 10, nearest));
    // Makes sure that the destination really is off the mesh, so that the clamping is what gets
    // tested.
    EXPECT_GT(Vector3::distance(nearest.position, c.destination), 3.0f);
    NavMeshAgent* a = w.agent({-5, 0, -8});
    a->speed = 5.0f;
    a->stoppingDistance = 0.2f;
    ASSERT_TRUE(a->setDestination(c.destination));
    // 480 frames are 8 s, enough for 40 m at 5 m/s, while the floor is only 20 m wide.
    w.run(480);
    EXPECT_LT(flatDistance(a->transform()->position(), nearest.position), 0.35f);
    EXPECT_EQ(a->desiredVelocity(), Vector3::zero()) << "it has arrived";
  }
  NavWorld w;
  NavMeshAgent* a = w.agent({-5, 0, -8});
  // 30 m beyond the floor's edge, too far to be clamped. The call is refused and must not leave a
  // path behind.
  EXPECT_FALSE(a->setDestination({40, 0, 0})) << "no mesh within the search extents";
  EXPECT_FALSE(a->hasPath());
}

TEST(NavAgent, TwoAgentsHeadOnPassEachOther) {
  NavWorld w(false);
  // Both start on the line z = 0 and swap places, so their straight paths coincide and neither
  // gets through unless someone gives way.
  NavMeshAgent* a = w.agent({-6, 0, 0});
  NavMeshAgent* b = w.agent({6, 0, 0});
  a->setDestination({6, 0, 0});
  b->setDestination({-6, 0, 0});
  float closest = 100.0f;
  for (int i = 0; i < 420; ++i) {
    w.run(1);
    // The least distance over the whole run matters, since at the end the two are far apart again.
    closest = std::min(closest, flatDistance(a->transform()->position(), b->transform()->position()));
  }
  // Their centres should stay 1 m apart; 0.1 m of overlap is tolerated.
  EXPECT_GT(closest, 0.9f) << "their radii are 0.5 each";
  EXPECT_LT(flatDistance(a->transform()->position(), {6, 0, 0}), 0.5f);
  EXPECT_LT(flatDistance(b->transform()->position(), {-6, 0, 0}), 0.5f);
}

TEST(NavAgent, AnAgentFollowingAnotherStillHeadsForItsDestination) {
  NavWorld w(false);
  // Two cars' agents in file, 4 m apart, carried down the floor at the same speed: nothing pushes
  // the rear one back off the front one.
  NavMeshAgent* front = w.agent({-4, 0.3f, 0}, false);
  NavMeshAgent* rear = w.agent({-8, 0.3f, 0}, false);
  for (NavMeshAgent* a : {front, rear}) {
    // With radii of 1 m the gap between the two is 4 - 2 = 2 m.
    a->radius = 1;
    a->speed = 1;
    ASSERT_TRUE(a->setDestination({9, 0, 0}));
  }
  for (int i = 0; i < 30; ++i) {
    // Carries both at 3 m/s, three times their own speed, so the distance between them stays at 4
    // m.
    for (NavMeshAgent* a : {front, rear}) a->transform()->setPosition(a->transform()->position() + Vector3{0.05f, 0, 0});
    w.run(1);
  }
  EXPECT_GT(rear->desiredVelocity().x, 0.7f);
  EXPECT_GT(front->desiredVelocity().x, 0.7f);
}

TEST(NavAgent, JoinsAndLeavesTheCrowdWithItsObject) {
  Engine engine;
  auto& nav = engine.addService(std::make_unique<NavigationSystem>());
  GameObject* go = GameObject::create("agent");
  auto* a = go->addComponent<NavMeshAgent>();
  // An agent may exist before the first mesh does. The bake below puts it on, with no call to the
  // agent.
  EXPECT_FALSE(a->isOnNavMesh()) << "no mesh yet";
  const std::vector<Vector3> floor = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  const std::vector<int> tris = {0, 1, 2, 0, 2, 3};
  nav.addSource(floor, tris);
  ASSERT_TRUE(nav.bake());
  EXPECT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->setDestination({5, 0, 5}));
  nav.addSource(floor, tris);
  ASSERT_TRUE(nav.bake()) << "a second bake moves the crowd onto the new mesh";
  EXPECT_TRUE(a->isOnNavMesh());
  engine.frame(1.0 / 60);
  // The destination set before the second bake survives it, and one frame is enough to have a path
  // again.
  EXPECT_TRUE(a->hasPath());
  go->setActive(false);
  EXPECT_FALSE(a->isOnNavMesh());
  go->setActive(true);
  EXPECT_TRUE(a->isOnNavMesh());
  // A refused warp reports false. The one below starts 2 m above the floor and moves the transform
  // down onto it.
  EXPECT_TRUE(a->warp({40, 0, 0}) == false);
  EXPECT_TRUE(a->warp({3, 2, 3}));
  EXPECT_LT(flatDistance(go->transform()->position(), {3, 0, 3}), 1e-3f);
  destroyImmediate(go);
  engine.frame(1.0 / 60);  // the crowd must not touch the gone agent

  const FieldInfo* speed = registry().findField("NavMeshAgent.stoppingDistance");
  ASSERT_NE(speed, nullptr);
  GameObject* other = GameObject::create("other");
  auto* b = other->addComponent<NavMeshAgent>();
  // Finds the field by its "Type.field" name and writes through it, so a value set by name has to
  // arrive in the member of this very component.
  speed->set(b, Value(2.5f));
  EXPECT_FLOAT_EQ(b->stoppingDistance, 2.5f);
}

// The driver's set-up: the agent sits on a child of the car, which the test moves as physics
// would, putting the child back in front of the car every frame.
TEST(NavAgent, FollowsItsTransformAndNeverMovesItsCar) {
  NavWorld w(false);
  for (bool updatePosition : {true, false}) {
    SCOPED_TRACE(updatePosition ? "moving agent" : "following agent");
    GameObject* car = GameObject::create("car");
    const Quaternion heading = Quaternion::euler(0, 45, 0);
    // The heading of 45 degrees, the car's motion and the destination all lie along the same
    // diagonal, so the agent's way on stays straight ahead.
    car->transform()->setPosition({-6, 0.5f, -6});
    car->transform()->setRotation(heading);
    GameObject* navigator = GameObject::create("Navigator");
    navigator->transform()->setParent(car->transform(), false);
    auto* agent = navigator->addComponent<NavMeshAgent>();
    agent->updatePosition = updatePosition;
    agent->speed = 1.0f;
    ASSERT_TRUE(agent->setDestination({6, 0, 6}));
    Vector3 carAt = car->transform()->position();
    for (int i = 0; i < 60; ++i) {
      carAt += Vector3{0.1f, 0, 0.1f};  // 8.5 m/s, far faster than the agent's own speed
      car->transform()->setPosition(carAt);
      // In the moving case the agent shifts its own transform, so the child is put back to 1.5 m
      // ahead of the car before each frame.
      navigator->transform()->setLocalPosition({0, 0, 1.5f});
      w.run(1);
      // Compared exactly: the agent may write to its own transform, but nothing may reach the
      // parent.
      ASSERT_EQ(car->transform()->position(), carAt) << "frame " << i;
      ASSERT_EQ(car->transform()->rotation(), heading) << "frame " << i;
    }
    // After 60 steps of 0.1 m the car has come from -6 to about 0 on both axes, and the child sits
    // 1.5 m further along the diagonal.
    const Vector3 front = car->transform()->transformPoint({0, 0, 1.5f});
    EXPECT_LT(flatDistance(agent->nextPosition(), front), 0.2f) << "within a frame of the car's motion";
    const Vector3 towards = Vector3{6 - front.x, 0, 6 - front.z}.normalized();
    EXPECT_GT(Vector3::dot(agent->desiredVelocity().normalized(), towards), 0.95f);
    // Removes the car with its child, so the second pass has no other agent to avoid.
    destroyImmediate(car);
  }
}

// Plays one fixed scene in a new world and records it. Two agents go round the wall in opposite
// directions and a third is moved by the test, so planning, avoidance and following a transform
// all feed the trace. It holds 240 frames * 3 agents * 3 values = 2160 numbers.
std::vector<float> crowdRun() {
  NavWorld w;
  std::vector<NavMeshAgent*> agents = {w.agent({-5, 0, 0}), w.agent({5, 0, 1}), w.agent({-5, 0, -8}, false)};
  agents[0]->setDestination({5, 0, 0});
  agents[1]->setDestination({-5, 0, 0});
  agents[2]->setDestination({5, 0, 8});
  std::vector<float> trace;
  for (int i = 0; i < 240; ++i) {
    w.run(1);
    // Stands in for physics by moving the third agent along the velocity it asks for, over the
    // same 1/60 s that a frame lasts.
    agents[2]->transform()->setPosition(agents[2]->transform()->position() + agents[2]->desiredVelocity() / 60.0f);
    for (NavMeshAgent* a : agents)
      for (float v : {a->transform()->position().x, a->transform()->position().z, a->desiredVelocity().x})
        trace.push_back(v);
  }
  return trace;
}

TEST(NavAgent, SameInputsGiveTheSameRun) {
  const std::vector<float> first = crowdRun();
  const std::vector<float> second = crowdRun();
  ASSERT_EQ(first.size(), second.size());
  // Exact equality, because a small difference feeds into the next frame and grows. The ASSERT
  // stops at the first value that differs; dividing its index by 9 gives the frame.
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "value " << i;
}

}  // namespace
}  // namespace engine
