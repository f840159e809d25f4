// An elimination zone removes the player's car in the middle of a duel: everything of the race
// rules that held it goes on.
#include <gtest/gtest.h>

#include "game/race/game_controller_script.h"
#include "game/race/player_postion_script.h"
#include "game/race/start_countdown.h"
#include "game/race/track_triggers.h"
#include "game/race/traffic.h"
#include "game/race/wrong_path.h"
#include "tests/game/race/race_world.h"

namespace game::testing {
namespace {

using engine::Vector3;

TEST(PlayersCarGone, TheStandingsTheWrongWayCheckTheTrafficAndTheWavesGoOn) {
  RaceWorld w;
  GameControllerScript::whichlevel = 4;
  AIWaypointsContainer* route = w.route({{"3", {0, 0, 600}}, {"2", {0, 0, 1200}}, {"1", {0, 0, 1800}}});
  for (const auto& point : route->waypoints) {
    point->gameObject()->setTag("checkPoint");
    point->gameObject()->addComponent<engine::BoxCollider>(Vector3(6, 4, 2))->setIsTrigger(true);
  }
  w.opponent("Opponent", 3, 40, {30, 0, 0});
  // The zone lies 100 behind the start, out of reach until the test moves the car into it.
  auto* zone = w.zone("Elimination", "Untagged", {0, 0, -100}, nullptr, {20, 4, 2})->addComponent<EleminationScript>();
  zone->DeleteCar = 1;

  engine::GameObject* player = w.car("Player Car", "Player", {0, 0, 0});
  auto* standings = player->addComponent<PlayerPostionScript>();
  standings->postionText = w.text("Place");
  engine::Text* message = w.text("Wrong way");
  player->addComponent<wrongPath>()->wrongway = message;
  // Placed under the player's transform, this trigger travels with the car and is removed with it.
  // That is why the zone's count below comes to 2 for one car.
  w.zone("nearmiss", "Untagged", {4, 0, 0}, player->transform())->addComponent<HitMiss>();

  auto* countdown = engine::GameObject::create("Countdown")->addComponent<threetwooneee>();
  // These references show whether a car still exists: one turns false when its object is
  // destroyed, which a raw pointer would not reveal.
  std::vector<engine::Ref<engine::GameObject>> traffic;
  for (int i = 0; i < 11; ++i) {
    engine::GameObject* car = engine::GameObject::create("Traffic " + std::to_string(i));
    car->transform()->setPosition({-10, 0, 20.0f * float(i)});
    car->setActive(false);
    car->addComponent<trafficReset>();
    countdown->traffic.push_back(car);
    traffic.push_back(car);
  }
  // Each car is linked to the one behind it in the list. The last is left without a successor, so
  // the loop stops one short.
  for (std::size_t i = 0; i + 1 < traffic.size(); ++i) traffic[i]->getComponent<trafficReset>()->nextcar = traffic[i + 1];

  w.frames(2);
  // The end of the countdown is called directly, so the test need not play the countdown through.
  countdown->onthreetwooneoff();
  w.frames(2);
  // Backing away from the first waypoint: the message is up when the car goes.
  for (int i = 0; i < 5; ++i) {
    // Five moves of 19 bring the car to about z = -95, just short of the zone at -100, so it is
    // still there when the message is checked.
    player->transform()->setPosition(player->transform()->position() + Vector3(0, 0, -19));
    w.frames(1);
  }
  // Both conditions must hold before the car goes. Otherwise the empty text and the empty instance
  // checked afterwards would prove nothing.
  ASSERT_EQ(message->text, "Wrong Way!");
  ASSERT_EQ(PlayerPostionScript::posinstance.get(), standings);

  // Taken while the car still exists. Once the frames below have run, the raw player pointer must
  // not be used again; this reference can still be asked.
  const engine::Ref<engine::GameObject> car(player);
  player->transform()->setPosition({0, 0, -100});
  w.frames(5);
  ASSERT_FALSE(car) << "the zone removed the player's car";
  EXPECT_EQ(zone->cars, 2) << "its body and its near-miss zone each count";
  EXPECT_FALSE(PlayerPostionScript::posinstance) << "the standings went with the car";
  EXPECT_EQ(message->text, "") << "the message went with it";
  // The countdown has to work through its list without a player's car to go by. Checking the first
  // and the eleventh car covers both ends of it.
  w.step(25);
  EXPECT_TRUE(traffic[0]->activeSelf());
  EXPECT_TRUE(traffic[10]->activeSelf()) << "the waves came";
  for (const auto& t : traffic) EXPECT_TRUE(t) << "no traffic car left";
}

}  // namespace
}  // namespace game::testing
