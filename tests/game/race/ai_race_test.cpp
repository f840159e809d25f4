// Five computer drivers race three minutes on the driving track, headless: they lap, they keep
// moving, their reversals end as the stuck check says, and their laps stay within 15 % of the
// fastest. The figures are printed for the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/queries.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/ai_route.h"
#include "game/scenes/ai_track.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

struct Record {
  std::vector<float> laps;  // seconds per lap, the first from the release
  float slowSeconds = 0;    // below 5 km/h after the release
  int reversals = 0;
  float longestReversal = 0;
  int badEnds = 0;  // reversals that ended otherwise than at 6 s stuck or 25 km/h
};

TEST(AiRace, FiveDriversRaceThreeMinutesOnTheDrivingTrack) {
  AssetGuard guard;
  Headless world;
  auto& nav = world.engine.addService(std::make_unique<engine::NavigationSystem>());
  world.engine.scenes().registerScene(kAiTrackScene, "aitrack", [](engine::Scene&) { buildAiTrack(); });
  world.engine.scenes().loadSceneNow(kAiTrackScene);
  ASSERT_TRUE(nav.hasMesh()) << nav.lastBuild().error;
  auto drivers = engine::findObjectsOfType<AICarController>();
  if (const char* keep = std::getenv("AI_KEEP")) {
    for (std::size_t i = std::size_t(std::atoi(keep)); i < drivers.size(); ++i) drivers[i]->gameObject()->setActive(false);
    drivers.resize(std::size_t(std::atoi(keep)));
  }
  
  const auto* route = engine::findObjectOfType<AIWaypointsContainer>();
  ASSERT_GE(route->waypoints.size(), 40u);

  if (const char* j = std::getenv("AI_JITTER")) {
    const float k = float(std::atof(j));
    for (std::size_t i = 0; i < drivers.size(); ++i) {
      auto* tr = drivers[i]->transform();
      tr->setPosition(tr->position() + engine::Vector3{0.3f * k * float(int(i % 3) - 1), 0, 0.5f * k * float(int(i % 2))});
    }
  }
  std::vector<Record> records(drivers.size());
  std::vector<float> lapStart(drivers.size(), 0), reverseStart(drivers.size(), -1);
  constexpr float dt = 0.02f;
  float t = 0;
  bool released = false;
  for (int frame = 0; frame < int(180 / dt); ++frame) {
    std::vector<float> resetBefore;
    for (AICarController* d : drivers) resetBefore.push_back(d->resetTime);
    std::vector<int> lapsBefore;
    for (AICarController* d : drivers) lapsBefore.push_back(d->lap);
    world.engine.frame(dt);
    t += dt;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
      AICarController& d = *drivers[i];
      CarController& car = *d.carController;
      if (!car.canControl) continue;
      if (!released) {
        released = true;
        std::fill(lapStart.begin(), lapStart.end(), t);
      }
      Record& r = records[i];
      static FILE* dump = std::getenv("AI_DUMP") ? std::fopen(std::getenv("AI_DUMP"), "w") : nullptr;
      if (dump && frame % 5 == 0) {
        const auto p = car.transform()->position();
        std::fprintf(dump, "%zu %.2f %.2f %.2f %.1f %d %d\n", i, t, p.x, p.z, car.speed, d.currentWaypoint, int(d.inBrakeZone));
      }
      if (car.speed < 5) r.slowSeconds += dt;
      if (d.lap != lapsBefore[i]) {
        r.laps.push_back(t - lapStart[i]);
        lapStart[i] = t;
      }
      if (std::getenv("AI_ZONE") && int(i) == std::atoi(std::getenv("AI_ZONE")) && t > std::atof(std::getenv("AI_T0")) && t < std::atof(std::getenv("AI_T1"))) {
        const auto p = car.transform()->position();
        const auto dv = car.transform()->inverseTransformDirection(d.navigator->desiredVelocity());
        for (std::size_t k = 0; k < drivers.size(); ++k) if (k != i) { const auto q = drivers[k]->transform()->position(); if ((q - p).magnitude() < 25) std::printf("   near %zu at (%.1f, %.1f) v %.0f\n", k, q.x, q.z, drivers[k]->carController->speed); }
        std::printf("zone %.2f (%.1f, %.1f) hd %.0f v %.0f wp %d ray %.2f steer %.2f csteer %.2f gas %.2f brake %.2f dloc %.2f %.2f\n", t, p.x, p.z,
                    car.transform()->eulerAngles().y, car.speed, d.currentWaypoint, d.rayInput, d.steerInput, car.steerInput, d.gasInput, d.brakeInput, dv.x, dv.z);
      }
      if (std::getenv("AI_TRACE") && frame % 25 == 0 && car.speed < 5) {
        const auto p = car.transform()->position();
        std::printf("trace %.1f %s slow at (%.0f, %.0f) wp %d ray %.2f steer %.2f gas %.2f brake %.2f dir %d reset %.1f\n", t,
                    d.gameObject()->name().c_str(), p.x, p.z, d.currentWaypoint, d.rayInput, d.steerInput, d.gasInput,
                    d.brakeInput, car.direction, d.resetTime);
        std::printf("      gear %d clutch %.2f rpm %.0f cgas %.2f cbrake %.2f chg %d wheelrpm %.0f slip %.2f fwd %.2f\n", car.currentGear,
                    car.clutchInput, car.engineRPM, car.gasInput, car.brakeInput, int(car.changingGear),
                    car.RearLeftWheelCollider->rpm, car.RearLeftWheelCollider->groundHit().forwardSlip,
                    car.transform()->inverseTransformDirection(car.rigid()->velocity()).z);
        const auto e = car.transform()->eulerAngles();
        const auto dv = d.navigator->desiredVelocity();
        std::printf("      onmesh %d desired %.2f %.2f %.2f path %d pending %d\n", int(d.navigator->isOnNavMesh()), dv.x, dv.y, dv.z, int(d.navigator->hasPath()), int(d.navigator->pathPending()));
        std::printf("      y %.2f euler %.0f %.0f %.0f grounded %d%d%d%d\n", p.y, e.x, e.y, e.z, int(car.FrontLeftWheelCollider->isGrounded),
                    int(car.FrontRightWheelCollider->isGrounded), int(car.RearLeftWheelCollider->isGrounded), int(car.RearRightWheelCollider->isGrounded));
      }
      if (car.direction == -1 && reverseStart[i] < 0) {
        reverseStart[i] = t;
        r.reversals += 1;
      } else if (car.direction == 1 && reverseStart[i] >= 0) {
        r.longestReversal = std::max(r.longestReversal, t - reverseStart[i]);
        reverseStart[i] = -1;
        if (!(resetBefore[i] + dt >= 6 - 1e-3f || car.speed >= 25)) r.badEnds += 1;
      }
    }
  }

  float fastest = 1e9f;
  for (const Record& r : records)
    for (float lap : r.laps) fastest = std::min(fastest, lap);
  int reversals = 0;
  float longest = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    std::printf("[ figures ] %s: laps", drivers[i]->gameObject()->name().c_str());
    for (float lap : r.laps) std::printf(" %.1f", lap);
    std::printf(" s; %.1f s below 5 km/h; %d reversals (longest %.1f s)\n", r.slowSeconds, r.reversals,
                r.longestReversal);
    reversals += r.reversals;
    longest = std::max(longest, r.longestReversal);
  }
  std::printf("[ figures ] fastest lap %.1f s; %d reversals in all, the longest %.1f s\n", fastest, reversals, longest);

  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    SCOPED_TRACE(drivers[i]->gameObject()->name());
    EXPECT_GE(r.laps.size(), 2u);
    EXPECT_LE(r.slowSeconds, 10.0f);
    EXPECT_EQ(r.badEnds, 0);
    for (float lap : r.laps) EXPECT_LT(lap, 1.15f * fastest);
  }
}

}  // namespace
}  // namespace game::testing
