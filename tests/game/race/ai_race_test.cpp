// Five computer drivers race three minutes on the driving track, headless: they lap, they keep
// moving, their reversals end as the stuck check says, and their laps stay within 15 % of the
// fastest (the first laps, from the standing start in single file, against the fastest first
// lap). The figures are printed for the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/queries.h"
#include "engine/nav/navigation.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/ai_route.h"
#include "game/scenes/ai_track.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

struct Record {
  std::vector<float> laps;  // seconds, the first from the release
  float slowSeconds = 0;    // below 5 km/h after the release
  int reversals = 0;
  float longestReversal = 0;
  int otherEnds = 0;  // reversals that ended before 6 s of stuck time and below 25 km/h
};

float fastest(const std::vector<Record>& records, bool firstLaps) {
  float best = 1e9f;
  for (const Record& r : records)
    for (std::size_t i = firstLaps ? 0 : 1; i < (firstLaps ? std::min<std::size_t>(1, r.laps.size()) : r.laps.size()); ++i)
      best = std::min(best, r.laps[i]);
  return best;
}

TEST(AiRace, FiveDriversRaceThreeMinutesOnTheDrivingTrack) {
  AssetGuard guard;
  Headless world;
  auto& nav = world.engine.addService(std::make_unique<engine::NavigationSystem>());
  world.engine.scenes().registerScene(kAiTrackScene, "aitrack", [](engine::Scene&) { buildAiTrack(); });
  world.engine.scenes().loadSceneNow(kAiTrackScene);
  ASSERT_TRUE(nav.hasMesh()) << nav.lastBuild().error;
  const std::vector<AICarController*> drivers = engine::findObjectsOfType<AICarController>();
  ASSERT_EQ(drivers.size(), std::size_t(AiTrackLayout::opponents));
  ASSERT_GE(engine::findObjectOfType<AIWaypointsContainer>()->waypoints.size(), 40u);

  std::vector<Record> records(drivers.size());
  std::vector<float> lapStart(drivers.size(), -1), reverseStart(drivers.size(), -1);
  constexpr float dt = 0.02f;
  float t = 0;
  for (int frame = 0; frame < int(180 / dt); ++frame) {
    std::vector<float> stuckBefore;
    std::vector<int> lapsBefore;
    for (AICarController* d : drivers) {
      stuckBefore.push_back(d->resetTime);
      lapsBefore.push_back(d->lap);
    }
    world.engine.frame(dt);
    t += dt;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
      const AICarController& d = *drivers[i];
      const CarController& car = *d.carController;
      if (!car.canControl) continue;
      if (lapStart[i] < 0) lapStart[i] = t - dt;  // the release
      Record& r = records[i];
      if (car.speed < 5) r.slowSeconds += dt;
      if (d.lap != lapsBefore[i]) {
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

  const float firstBest = fastest(records, true), lapBest = fastest(records, false);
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
  std::printf("[ figures ] fastest first lap %.1f s, fastest lap %.1f s; %d reversals in all, the longest %.1f s\n",
              firstBest, lapBest, reversals, longest);

  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    SCOPED_TRACE(drivers[i]->gameObject()->name());
    ASSERT_GE(r.laps.size(), 2u) << "a first lap and a flying one at least";
    EXPECT_LE(r.slowSeconds, 10.0f);
    EXPECT_EQ(r.otherEnds, 0);
    EXPECT_LT(r.laps[0], 1.15f * firstBest);
    for (std::size_t k = 1; k < r.laps.size(); ++k) EXPECT_LT(r.laps[k], 1.15f * lapBest) << "lap " << k + 1;
  }
}

}  // namespace
}  // namespace game::testing
