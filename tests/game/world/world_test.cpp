// The generated rally map held to the race setup: the nine tracks chain start to start, their
// routes run on the road at grades the car climbs, their numbers fall along the way, and a car
// put on any start comes to rest on the road beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/ground_materials.h"
#include "game/race/vehicle/terrain_surface.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/world/car_model.h"
#include "game/world/duel_map.h"
#include "game/world/map_objects.h"
#include "game/world/map_store.h"
#include "game/world/rally_map.h"
#include "tests/game/race/yard_fixture.h"

namespace game {
namespace {

using engine::Vector2;
using engine::Vector3;

const RallyMap& rally() {
  static const RallyMap map = generateRallyMap();
  return map;
}

float flatDistance(Vector3 a, Vector3 b) { return (Vector2{a.x, a.z} - Vector2{b.x, b.z}).magnitude(); }

// The race tests' headless engine, with a scene of the test's own.
class Headless : public testing::Headless {
public:
  Headless() { engine.addService(std::make_unique<engine::NavigationSystem>()); }
  template <class Build>
  void load(Build build) {
    engine.scenes().registerScene(200, "world test", [build](engine::Scene&) { build(); });
    engine.scenes().loadSceneNow(200);
  }
};

// The collider straight under a point, if it is a road's.
bool onRoad(Vector3 p) {
  engine::RaycastHit hit;
  if (!engine::Physics::raycast(p + Vector3{0, 5, 0}, Vector3::down(), hit, 12, ~(1 << kVehicleLayer))) return false;
  const std::string& name = hit.collider->gameObject()->name();
  const auto& material = hit.collider->material();
  return (name == "Asphalt" && material == GroundMaterials::asphalt()) || (name == "Dirt" && material == GroundMaterials::dirt());
}

TEST(RallyMapTest, TracksChainFromStartToStartAndEndAtTheFixedFinishAndTheTenthMarker) {
  ASSERT_EQ(rally().tracks.size(), std::size_t(kRallyTracks));
  for (int k = 0; k < kRallyTracks; ++k) {
    SCOPED_TRACE(k);
    const TrackData& t = rally().tracks[std::size_t(k)];
    const Vector3 expected = k == 7 ? kTrack7Finish.position
                                    : k == 8 ? rallyTenthMarker().position : kRallyStartPoses[std::size_t(k + 1)].position;
    EXPECT_LT(flatDistance(t.finish.position, expected), 0.5f);
    EXPECT_LT(flatDistance(t.centreLine.front(), t.start.position), 0.5f);
    EXPECT_LT(flatDistance(t.centreLine.back(), t.finish.position), 1.0f);
    EXPECT_GE(t.length, 1500);
    EXPECT_LE(t.length, 4000);
    EXPECT_GE(t.nitroSpots.size(), std::size_t(1));
    EXPECT_EQ(t.bonusGates.size(), std::size_t(2));
    std::printf("[ figures ] track %d: %.0f m, %zu route points, %zu brake zones, %zu nitro spots\n", k, t.length,
                t.route.size(), t.brakeZones.size(), t.nitroSpots.size());
  }
  EXPECT_EQ(rally().tracks[7].finish.euler.x, kTrack7Finish.euler.x);
  std::printf("[ figures ] track 7's road passes %.1f m under its fixed finish\n",
              kTrack7Finish.position.y - rally().tracks[7].centreLine.back().y);
}

TEST(RallyMapTest, RouteNumbersFallAlongTheWayFromTheStartToOneAtTheFinish) {
  for (const TrackData& t : rally().tracks) {
    SCOPED_TRACE(t.index);
    ASSERT_GE(t.route.size(), std::size_t(15 + 5));
    EXPECT_LT(flatDistance(t.route.front().position, t.start.position), 1.0f);
    EXPECT_EQ(t.route.back().number, 1);
    for (std::size_t i = 1; i < t.route.size(); ++i) {
      EXPECT_EQ(t.route[i].number, t.route[i - 1].number - 1);
      EXPECT_GT(t.route[i].distance, t.route[i - 1].distance);
      // Each point faces the next one: the numbers fall the way the track is driven.
      const Vector3 ahead = t.route[i].position - t.route[i - 1].position;
      EXPECT_GT(Vector3::dot(t.route[i - 1].rotation * Vector3::forward(), ahead.normalized()), 0.5f);
    }
  }
}

TEST(RallyMapTest, RoutesClimbNoSteeperThanTheGradeOutsideTheStartsTilt) {
  for (const TrackData& t : rally().tracks) {
    SCOPED_TRACE(t.index);
    for (std::size_t i = 1; i < t.centreLine.size(); ++i) {
      const Vector3 a = t.centreLine[i - 1], b = t.centreLine[i];
      const float grade = std::fabs(b.y - a.y) / std::max(0.1f, flatDistance(a, b));
      // Start 3 stands nose down 7.6 degrees: its ground has that tilt for a few metres.
      const bool tiltedStart = flatDistance(a, kRallyStartPoses[3].position) < 10;
      ASSERT_LE(grade, tiltedStart ? 0.14f : kMaxRoadGrade) << "at " << a.x << ", " << a.z;
    }
  }
}

// Nothing solid stands on a road (gate posts stand beside it, walls well off), and the ground beside each road is
// dirt, the one the wheels then grip on, while its surface's collider carries its own material.
TEST(RallyMapTest, RoadsAreClearOfSceneryAndWallsAndTheirVergesAreDirt) {
  const MapGround& ground = rally().geometry.ground;
  const RoadIndex index(ground.roads);
  for (const SceneryCell& cell : rally().geometry.scenery)
    for (Vector3 v : cell.solid.vertices) {
      const RoadHit hit = index.nearest(v.x, v.z, 12);
      if (hit.road < 0 || hit.distance > std::fabs(hit.offset) + 1.5f) continue;  // none here, or past a road's end
      ASSERT_GT(std::fabs(hit.offset), ground.roads[std::size_t(hit.road)].halfWidth + 0.5f) << v.x << ", " << v.z;
    }
  // The walls at the map's edge stand clear of every road.
  for (const engine::Bounds& wall : rally().geometry.walls)
    for (const LaidRoad& road : ground.roads)
      for (const PathSample& p : road.path) {
        const Vector3 lo = wall.min() - Vector3{road.halfWidth, 0, road.halfWidth}, hi = wall.max() + Vector3{road.halfWidth, 0, road.halfWidth};
        ASSERT_FALSE(p.position.x > lo.x && p.position.x < hi.x && p.position.z > lo.z && p.position.z < hi.z)
            << "a wall across the road at " << p.position.x << ", " << p.position.z;
      }
  const auto& t = *ground.terrain;
  for (const LaidRoad& road : ground.roads)
    for (std::size_t i = 0; i < road.path.size(); i += 50) {
      const PathSample& s = road.path[i];
      const Vector2 r = rightOf(s.direction);
      const Vector3 verge{s.position.x + r.x * (road.halfWidth + 1), 0, s.position.z + r.y * (road.halfWidth + 1)};
      if (index.nearest(verge.x, verge.z, 30).distance < road.halfWidth) continue;  // another road's surface
      const auto mix = TerrainSurface::textureMixOn(t, ground.origin, verge);
      ASSERT_TRUE(mix.has_value());
      EXPECT_GT((*mix)[kTerrainDirt] + (*mix)[kTerrainRock], 0.5f) << verge.x << ", " << verge.z;
    }
  const GroundMaterials table = GroundMaterials::gameAsset();
  ASSERT_EQ(table.terrainSplatMapIndex.size(), std::size_t(4));
  EXPECT_TRUE(table.frictions[std::size_t(table.terrainSplatMapIndex[kTerrainDirt])].matches(GroundMaterials::dirt().get()));
  EXPECT_TRUE(table.frictions[std::size_t(table.terrainSplatMapIndex[kTerrainGrass])].matches(GroundMaterials::grass().get()));
}

// A car put on each start drops a little and rests on the road within 1 m; every route point
// and every 10 m of each track lies over a road collider.
TEST(RallyMapTest, CarsPutOnEveryStartRestOnTheRoadAndEveryRouteRunsOnRoads) {
  const VehicleSettings settings = VehicleSettings::instance();
  VehicleSettings::instance().controllerType = ControllerType::Custom;
  {
    Headless world;
    std::vector<CarController*> cars;
    world.load([&] {
      buildMapObjects(rally().geometry, "Rally Map");
      for (int k = 0; k < kRallyTracks; ++k) {
        const WorldPose& start = kRallyStartPoses[std::size_t(k)];
        engine::GameObject* car = buildCar({"Car " + std::to_string(k), {0.7f, 0.1f, 0.1f, 1}, k == 0, start.position, start.rotation()});
        cars.push_back(car->getComponent<CarController>());
      }
    });
    // The terrain, every road cell's colliders, the scenery and the walls reach the navigation mesh.
    const std::size_t roadColliders = std::size_t(std::count_if(rally().geometry.roads.begin(), rally().geometry.roads.end(),
                                                                [](const RoadCell& c) { return !c.asphalt.empty(); })) +
                                      std::size_t(std::count_if(rally().geometry.roads.begin(), rally().geometry.roads.end(),
                                                                [](const RoadCell& c) { return !c.dirt.empty(); }));
    EXPECT_GE(std::size_t(world.engine.service<engine::NavigationSystem>()->addMarkedColliders()), 1 + roadColliders);
    for (CarController* car : cars) car->brakeInput = 1, car->handbrakeInput = 1;
    world.step(2.0f);
    for (int k = 0; k < kRallyTracks; ++k) {
      SCOPED_TRACE(k);
      const Vector3 at = cars[std::size_t(k)]->transform()->position();
      const float off = (at - kRallyStartPoses[std::size_t(k)].position).magnitude();
      std::printf("[ figures ] start %d: at rest %.2f m from the pose (%.2f below)\n", k, off,
                  kRallyStartPoses[std::size_t(k)].position.y - at.y);
      EXPECT_LT(off, 1.0f);
      EXPECT_LT(cars[std::size_t(k)]->rigid()->velocity().magnitude(), 0.3f);
      EXPECT_TRUE(onRoad(at));
    }
    for (const TrackData& t : rally().tracks) {
      SCOPED_TRACE(t.index);
      for (const RoutePoint& p : t.route) EXPECT_TRUE(onRoad(p.position)) << p.position.x << ", " << p.position.z;
      for (std::size_t i = 0; i < t.centreLine.size(); i += 5)
        EXPECT_TRUE(onRoad(t.centreLine[i])) << t.centreLine[i].x << ", " << t.centreLine[i].z;
    }
  }
  VehicleSettings::instance() = settings;
}

// How steep a road the car climbs: a flat run-up, then a straight ramp of the grade, full
// throttle from rest; the road limit sits well under what it takes at speed.
TEST(RallyMapTest, TheCarClimbsTheRoadGradeWithSpeedToSpare) {
  const VehicleSettings settings = VehicleSettings::instance();
  VehicleSettings::instance().controllerType = ControllerType::Custom;
  for (float grade : {kMaxRoadGrade, 0.2f, 0.3f}) {
    Headless world;
    CarController* car = nullptr;
    world.load([&] {
      const float run = 40, ramp = 800;
      engine::GameObject* road = engine::GameObject::create("Asphalt");
      road->addComponent<engine::MeshCollider>(
          std::vector<Vector3>{{-10, 0, -20}, {-10, 0, run}, {10, 0, run}, {10, 0, -20}, {-10, grade * ramp, run + ramp},
                               {10, grade * ramp, run + ramp}},
          std::vector<int>{0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2});
      car = buildCar({"Car", {0.7f, 0.1f, 0.1f, 1}, true, {0, 0.1f, 0}})->getComponent<CarController>();
    });
    world.step(5.2f);
    car->gasInput = 1;
    world.step(20);
    const Vector3 at = car->transform()->position();
    std::printf("[ figures ] %.0f %% grade: %.0f m up the ramp after 20 s, %.0f km/h\n", grade * 100,
                std::max(0.0f, at.z - 40), car->speed);
    if (grade == kMaxRoadGrade) {
      EXPECT_GT(car->speed, 60.0f);
    }
  }
  VehicleSettings::instance() = settings;
}

TEST(DuelMapTest, TheHighwayLoopPassesStartRowZeroAndTheTrafficStandsOnItsLanes) {
  const DuelMap duel = generateDuelMap();
  const TrackData& t = duel.tracks[0];
  EXPECT_LT(flatDistance(t.centreLine.front(), kRallyStartPoses[0].position), 0.5f);
  EXPECT_NEAR(t.centreLine.front().y, groundUnderPose(kRallyStartPoses[0]), 0.05f);
  EXPECT_LT(flatDistance(t.finish.position, duel.tracks[1].start.position), 0.01f);
  for (const TrafficSpawn& car : duel.traffic) {
    EXPECT_TRUE(car.nextcar >= -1 && car.nextcar < kTrafficCars);
    const TrafficLane& lane = duel.lanes[std::size_t(car.lane)];
    float nearest = 1e9f;
    for (Vector3 p : lane.points) nearest = std::min(nearest, flatDistance(p, car.position));
    EXPECT_LT(nearest, 3.0f);
  }
}

// The store hands out one map per seed, made once, and starts another for a new seed.
TEST(MapStoreTest, KeepsTheMapOfTheLastSeedAndReportsProgressToOne) {
  int made = 0;
  MapStore<int> store([&](std::uint32_t seed, const std::function<void(float)>& progress) {
    progress(0.5f);
    ++made;
    return int(seed) * 10;
  });
  store.begin(3);
  const auto first = store.get(3);
  EXPECT_EQ(*first, 30);
  EXPECT_EQ(store.progress(), 1.0f);
  EXPECT_TRUE(store.ready(3));
  EXPECT_EQ(store.get(3), first);
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(store.ready(4));
  EXPECT_EQ(*store.get(4), 40);
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace game
