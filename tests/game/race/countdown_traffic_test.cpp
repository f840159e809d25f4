// The start countdown with its display, the duel's traffic waves, the traffic cars' chain and how
// they drive.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/race/game_controller_script.h"
#include "game/race/start_countdown.h"
#include "game/race/traffic.h"
#include "tests/game/race/race_world.h"

namespace game::testing {
namespace {

using engine::Vector3;

// A countdown whose display ends it, and eleven inactive traffic cars.
struct CountdownRace {
  // The mode is stored in a static before the countdown wakes; the tests use 4 for the duel and 1
  // for a race without traffic.
  explicit CountdownRace(int mode) {
    GameControllerScript::whichlevel = mode;
    engine::GameObject* holder = engine::GameObject::create("Countdown");
    holder->setActive(false);  // its fields are set before it wakes, as a scene sets them
    countdown = holder->addComponent<threetwooneee>();
    display = w.text("Three two one");
    // Shown on purpose, so that finding it hidden before the first step proves that the setup hid
    // it.
    display->gameObject()->setActive(true);
    auto* run = display->gameObject()->addComponent<CountdownDisplay>();
    run->text = display;
    // The link is by name: when the display finishes, this event calls the countdown's method, and
    // that ends the countdown and starts the traffic.
    run->finished.add(countdown, "threetwooneee.onthreetwooneoff");
    countdown->threetwoonego = display->gameObject();
    for (int i = 0; i < 11; ++i) {
      engine::GameObject* car = engine::GameObject::create("Traffic " + std::to_string(i));
      // Each car starts inactive, so a 1 in active() can only come from a release.
      car->setActive(false);
      countdown->traffic.push_back(car);
    }
    // Waking comes last, when the display and all eleven cars are in place.
    holder->setActive(true);
  }
  // The traffic entries that are active, as a string of 0s and 1s.
  std::string active() const {
    std::string out;
    // A destroyed or empty entry counts as 0, and each character keeps the index of its entry in
    // the list.
    for (const auto& car : countdown->traffic) out += car && car->activeSelf() ? '1' : '0';
    return out;
  }

  RaceWorld w;
  threetwooneee* countdown = nullptr;
  engine::Text* display = nullptr;
};

TEST(Countdown, TheDisplayShowsAt2SecondsCountsDownAndEndsTheCountdown) {
  CountdownRace race(1);
  auto* shown = race.display->gameObject();
  EXPECT_FALSE(shown->activeSelf()) << "hidden at creation";
  race.w.step(1.9f);
  EXPECT_FALSE(shown->activeSelf());
  struct At {
    float time;
    const char* text;
  };
  float now = 1.9f;
  for (const At at : {At{2.1f, "3"}, At{3.1f, "2"}, At{4.1f, "1"}, At{5.1f, "GO!"}}) {
    // Steps by the difference, since the times are measured from the start; each lies 0.1 s past a
    // change, clear of frame rounding.
    race.w.step(at.time - now);
    now = at.time;
    EXPECT_TRUE(shown->activeSelf()) << at.time;
    EXPECT_EQ(race.display->text, at.text) << at.time;
  }
  engine::Time::setTimeScale(0.5f);  // the end restores the normal speed (the last second takes 2 now)
  // At 5.1 s there is 0.9 s left to run, which takes 1.8 s at half speed, so 2 s reach the end.
  race.w.step(2.0f);
  EXPECT_FALSE(shown->activeSelf()) << "hidden for good";
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  // Well beyond the duel's last wave at 20 s, so a late release would show up here.
  race.w.step(30);
  EXPECT_EQ(race.active(), "00000000000") << "no traffic outside the duel";
}

// Entries 0 to 2 go at once, 7 to 10 after 10 s and 3 to 6 after 20 s, so the waves do not follow
// the list's order.
TEST(Countdown, TheDuelReleasesItsTrafficAt0And10And20SecondsAfterTheEnd) {
  CountdownRace race(4);
  race.w.step(6.1f);  // the display ran from 2 s to 6 s
  struct At {
    float after;  // seconds since the end
    const char* active;
  };
  float now = 0.1f;
  for (const At at : {At{0.1f, "11100000000"}, At{9.9f, "11100000000"}, At{10.1f, "11100001111"},
                      At{19.9f, "11100001111"}, At{20.1f, "11111111111"}}) {
    // The first row steps by zero, as the 6.1 s above already ended 0.1 s after the countdown.
    race.w.step(at.after - now);
    now = at.after;
    EXPECT_EQ(race.active(), at.active) << at.after << " s after the countdown";
  }
}

TEST(Countdown, WavesSkipEntriesThatAreGoneOrMissing) {
  CountdownRace race(4);
  engine::destroy(race.countdown->traffic[8].get());  // removed itself before its wave
  // Entry 8 is now gone and entries 9 and 10 no longer exist, all three from the 10 s wave. Entry
  // 7 of that wave and the later 3 to 6 must still be released.
  race.countdown->traffic.resize(9);
  race.w.step(6.1f + 20.1f);
  EXPECT_EQ(race.active(), "111111110");
}

// The player's car at the origin; traffic cars on the x axis, each with its successor beside it.
struct TrafficRace {
  // With the player at the origin, a traffic car's x is its distance from the player.
  TrafficRace() { player = w.car("Player Car", "Player", {}); }
  engine::GameObject* traffic(const std::string& name, float x, engine::GameObject* next, bool active = true) {
    engine::GameObject* car = engine::GameObject::create(name);
    car->transform()->setPosition({x, 0, 0});
    // Inactive while the component is added, so it cannot wake before its successor is set; the
    // requested state is applied last.
    car->setActive(false);
    car->addComponent<trafficReset>()->nextcar = next;
    car->setActive(active);
    return car;
  }
  // It has no trafficReset of its own, so once activated it stays and ends the chain.
  engine::GameObject* successor(const std::string& name) {
    engine::GameObject* car = engine::GameObject::create(name);
    car->setActive(false);
    return car;
  }

  RaceWorld w;
  engine::GameObject* player = nullptr;
};

// Both limits are strict: exactly 200 does not wake the successor and exactly 205 does not remove
// the car. Between them both cars are present.
TEST(Traffic, BeyondTwoHundredTheSuccessorComesAndBeyondTwoHundredAndFiveTheCarGoes) {
  struct Row {
    float distance;
    bool successor, stays;
  };
  for (const Row r : {Row{200, false, true}, Row{200.5f, true, true}, Row{205, true, true}, Row{205.5f, true, false}}) {
    TrafficRace race;
    engine::GameObject* next = race.successor("Next");
    // The Ref turns false once the car is destroyed, where a plain pointer would dangle.
    const engine::Ref<engine::GameObject> car = race.traffic("Traffic", r.distance, next);
    race.w.frames(3);
    EXPECT_EQ(next->activeSelf(), r.successor) << r.distance;
    EXPECT_EQ(bool(car), r.stays) << r.distance;
  }
}

TEST(Traffic, AFarSuccessorHandsOnAlongTheChainInItsFirstFrame) {
  TrafficRace race;
  engine::GameObject* third = race.successor("Third");
  const engine::Ref<engine::GameObject> second = race.traffic("Second", 300, third, false);
  // At 250 the first car is past both limits, so one frame wakes the second and removes the first.
  // The second, at 300, does the same for the third a frame later.
  const engine::Ref<engine::GameObject> first = race.traffic("First", 250, second.get());
  race.w.frames(1);
  EXPECT_FALSE(first) << "gone in its first frame";
  EXPECT_TRUE(second->activeSelf());
  race.w.frames(1);
  EXPECT_FALSE(second);
  EXPECT_TRUE(third->activeSelf());
}

TEST(Traffic, OnceThePlayersCarIsGoneTheTrafficStaysAsItIs) {
  TrafficRace race;
  engine::GameObject* next = race.successor("Next");
  const engine::Ref<engine::GameObject> car = race.traffic("Traffic", 100, next);
  // These frames run with the player still there, so the car has met it before it disappears.
  race.w.frames(2);
  engine::destroy(race.player);
  race.w.frames(1);
  // Far past both limits measured from the origin, so a remembered player position would wake the
  // successor and remove the car.
  car->transform()->setPosition({1000, 0, 0});
  race.w.frames(5);
  EXPECT_TRUE(car);
  EXPECT_FALSE(next->activeSelf());
}

TEST(Traffic, ACarDrivesRoundItsLaneAtItsSpeedFacingTheWayItGoes) {
  RaceWorld w;
  // A square loop of 40 m sides, a point every 5 m, driven anticlockwise seen from above.
  std::vector<Vector3> lane;
  // Each side leaves out its end corner, which the next side starts with, so no point is doubled;
  // the last point, (-5, 0, 0), leads back to the first.
  for (int i = 0; i < 8; ++i) lane.push_back({0, 0, 5.0f * float(i)});
  for (int i = 0; i < 8; ++i) lane.push_back({-5.0f * float(i), 0, 40});
  for (int i = 0; i < 8; ++i) lane.push_back({-40, 0, 40 - 5.0f * float(i)});
  for (int i = 0; i < 8; ++i) lane.push_back({-40 + 5.0f * float(i), 0, 0});
  engine::GameObject* car = w.car("Traffic", "Enemy", {0, 0.5f, 0});
  // Kinematic, so forces and gravity do not move the body and the driver alone sets its path.
  car->getComponent<engine::Rigidbody>()->setIsKinematic(true);
  auto* driver = car->addComponent<TrafficDriver>();
  driver->lane = lane;
  driver->speed = 36;  // 10 m/s
  w.step(1);
  EXPECT_TRUE(engine::approxEqual(car->transform()->position(), {0, 0.5f, 10}, 0.25f)) << "10 m along, as high as it started";
  EXPECT_TRUE(engine::approxEqual(car->transform()->forward(), {0, 0, 1}, 1e-3f));
  // 5.5 s in all make 55 m: 40 up the first side and 15 along the second, which gives x = -15, z =
  // 40. The lane lies at height 0, yet the car keeps its 0.5.
  w.step(4.5f);
  EXPECT_TRUE(engine::approxEqual(car->transform()->position(), {-15, 0.5f, 40}, 0.25f)) << "round the first corner";
  EXPECT_TRUE(engine::approxEqual(car->transform()->forward(), {-1, 0, 0}, 1e-3f));
  w.step(10.5f);
  EXPECT_TRUE(engine::approxEqual(car->transform()->position(), {0, 0.5f, 0}, 0.25f)) << "a lap of 160 m in 16 s";
}

}  // namespace
}  // namespace game::testing
