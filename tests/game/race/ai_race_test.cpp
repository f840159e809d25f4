// Five computer drivers race three minutes on the driving track, headless: they lap, they keep
// moving, their reversals end as the stuck check says, and every lap, timed line to line, stays
// within 15 % of the fastest (the grid stands on the straight behind the line, so the first lap
// starts at speed as the others do). The figures are printed for the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/queries.h"
#include "engine/core/transform.h"
#include "engine/nav/navigation.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/ai_route.h"
#include "game/scenes/ai_track.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

struct Record {
  float runUp = -1;          // seconds from the release to the line
  std::vector<float> laps;   // seconds, line to line
  float slowSeconds = 0;     // below 5 km/h after the release
  int reversals = 0;
  float longestReversal = 0;
  int otherEnds = 0;  // reversals that ended before 6 s of stuck time and below 25 km/h
};

TEST(AiRace, FiveDriversRaceThreeMinutesOnTheDrivingTrack) {
  AssetGuard guard;
  Headless world;
  auto& nav = world.engine.addService(std::make_unique<engine::NavigationSystem>());
  world.engine.scenes().registerScene(kAiTrackScene, "aitrack", [](engine::Scene&) { buildAiTrack(); });
  world.engine.scenes().loadSceneNow(kAiTrackScene);
  ASSERT_TRUE(nav.hasMesh()) << nav.lastBuild().error;
  const std::vector<AICarController*> drivers = engine::findObjectsOfType<AICarController>();
  ASSERT_EQ(drivers.size(), std::size_t(AiTrackLayout::opponents));
  const auto& route = engine::findObjectOfType<AIWaypointsContainer>()->waypoints;
  ASSERT_GE(route.size(), 40u);
  // The line: through the route's last point, across the way to its first.
  const engine::Vector3 line = route.back()->position();
  const engine::Vector3 ahead = engine::Vector3{route.front()->position().x - line.x, 0, route.front()->position().z - line.z}.normalized();
  auto along = [&](const AICarController& d) { return engine::Vector3::dot(d.transform()->position() - line, ahead); };
  auto across = [&](const AICarController& d) {
    const engine::Vector3 off = d.transform()->position() - line;
    return std::fabs(off.x * ahead.z - off.z * ahead.x);
  };

  std::vector<Record> records(drivers.size());
  std::vector<float> release(drivers.size(), -1), lapStart(drivers.size(), -1), reverseStart(drivers.size(), -1);
  constexpr float dt = 0.02f;
  float t = 0;
  for (int frame = 0; frame < int(180 / dt); ++frame) {
    std::vector<float> stuckBefore, alongBefore;
    for (AICarController* d : drivers) {
      stuckBefore.push_back(d->resetTime);
      alongBefore.push_back(along(*d));
    }
    world.engine.frame(dt);
    t += dt;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
      const AICarController& d = *drivers[i];
      const CarController& car = *d.carController;
      if (!car.canControl) continue;
      if (release[i] < 0) release[i] = t - dt;
      Record& r = records[i];
      if (car.speed < 5) r.slowSeconds += dt;
      if (alongBefore[i] < 0 && along(d) >= 0 && across(d) < AiTrackLayout::roadHalfWidth + 2) {
        if (lapStart[i] < 0)
          r.runUp = t - release[i];
        else
          r.laps.push_back(t - lapStart[i]);
        lapStart[i] = t;
      }
      if (car.direction == -1 && reverseStart[i] < 0) {
        reverseStart[i] = t;
        r.reversals += 1;
      } else if (car.direction == 1 && reverseStart[i] >= 0) {
        r.longestReversal = std::max(r.longestReversal, t - reverseStart[i]);
        reverseStart[i] = -1;
        if (stuckBefore[i] + dt < 6 - 1e-3f && car.speed < 25) r.otherEnds += 1;
      }
    }
  }

  float best = 1e9f;
  for (const Record& r : records)
    for (float lap : r.laps) best = std::min(best, lap);
  int reversals = 0;
  float longest = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    std::printf("[ figures ] %s: %.1f s to the line, laps", drivers[i]->gameObject()->name().c_str(), r.runUp);
    for (float lap : r.laps) std::printf(" %.1f", lap);
    std::printf(" s; %.1f s below 5 km/h; %d reversals (longest %.1f s)\n", r.slowSeconds, r.reversals,
                r.longestReversal);
    reversals += r.reversals;
    longest = std::max(longest, r.longestReversal);
  }
  std::printf("[ figures ] fastest lap %.1f s; %d reversals in all, the longest %.1f s\n", best, reversals, longest);

  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    SCOPED_TRACE(drivers[i]->gameObject()->name());
    ASSERT_GE(r.laps.size(), 2u) << "two laps at least";
    EXPECT_GE(drivers[i]->lap, int(r.laps.size())) << "the driver counts the laps it drove";
    EXPECT_LE(r.slowSeconds, 10.0f);
    EXPECT_EQ(r.otherEnds, 0);
    for (std::size_t k = 0; k < r.laps.size(); ++k) EXPECT_LT(r.laps[k], 1.15f * best) << "lap " << k + 1;
  }
}

}  // namespace
}  // namespace game::testing
