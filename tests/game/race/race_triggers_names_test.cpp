// Every member and operation of the standings, the track triggers, the countdown and the traffic,
// and what they read of the race controller and the outcome object, reached by name through the
// automation runner, as a script sees them.
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/player_postion_script.h"
#include "game/race/start_countdown.h"
#include "game/race/track_triggers.h"
#include "game/race/traffic.h"
#include "game/race/wrong_path.h"
#include "tests/game/race/printed_kinds.h"
#include "tests/game/race/race_world.h"

namespace game::testing {
namespace {

using K = Kind;
// Each row pairs a member's full name, spelled exactly as it is registered, with the kind its
// printed value must have. The test below builds its print request and its checks from this one
// table, so a new row is covered without further code. A member that holds an object may also need
// a line in that test's list of references, unless the scene fills it in by itself.
const Member kMembers[] = {
    {"PlayerPostionScript.WayPoint", K::Int}, {"PlayerPostionScript.DistanceRemain", K::Number},
    {"PlayerPostionScript.NextCheck", K::Path}, {"PlayerPostionScript.nearMissText", K::Path},
    {"PlayerPostionScript.playerspecs", K::Path}, {"PlayerPostionScript.positionHead", K::Path},
    {"PlayerPostionScript.playernameHead", K::Path}, {"PlayerPostionScript.rewardHead", K::Path},
    {"PlayerPostionScript.postionText", K::Path}, {"PlayerPostionScript.position_bg", K::Path},
    {"PlayerPostionScript.AICar", K::Paths}, {"PlayerPostionScript.Elemination", K::Flag},
    {"PlayerPostionScript.levelSuccess", K::Path}, {"PlayerPostionScript.count", K::Int},
    {"PlayerPostionScript.text1", K::Path}, {"PlayerPostionScript.text2", K::Path},
    {"PlayerPostionScript.text3", K::Path}, {"PlayerPostionScript.text4", K::Path},
    {"PlayerPostionScript.text5", K::Path}, {"PlayerPostionScript.text6", K::Path},
    {"PlayerPostionScript.model1", K::Path}, {"PlayerPostionScript.model2", K::Path},
    {"PlayerPostionScript.model3", K::Path}, {"PlayerPostionScript.model4", K::Path},
    {"PlayerPostionScript.model5", K::Path}, {"PlayerPostionScript.model6", K::Path},
    {"PlayerPostionScript.reward1", K::Path}, {"PlayerPostionScript.reward2", K::Path},
    {"PlayerPostionScript.reward3", K::Path}, {"PlayerPostionScript.reward4", K::Path},
    {"PlayerPostionScript.reward5", K::Path}, {"PlayerPostionScript.reward6", K::Path},
    {"PlayerPostionScript.gamerplayers1", K::Texts}, {"PlayerPostionScript.gamerplayers2", K::Texts},
    {"PlayerPostionScript.gamerplayers3", K::Texts}, {"PlayerPostionScript.gamerplayers4", K::Texts},
    {"PlayerPostionScript.gamerplayers5", K::Texts},
    {"HitMiss.nearcheckFlag", K::Flag},
    {"wrongPath.waypointsContainer", K::Path}, {"wrongPath.currentWaypoint", K::Int},
    {"wrongPath.totalWaypointPassed", K::Int}, {"wrongPath.nextWaypointPassRadius", K::Int},
    {"wrongPath.WrongWayCounter", K::Number}, {"wrongPath.Diff", K::Number}, {"wrongPath.againDiff", K::Number},
    {"wrongPath.wrongway", K::Path},
    {"stop_point.delaytime", K::Number},
    {"EleminationScript.DeleteCar", K::Int}, {"EleminationScript.cars", K::Int},
    {"carPositionScript.Position", K::Int},
    {"threetwooneee.traffic", K::Paths}, {"threetwooneee.threetwoonego", K::Path},
    {"CountdownDisplay.text", K::Path}, {"CountdownDisplay.steps", K::Texts},
    {"CountdownDisplay.stepSeconds", K::Number},
    {"trafficReset.target", K::Path}, {"trafficReset.nextcar", K::Path},
    {"TrafficDriver.lane", K::Vectors}, {"TrafficDriver.speed", K::Number}, {"TrafficDriver.nextPoint", K::Int},
    {"LevelSuccessScript.levelclearHead", K::Path}, {"LevelSuccessScript.levelfailhead", K::Path},
    {"GameControllerScript.topspeedText", K::Path},
};

// A race with one of each: the player's car with the standings, the wrong-way check, a stop and a
// position recorder and a near-miss zone; an opponent; an elimination zone; the countdown with its
// display and two traffic cars; the outcome object; the race controller (inactive, only a holder).
struct NamesRace {
  NamesRace() {
    // The points are named by descending number, so the first one ahead of the player is "3". The
    // member test expects the next checkpoint to read "Route/3" for that reason.
    w.route({{"3", {0, 0, 800}}, {"2", {0, 0, 1600}}});
    w.opponent("Opponent", 3, 50, {20, 0, 0});
    engine::GameObject* outcome = engine::GameObject::create("Outcome");
    outcome->addComponent<LevelSuccessScript>();
    // These two stand in for the result headings. The script later refers to them as "Outcome/Won"
    // and "Outcome/Lost", so the names and the parent must stay as they are.
    engine::GameObject::create("Won", outcome->transform());
    engine::GameObject::create("Lost", outcome->transform());
    engine::GameObject* race = engine::GameObject::create("Race");
    // Switched off before the component is added, so the controller is never active in this scene.
    // Its member and its operation are still reached by name.
    race->setActive(false);
    race->addComponent<GameControllerScript>();
    engine::GameObject* hud = engine::GameObject::create("HUD");
    // The names are used again as paths such as "HUD/Near misses" in the test below; renaming one
    // here breaks the script step that looks it up.
    for (const char* name : {"Place", "Backing", "Near misses", "Statistics", "Places", "Names", "Rewards",
                             "Wrong way", "Top speed", "Three two one"})
      engine::GameObject::create(name, hud->transform())->addComponent<engine::Text>();
    // Makes eighteen texts, "Place 1" to "Reward 6", one for each numbered member that the script
    // sets in its own loop from 1 to 6.
    for (int i = 1; i <= 6; ++i)
      for (const char* column : {"Place ", "Name ", "Reward "})
        engine::GameObject::create(column + std::to_string(i), hud->transform())->addComponent<engine::Text>();

    engine::GameObject* player = w.car("Player Car", "Player", {});
    player->addComponent<PlayerPostionScript>();
    player->addComponent<wrongPath>();
    player->addComponent<stop_point>();
    player->addComponent<carPositionScript>();
    player->addComponent<COLIDE>();
    // A child of the player's car, set 4 to its side, so the zone travels with the car.
    w.zone("nearmiss", "Untagged", {4, 0, 0}, player->transform())->addComponent<HitMiss>();
    w.zone("Elimination", "Untagged", {0, 0, 400})->addComponent<EleminationScript>();

    engine::GameObject* holder = engine::GameObject::create("Countdown");
    auto* countdown = holder->addComponent<threetwooneee>();
    // The display sits on the text object itself, which the script also hands to the countdown as
    // the object to show.
    hud->transform()->find("Three two one")->gameObject()->addComponent<CountdownDisplay>();
    for (int i = 0; i < 2; ++i) {
      engine::GameObject* car = engine::GameObject::create("Traffic " + std::to_string(i));
      car->transform()->setPosition({-10, 0, 30.0f * float(i)});
      countdown->traffic.push_back(car);
    }
    // Only the first traffic car gets the reset and the driver; the second is there to be its next
    // car. The reset's target is left unset on purpose: the test expects the component to find the
    // player's car by itself.
    countdown->traffic[0]->addComponent<trafficReset>()->nextcar = countdown->traffic[1];
    countdown->traffic[0]->addComponent<TrafficDriver>()->lane = {{-10, 0, 0}, {-10, 0, 50}, {-15, 0, 25}};
  }
  // Members are built before the constructor's body runs, so the world is ready when the body
  // starts adding to it. It also supplies the engine the scripts run on.
  RaceWorld w;
};

TEST(RaceRulesNames, EveryMemberReadsByNameAsItsKind) {
  NamesRace race;
  // The references that the script has to set, each with the path of the object it should point
  // to. The next checkpoint and the reset's target are not listed, because the checks at the end
  // expect the components to have found them.
  const std::pair<const char*, const char*> objects[] = {
      {"PlayerPostionScript.nearMissText", "HUD/Near misses"},
      {"PlayerPostionScript.playerspecs", "HUD/Statistics"},
      {"PlayerPostionScript.positionHead", "HUD/Places"},
      {"PlayerPostionScript.playernameHead", "HUD/Names"},
      {"PlayerPostionScript.rewardHead", "HUD/Rewards"},
      {"PlayerPostionScript.postionText", "HUD/Place"},
      {"PlayerPostionScript.position_bg", "HUD/Backing"},
      {"wrongPath.wrongway", "HUD/Wrong way"},
      {"threetwooneee.threetwoonego", "HUD/Three two one"},
      {"CountdownDisplay.text", "HUD/Three two one"},
      {"LevelSuccessScript.levelclearHead", "Outcome/Won"},
      {"LevelSuccessScript.levelfailhead", "Outcome/Lost"},
      {"GameControllerScript.topspeedText", "HUD/Top speed"},
  };
  // The steps run in order: 31 references are set, three frames pass, then everything is printed.
  // Setting them first means the components run those frames with their references in place.
  json script = json::array();
  // The nested braces make one JSON object per step, for example {"set": ["wrongPath.wrongway",
  // {"object": "HUD/Wrong way"}]}.
  for (const auto& [member, path] : objects) script.push_back({{"set", {member, {{"object", path}}}}});
  for (int i = 1; i <= 6; ++i) {
    const std::string n = std::to_string(i);
    script.push_back({{"set", {"PlayerPostionScript.text" + n, {{"object", "HUD/Place " + n}}}}});
    script.push_back({{"set", {"PlayerPostionScript.model" + n, {{"object", "HUD/Name " + n}}}}});
    script.push_back({{"set", {"PlayerPostionScript.reward" + n, {{"object", "HUD/Reward " + n}}}}});
  }
  json names = json::array();
  for (const Member& m : kMembers) names.push_back(m.name);
  script.push_back({{"frames", 3}});
  // One print step asks for the whole table together, so all values come from the same moment and
  // arrive as a single line.
  script.push_back({{"print", {{"values", names}}}});
  ScriptRun run = runScript(race.w.engine, script.dump());
  // A failed step ends the test here with its number and reason, since the output read below would
  // be incomplete.
  ASSERT_FALSE(run.error) << run.error->step << ": " << run.error->reason;
  ASSERT_EQ(run.lines.size(), 1u);
  const json& values = run.lines[0]["values"];
  for (const Member& m : kMembers) {
    // Has to come before the lookup: reading a missing key from a constant JSON object is
    // undefined.
    ASSERT_TRUE(values.contains(m.name)) << m.name;
    // The printed value is cut to 200 characters, so a long list can't flood the failure message.
    EXPECT_TRUE(printsAs(values[m.name], m.kind)) << m.name << " printed " << values[m.name].dump().substr(0, 200);
  }
  // The kinds only show that a value has the right shape. These lines check a few actual values,
  // among them ones that no script step has set.
  EXPECT_EQ(values["PlayerPostionScript.NextCheck"], "Route/3");
  EXPECT_EQ(values["PlayerPostionScript.AICar"], json::array({"Opponent"}));
  EXPECT_EQ(values["PlayerPostionScript.gamerplayers1"][0], "Tovan");
  EXPECT_EQ(values["wrongPath.nextWaypointPassRadius"], 500);
  EXPECT_EQ(values["trafficReset.target"], "Player Car");
  EXPECT_EQ(values["CountdownDisplay.steps"], json::array({"3", "2", "1", "GO!"}));
  // This class has no row in the table, so the only thing checked is that it is registered under
  // its name.
  EXPECT_TRUE(engine::registry().findClass("COLIDE"));
}

TEST(RaceRulesNames, EveryOperationIsCalledByName) {
  NamesRace race;
  // The order matters for the near-miss entries: the flag update stands between the two
  // increments, because the first one locks out the next until the flag is reset.
  const char* operations[] = {
      "PlayerPostionScript.ActiveText", "PlayerPostionScript.neardisplayText",
      "PlayerPostionScript.displayPositionsAtEnd", "HitMiss.increment", "HitMiss.updatenearcheckFlag",
      "HitMiss.increment", "wrongPath.wrongwayCheck", "threetwooneee.threetwooneinvoke",
      "threetwooneee.onthreetwooneoff", "threetwooneee.enabletraffic2", "threetwooneee.enabletraffic1",
      "LevelSuccessScript.ShowLevelCompleteDialogElemination", "GameControllerScript.showMaxSpeedftn",
  };
  // Three frames run first, so the components have started before any operation is called on them.
  json script = json::array({{{"frames", 3}}});
  // The operations are called without arguments, which the step states as an empty list.
  for (const char* op : operations) script.push_back({{"call", op}, {"args", json::array()}});
  script.push_back({{"print", {{"values", {"PlayerPostionScript.nearMissCount"}}}}});
  ScriptRun run = runScript(race.w.engine, script.dump());
  // Steps are counted from 1 and the frames take the first, so the call in step 2 is entry 0. A
  // failure in step 5, for example, names entry 3, the first "HitMiss.increment".
  ASSERT_FALSE(run.error) << operations[run.error->step - 2] << ": " << run.error->reason;
  // The count must be exactly 2: both increments went through, and neither the frames nor the
  // other operations added a near miss.
  EXPECT_EQ(run.lines.at(0)["values"]["PlayerPostionScript.nearMissCount"], 2) << "the lock-out was lifted between";
}

}  // namespace
}  // namespace game::testing
