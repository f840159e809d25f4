// The track triggers in a small world with real trigger contacts: near misses and their lock-out,
// the wrong-way check, stop zones, elimination zones and car-position zones.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/race/player_postion_script.h"
#include "game/race/track_triggers.h"
#include "game/race/wrong_path.h"
#include "tests/game/race/race_world.h"

namespace game::testing {
namespace {

using engine::Vector3;

// Cars that enter the zone at the given times (s); the near misses counted.
struct NearMiss {
  // The name of the zone object; it decides whether entries count, as the "farmiss" row shows.
  const char* zone;
  const char* tag;
  // Seconds from the start of the row in rising order, not gaps between entries.
  std::vector<float> entries;
  int counted;
};

// The third row shows that an ignored entry does not restart the lock-out. If the one at 0.5 s
// did, 1.6 s would be only 1.1 s later and the count would stay at 1.
TEST(NearMiss, OneNearMissPerZoneEvery1Point5SecondsFromOpponentsOnly) {
  const NearMiss rows[] = {
      {"nearmiss", "Enemy", {0, 1.0f}, 1},       {"nearmiss", "Enemy", {0, 1.6f}, 2},
      {"nearmiss", "Enemy", {0, 0.5f, 1.6f}, 2}, {"farmiss", "Enemy", {0, 1.6f}, 0},
      {"nearmiss", "Player", {0, 1.6f}, 0},      {"nearmiss", "Untagged", {0, 1.6f}, 0},
  };
  for (const NearMiss& r : rows) {
    RaceWorld w;
    // 20 units wide, so that three cars fit side by side at x -6, 0 and 6 without touching each
    // other.
    w.zone(r.zone, "Untagged", {0, 0, 0}, nullptr, {20, 4, 8})->addComponent<HitMiss>();
    float now = 0;
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
      // Steps only the difference from the last entry, since the times are absolute.
      w.step(r.entries[i] - now);
      now = r.entries[i];
      w.car("Car " + std::to_string(i), r.tag, {-6.0f + 6.0f * float(i), 0, 0});
    }
    // Gives the last car's contact time to be reported before the count is read.
    w.step(0.1f);
    EXPECT_EQ(PlayerPostionScript::nearMissCount, r.counted) << r.zone << " " << r.tag << " " << r.entries.back();
  }
}

TEST(NearMiss, TheLockOutStandsStillWhileTheGameIsPaused) {
  RaceWorld w;
  auto* zone = w.zone("nearmiss", "Untagged", {0, 0, 0})->addComponent<HitMiss>();
  w.car("Opponent", "Enemy", {0, 0, 0});
  w.frames(2);
  ASSERT_EQ(PlayerPostionScript::nearMissCount, 1);
  engine::Time::setTimeScale(0);
  w.step(5);
  EXPECT_TRUE(zone->nearcheckFlag) << "5 s of pause do not end the lock-out";
  engine::Time::setTimeScale(1);
  // About 1.34 s of game time have passed since the start, still under 1.5 s; the next 0.3 s go
  // past it.
  w.step(1.3f);
  EXPECT_TRUE(zone->nearcheckFlag);
  w.step(0.3f);
  EXPECT_FALSE(zone->nearcheckFlag);
}

// A wrongPath on its own: the check works on the distance it is given.
TEST(WrongWay, TheMessageShowsWhenTheDistanceRisesAboveTheSmallestOneReached) {
  RaceWorld w;
  auto* check = w.car("Player Car", "Player", {})->addComponent<wrongPath>();
  check->wrongway = w.text("Wrong way");
  struct Step {
    float distance;
    bool shown;
    float Diff;  // the reference after the check
  };
  // Diff is the reference, and againDiff holds the last distance while closing in. A rise is first
  // noticed at 210, which only lowers the reference from 300 to 200. The message needs a second
  // rise, to 220, so it comes one check late.
  const Step steps[] = {
      {300, true, 300},   // the reference starts at 0
      {250, false, 300},  // closing in: the reference stays, againDiff follows
      {200, false, 300},
      {210, false, 200},  // no longer closing: the smallest distance becomes the reference
      {220, true, 220},   // above it: the message, and the reference moves up
      {230, true, 230},
      {100, false, 230},  // 100 or less always clears and changes nothing else
      {230, false, 230},  // not above the reference
      {240, true, 240},
  };
  for (const Step& s : steps) {
    // No frame runs in this test, so the component's own measuring cannot replace the distance.
    check->WrongWayCounter = s.distance;
    check->wrongwayCheck();
    EXPECT_EQ(check->wrongway->text, s.shown ? "Wrong Way!" : "") << s.distance;
    EXPECT_FLOAT_EQ(check->Diff, s.Diff) << s.distance;
  }
}

// The player's car at the origin facing +z with a wrongPath, and a route that is still inactive
// when the car is made (the race activates the chosen track in its setup's start).
struct WrongWayRace {
  explicit WrongWayRace(const std::vector<std::pair<std::string, Vector3>>& points) {
    route = w.route(points);
    route->gameObject()->setActive(false);
    car = w.car("Player Car", "Player", {});
    check = car->addComponent<wrongPath>();
    check->wrongway = w.text("Wrong way");
    // Switched on after the component exists but before any frame, so a route looked up too early
    // would be missed.
    route->gameObject()->setActive(true);
  }
  std::string message() const { return check->wrongway->text; }

  RaceWorld w;
  AIWaypointsContainer* route = nullptr;
  engine::GameObject* car = nullptr;
  wrongPath* check = nullptr;
};

TEST(WrongWay, WithTheDefaultRadiusNearWaypointsPassOnePerFrameAndTheCheckStopsAtTheEnd) {
  WrongWayRace race({{"3", {0, 0, 100}}, {"2", {0, 40, 200}}, {"1", {0, 0, 300}}});
  // The car does not move. All three waypoints are within the radius, yet each frame passes just
  // one, so the index equals the frame number.
  for (int frame = 1; frame <= 3; ++frame) {
    race.w.frames(1);
    EXPECT_EQ(race.check->currentWaypoint, frame);
    EXPECT_FLOAT_EQ(race.check->Diff, 0);
  }
  EXPECT_EQ(race.message(), "Wrong Way!") << "after a pass the reference is 0, and the last distance was 200";
  race.w.frames(1);
  EXPECT_EQ(race.message(), "") << "nothing is left to head for";
  // Many more frames, since an index that went on rising would run past the three waypoints.
  race.w.frames(20);
  EXPECT_EQ(race.check->currentWaypoint, 3) << "past the last waypoint the index stays";
  EXPECT_EQ(race.check->totalWaypointPassed, 3);
  EXPECT_EQ(race.message(), "");
}

TEST(WrongWay, DrivingAwayFromTheWaypointShowsTheMessageAndClosingInClearsIt) {
  // Far enough away that the radius does not pass the waypoint while the car moves a few hundred
  // units.
  WrongWayRace race({{"1", {0, 0, 3000}}});
  race.w.frames(2);
  EXPECT_EQ(race.message(), "Wrong Way!") << "the first check's reference is 0";
  // Moves the car and runs one frame at a time, so every step gives the check a new distance.
  auto drive = [&](float perFrame, int frames) {
    for (int i = 0; i < frames; ++i) {
      race.car->transform()->setPosition(race.car->transform()->position() + Vector3(0, 0, perFrame));
      race.w.frames(1);
    }
  };
  drive(20, 10);
  EXPECT_EQ(race.message(), "");
  // The distance has fallen to about 2800. The first step back to 2820 only lowers the reference
  // to 2800, and the next one to 2840 shows the message, so one step would not be enough.
  drive(-20, 3);
  EXPECT_EQ(race.message(), "Wrong Way!");
  race.car->transform()->setEulerAngles({0, 180, 0});  // turning round changes nothing: only the distance counts
  drive(-20, 2);
  EXPECT_EQ(race.message(), "Wrong Way!");
}

TEST(WrongWay, TouchingAnObjectNamedAsTheCurrentWaypointPassesIt) {
  WrongWayRace race({{"7", {0, 0, 3000}}, {"6", {0, 0, 4000}}});
  // These zones are separate from the route's waypoints, which are thousands of units away. Only
  // the matching name can pass a waypoint here, not the radius.
  race.w.zone("6", "Untagged", {0, 0, 50});
  race.w.zone("7", "Untagged", {0, 0, 100});
  race.w.frames(2);
  race.car->transform()->setPosition({0, 0, 50});
  race.w.frames(2);
  EXPECT_EQ(race.check->currentWaypoint, 0) << "\"6\" is not the current waypoint";
  race.car->transform()->setPosition({0, 0, 100});
  race.w.frames(2);
  EXPECT_EQ(race.check->currentWaypoint, 1);
  EXPECT_EQ(race.check->totalWaypointPassed, 1);
}

TEST(StopPoint, ACarRollsOnForDelaytimeThenStandsButCanStillTurn) {
  RaceWorld w;
  w.zone("Stop", "stop", {0, 0, 10}, nullptr, {6, 4, 1});
  engine::GameObject* car = w.car("Car", "Enemy", {0, 0, 0});
  // The component sits on the car and reacts to the zone's tag; the delay counts from the contact.
  car->addComponent<stop_point>()->delaytime = 1;
  auto* body = car->getComponent<engine::Rigidbody>();
  body->setVelocity({0, 0, 10});
  body->setAngularVelocity({0, 1, 0});
  w.step(0.8f);  // in the zone since about 0.6 s
  ASSERT_GT(car->transform()->position().z, 6);
  // 1.5 s in all is less than 1 s after the contact; the step that follows goes beyond it.
  w.step(0.7f);
  EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::None) << "still rolling";
  EXPECT_GT(car->transform()->position().z, 12);
  w.step(0.5f);
  // Freezing the position leaves the rotation free. At 1 radian per second the car turns up to
  // about 28 degrees in the next 0.5 s, well over the 10 asked for.
  ASSERT_EQ(body->constraints(), engine::RigidbodyConstraints::FreezePosition);
  const Vector3 stood = car->transform()->position();
  const float heading = car->transform()->eulerAngles().y;
  w.step(0.5f);
  EXPECT_TRUE(engine::approxEqual(car->transform()->position(), stood, 1e-3f));
  EXPECT_GT(std::abs(car->transform()->eulerAngles().y - heading), 10);
}

TEST(EliminationZone, TheThirdCarEntryRemovesThatCarAndEveryColliderCounts) {
  RaceWorld w;
  auto* zone = w.zone("Elimination", "Untagged", {0, 0, 0}, nullptr, {20, 4, 2})->addComponent<EleminationScript>();
  zone->DeleteCar = 3;
  // An untagged car in the zone from the start; it must not use up one of the three entries.
  engine::GameObject* untagged = w.car("Scenery", "Untagged", {0, 0, 0});
  w.frames(2);
  engine::GameObject* first = w.car("Opponent A", "Enemy", {-5, 0, 0});
  w.frames(2);
  // Built 20 units away, so that both colliders are in place before either one enters.
  engine::GameObject* twoColliders = w.car("Opponent B", "Enemy", {0, 0, 20});
  engine::GameObject::create("Trailer", twoColliders->transform())
      ->addComponent<engine::BoxCollider>(Vector3(1.8f, 1.2f, 3));
  w.frames(2);
  // A Ref reads as empty once its object is destroyed, while the plain pointer would dangle and
  // must not be used after the move.
  const engine::Ref<engine::GameObject> removed(twoColliders);
  twoColliders->transform()->setPosition({5, 0, 0});
  w.frames(2);
  EXPECT_EQ(zone->cars, 3);
  EXPECT_FALSE(removed) << "its second collider was entry 3";
  engine::GameObject* player = w.car("Player Car", "Player", {8, 0, 0});
  w.frames(2);
  // Entry 4 is past DeleteCar, so the player's car is counted but not removed.
  EXPECT_EQ(zone->cars, 4);
  EXPECT_TRUE(player->activeInHierarchy());
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_TRUE(untagged->activeInHierarchy());
}

TEST(CarPosition, TheNumberOfTheLastCarPositionZoneEntered) {
  RaceWorld w;
  auto* position = w.car("Car", "Enemy", {0, 0, -50})->addComponent<carPositionScript>();
  struct Zone {
    const char* name;
    const char* tag;
    int Position;  // after entering it
  };
  // "x3" is no number and "5" has another tag, so both leave the 12 standing; "7" shows that valid
  // zones still work afterwards.
  const Zone zones[] = {{"12", "car Position", 12}, {"x3", "car Position", 12}, {"5", "checkPoint", 12},
                        {"7", "car Position", 7}};
  float z = 0;
  for (const Zone& zone : zones) {
    w.zone(zone.name, zone.tag, {0, 0, z});
    position->transform()->setPosition({0, 0, z});
    w.frames(2);
    EXPECT_EQ(position->Position, zone.Position) << zone.name;
    // The zones are 2 deep and the car 4.2 long, so 20 units keep it out of the previous zone.
    z += 20;
  }
}

}  // namespace
}  // namespace game::testing
