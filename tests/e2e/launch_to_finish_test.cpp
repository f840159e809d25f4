// The whole game from launch to the finish line and back, played as a player plays it: the
// start-up screen, the menu, the garage (a car bought and chosen), the classic mode's first track,
// a race won with the keys (key_driver.h: a player at the keyboard who knows the road; a computer
// driver on the player's car would count among the opponents), the result panel, and back at the
// track selection with the next track open. It prints the coins and the unlock keys at each stage.
// Beside it, the race scene's pause panel and result panel, by pointer and by key.
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "game/race/vehicle/car_controller.h"
#include "game/scenes/kept_maps.h"
#include "game/world/rally_map.h"
#include "tests/e2e/key_driver.h"
#include "tests/e2e/played_game.h"

namespace game::testing {
namespace {

using nlohmann::json;

constexpr const char* kGrid = "Canvas/Level Selection/Tracks/Classic Tracks/Card/Grid";

class LaunchToFinishTest : public PlayedGame {
protected:
  explicit LaunchToFinishTest(std::unique_ptr<engine::PrefStore> stored = engine::PrefStore::inMemory())
      : PlayedGame(1.0 / 30, std::move(stored)) {}

  void stage(const char* name) {
    const json p = print({{"prefs", {"coins", "1Unlock"}}, {"scene", true}})["prefs"];
    std::cout << "[" << name << "] coins " << p["coins"] << ", 1Unlock " << p["1Unlock"] << "\n";
  }
  void click(const std::string& path) { play(json::array({{{"click", path}}, {{"frames", 1}}})); }
  int scene() { return print({{"scene", true}})["scene"]["index"]; }
  bool shown(const std::string& path) { return print({{"active", {path}}})["active"][path] == true; }

  static engine::Vector3 vec(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

  // Drives the player's car along the track with the keys until the result panel shows, or
  // `limit` seconds have passed; returns the seconds it took.
  double driveToTheFinish(KeyDriver& driver, double limit) {
    DrivingKeys held;
    double t = 0;
    for (; t < limit; t += frameTime()) {
      const json seen = print({{"poses", {"Player"}}, {"active", {"Canvas/Result Panel"}}});
      if (seen["active"]["Canvas/Result Panel"] == true) break;
      const json& pose = seen["poses"]["Player"];
      const DrivingKeys k = driver.keys(vec(pose["position"]), engine::Quaternion::euler(vec(pose["euler"])), float(frameTime()));
      json steps = json::array();
      const auto hold = [&](const char* key, bool on, bool was) {
        if (on != was) steps.push_back({{on ? "key_down" : "key_up", key}});
      };
      hold("Up", k.gas, held.gas);
      hold("Down", k.brake, held.brake);
      hold("Left", k.left, held.left);
      hold("Right", k.right, held.right);
      hold("Left Shift", k.nitro, held.nitro);
      if (k.rescue) steps.push_back({{"key", "R"}});
      held = k;
      steps.push_back({{"frames", 1}});
      play(steps);
    }
    play(json::array({{{"key_up", "Up"}}, {{"key_up", "Down"}}, {{"key_up", "Left"}}, {{"key_up", "Right"}}, {{"key_up", "Left Shift"}}}));
    return t;
  }
};

// A returning player: the stored game holds the coins for the garage's dearest car and nothing
// else. In the cheapest car the keys bring it home 4th, behind opponents in cars 1 to 5, each
// faster; in car 9 the opponents drive cars 8 down to 4 and the race is the driver's to win.
class ReturningPlayer : public LaunchToFinishTest {
protected:
  ReturningPlayer() : LaunchToFinishTest(storedGame()) {}
  static std::unique_ptr<engine::PrefStore> storedGame() {
    auto store = engine::PrefStore::inMemory();
    store->setInt("coins", 35000);
    return store;
  }
};

TEST_F(ReturningPlayer, LaunchToAWinAndBackToTheTrackSelectionWithTheNextTrackOpen) {
  // No advert to give: the start advert fails after its 1 s load and the menu comes 4 s later.
  play(json::parse(R"([{"frames": 2}])"));
  EXPECT_EQ(scene(), 0);
  stage("start-up");
  play(json::parse(R"([{"run": 5.3}])"));
  ASSERT_EQ(scene(), 1);
  stage("menu");

  click("Canvas/Main Menu/Column/Play");
  EXPECT_TRUE(shown("Canvas/Garage"));
  stage("garage");
  // The fastest car: browsed to, bought with the stored coins, raced.
  for (int car = 1; car <= 9; ++car) click("Canvas/Garage/Browse/Next");
  click("Canvas/Garage/Actions/Buy 9");
  stage("car 9 bought");
  EXPECT_EQ(print({{"prefs", {"coins", "carsbought9"}}})["prefs"], json::parse(R"({"coins": 0, "carsbought9": 1})"));
  click("Canvas/Garage/Actions/Race");
  click("Canvas/Mode Selection/Classic");
  click(std::string(kGrid) + "/Track 1");
  click("Canvas/Level Selection/Tracks/Classic Tracks/Side/Start");
  play(json::parse(R"([{"run": 3.2}])"));
  ASSERT_EQ(scene(), 2);
  stage("race");
  EXPECT_EQ(print({{"values", {"car_selection.COUNT"}}})["values"]["car_selection.COUNT"], 9);
  // The keys drive the player's car only: every other car is a computer-driven one.
  for (const CarController* car : engine::findObjectsOfType<CarController>(true))
    EXPECT_EQ(car->AIController, !car->gameObject()->compareTag("Player")) << car->gameObject()->name();

  // Released 5 s into the scene, behind the five opponents; then the keys drive it to the finish.
  play(json::parse(R"([{"run": 5.2}])"));
  // The drivers' navigation mesh landed at the end of the loading overlay, however fast it built.
  ASSERT_TRUE(engine.service<engine::NavigationSystem>()->hasMesh());
  KeyDriver driver(keptRallyMap().tracks[0].centreLine, {});
  const double took = driveToTheFinish(driver, 150);
  const std::vector<std::string> field = {"Player", "Opponent 1", "Opponent 2", "Opponent 3", "Opponent 4", "Opponent 5"};
  const json end = print({{"values", {"PlayerPostionScript.PlayerPostion"}},
                          {"active", {"Canvas/Result Panel", "Canvas/Result Panel/Panel/Won"}}, {"poses", field}});
  ASSERT_EQ(end["active"]["Canvas/Result Panel"], true) << "the car did not reach the finish in " << took << " s";
  std::cout << "[finish] after " << took << " s of driving, place " << end["values"]["PlayerPostionScript.PlayerPostion"]
            << "; along the road:";
  for (const std::string& car : field) std::cout << " " << car << " " << driver.along(vec(end["poses"][car]["position"])) << " m";
  std::cout << "\n";
  play(json::parse(R"([{"run": 2}])"));  // the panel's reveal and the freeze
  stage("result");
  // First over the line: the first place's pay on what the car left, and the next track open.
  EXPECT_EQ(end["values"]["PlayerPostionScript.PlayerPostion"], 1);
  EXPECT_EQ(end["active"]["Canvas/Result Panel/Panel/Won"], true);
  EXPECT_EQ(print({{"prefs", {"coins", "1Unlock"}}})["prefs"], json::parse(R"({"coins": 1000, "1Unlock": 1})"));

  click("Canvas/Result Panel/Panel/Next");
  play(json::parse(R"([{"frames": 3}])"));
  ASSERT_EQ(scene(), 1);
  stage("back at the tracks");
  EXPECT_TRUE(shown("Canvas/Level Selection/Tracks/Classic Tracks"));
  click(std::string(kGrid) + "/Track 2");
  EXPECT_EQ(print({{"values", {"ButtonsScript.Levels"}}})["values"]["ButtonsScript.Levels"], 1) << "track 2 is pressable";
}

TEST_F(LaunchToFinishTest, ThePauseKeyAndThePausePanelsButtonsInARace) {
  const auto now = [&] {
    return print({{"values", {"Time.timeScale", "AudioListener.volume", "ButtonsScript.Levels"}},
                  {"active", {"Canvas/Pause Panel", "Canvas/HUD/Pause"}}, {"scene", true}});
  };
  play(json::parse(R"([{"set": ["GameControllerScript.whichlevel", 1]}, {"set": ["ButtonsScript.Levels", 2]},
                       {"set_int": ["2Unlock", 9]}, {"load_scene": 2}, {"run": 6}, {"key": "P"}, {"run": 1.2}])"));
  json paused = now();
  EXPECT_EQ(paused["active"]["Canvas/Pause Panel"], true);
  EXPECT_EQ(paused["active"]["Canvas/HUD/Pause"], false) << "no second pause under the panel";
  EXPECT_EQ(paused["values"]["Time.timeScale"], 0.0) << "frozen 1 s after the press";
  EXPECT_EQ(paused["values"]["AudioListener.volume"], 0.0);

  // The steering mode changes mid-race: the wheel replaces the steering buttons, under its marker.
  play(json::parse(R"([{"click": "Canvas/Pause Panel/Steering/WHEEL"}, {"frames": 2}])"));
  EXPECT_EQ(print({{"values", {"ButtonsScript.indexvalue", "MobileButtons.index"}},
                   {"active", {"Canvas/Driving Controls/Steering Wheel", "Canvas/Driving Controls/Left",
                               "Canvas/Pause Panel/Steering/WHEEL/Marker", "Canvas/Pause Panel/Steering/BUTTONS/Marker"}}}),
            json::parse(R"({"step": 1, "values": {"ButtonsScript.indexvalue": 2, "MobileButtons.index": 2},
                            "active": {"Canvas/Driving Controls/Steering Wheel": true, "Canvas/Driving Controls/Left": false,
                                       "Canvas/Pause Panel/Steering/WHEEL/Marker": true,
                                       "Canvas/Pause Panel/Steering/BUTTONS/Marker": false}})"));

  // Resumed within the second: no freeze comes after it, and the key pauses again.
  // Paused, the key asks for no second pause (no second advert).
  play(json::parse(R"([{"click": "Canvas/Pause Panel/Resume"}, {"key": "P"}, {"run": 0.3}, {"key": "P"}, {"run": 0.3}])"));
  EXPECT_EQ(now()["active"]["Canvas/Pause Panel"], true);
  EXPECT_EQ(print({{"values", {"AdsManager.videosAsked"}}})["values"]["AdsManager.videosAsked"], 2) << "one a pause";
  play(json::parse(R"([{"click": "Canvas/Pause Panel/Resume"}, {"run": 1.5}])"));
  json resumed = now();
  EXPECT_EQ(resumed["active"]["Canvas/Pause Panel"], false);
  EXPECT_EQ(resumed["active"]["Canvas/HUD/Pause"], true);
  EXPECT_EQ(resumed["values"]["Time.timeScale"], 1.0);
  EXPECT_EQ(resumed["values"]["AudioListener.volume"], 1.0);

  // Restart from the frozen pause: the same race again, running; the menu button leaves for the menu.
  play(json::parse(R"([{"key": "P"}, {"run": 1.2}, {"click": "Canvas/Pause Panel/Restart"}, {"frames": 2}])"));
  json restarted = now();
  EXPECT_EQ(restarted["scene"]["index"], 2);
  EXPECT_EQ(restarted["values"]["ButtonsScript.Levels"], 2);
  EXPECT_EQ(restarted["values"]["Time.timeScale"], 1.0);
  EXPECT_EQ(restarted["active"]["Canvas/Pause Panel"], false);
  play(json::parse(R"([{"run": 6}, {"key": "P"}, {"run": 1.2}, {"click": "Canvas/Pause Panel/Menu"}, {"frames": 2}])"));
  EXPECT_EQ(print({{"scene", true}, {"active", {"Canvas/Main Menu"}}, {"values", {"Time.timeScale"}}}),
            json::parse(R"({"step": 1, "values": {"Time.timeScale": 1.0}, "active": {"Canvas/Main Menu": true},
                            "scene": {"index": 1, "name": "menu"}})"));
}

TEST_F(LaunchToFinishTest, TheResultPanelsButtonsLeaveForTheRaceAgainTheMenuOrTheTracks) {
  struct Case {
    const char* button;
    int scene;
    const char* shown;  // what is up once there
  };
  const Case cases[] = {{"Retry", 2, "Canvas/HUD"}, {"Menu", 1, "Canvas/Main Menu"}, {"Next", 1, "Canvas/Level Selection"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    play(json::parse(R"([{"set": ["GameControllerScript.whichlevel", 1]}, {"set": ["ButtonsScript.Levels", 0]},
                         {"load_scene": 2}, {"run": 6}, {"place": ["Player", [166.7, 121.5, 364], [0, 0, 0]]}, {"run": 3}])"));
    ASSERT_EQ(print({{"values", {"Time.timeScale"}}})["values"]["Time.timeScale"], 0.0) << "frozen behind the panel";
    click(std::string("Canvas/Result Panel/Panel/") + c.button);
    play(json::parse(R"([{"frames": 3}])"));
    const json now = print({{"scene", true}, {"active", {c.shown}}, {"values", {"Time.timeScale", "ButtonsScript.Levels"}}});
    EXPECT_EQ(now["scene"]["index"], c.scene);
    EXPECT_EQ(now["active"][c.shown], true);
    EXPECT_EQ(now["values"]["Time.timeScale"], 1.0);
    EXPECT_EQ(now["values"]["ButtonsScript.Levels"], 0);
    if (std::string(c.button) == "Next") {  // won at once: the next track is open there
      click(std::string(kGrid) + "/Track 2");
      EXPECT_EQ(print({{"values", {"ButtonsScript.Levels"}}})["values"]["ButtonsScript.Levels"], 1);
    }
  }
  // The keyboard works the panels as well: Escape resumes from the pause panel; on the result
  // panel the first key shows the focus (on the ad button, the panel's top one), the arrows move
  // it, Return presses it.
  play(json::parse(R"([{"set": ["ButtonsScript.Levels", 0]}, {"load_scene": 2}, {"run": 6}, {"key": "P"}, {"run": 1.2},
                       {"key": "Escape"}, {"frames": 2}])"));
  EXPECT_EQ(print({{"active", {"Canvas/Pause Panel"}}, {"values", {"Time.timeScale"}}}),
            json::parse(R"({"step": 1, "values": {"Time.timeScale": 1.0}, "active": {"Canvas/Pause Panel": false}})"));
  // Decided, the pause key does nothing either.
  play(json::parse(R"([{"place": ["Player", [166.7, 121.5, 364], [0, 0, 0]]}, {"run": 3}, {"key": "P"}, {"frames": 2}])"));
  EXPECT_EQ(print({{"active", {"Canvas/Pause Panel"}}})["active"]["Canvas/Pause Panel"], false);
  play(json::parse(R"([{"key": "Right"}, {"frames": 1},
                       {"key": "Right"}, {"frames": 1}])"));
  EXPECT_EQ(print({{"values", {"MenuNavigator.focused"}}})["values"]["MenuNavigator.focused"], "Canvas/Result Panel/Panel/Next");
  play(json::parse(R"([{"key": "Return"}, {"frames": 3}])"));
  EXPECT_EQ(scene(), 1);
}

}  // namespace
}  // namespace game::testing
