// The whole game from launch to the finish line and back, played as a player plays it: the
// start-up screen, the menu, the garage, the classic mode's first track, a race driven with the
// keys (the test steers along the road it sees the car on, as a player at the keyboard would: a
// computer driver on the player's car would count among the opponents), the result panel, and
// back at the track selection (the next track open after a win). It prints the coins and the
// unlock keys at each stage. Beside it, the race scene's pause panel and result panel, by pointer
// and by key.
#include <cmath>
#include <iostream>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/math/mathf.h"
#include "game/race/vehicle/car_controller.h"
#include "game/scenes/kept_maps.h"
#include "game/world/rally_map.h"
#include "tests/e2e/played_game.h"

namespace game::testing {
namespace {

using nlohmann::json;

constexpr const char* kGrid = "Canvas/Level Selection/Tracks/Classic Tracks/Card/Grid";

// Degrees to turn from the heading `yaw` (degrees) to face `to` from `from`, -180..180, positive to the right.
float bearing(engine::Vector3 from, engine::Vector3 to, float yaw) {
  const engine::Vector3 d = to - from;
  return engine::Mathf::deltaAngle(yaw, std::atan2(d.x, d.z) * engine::Mathf::kRad2Deg);
}

class LaunchToFinishTest : public PlayedGame {
protected:
  LaunchToFinishTest() : PlayedGame(1.0 / 30) {}

  void stage(const char* name) {
    const json p = print({{"prefs", {"coins", "1Unlock"}}, {"scene", true}})["prefs"];
    std::cout << "[" << name << "] coins " << p["coins"] << ", 1Unlock " << p["1Unlock"] << "\n";
  }
  void click(const std::string& path) { play(json::array({{{"click", path}}, {{"frames", 1}}})); }
  int scene() { return print({{"scene", true}})["scene"]["index"]; }
  bool shown(const std::string& path) { return print({{"active", {path}}})["active"][path] == true; }

  // Holds or lets go of a key, when that changes.
  void hold(const char* key, bool on, bool& held) {
    if (on != held) play(json::array({{{on ? "key_down" : "key_up", key}}}));
    held = on;
  }

  // Drives the player's car along the route with the arrow keys until the result panel shows, or
  // `limit` seconds have passed; returns the seconds it took.
  double driveToTheFinish(const std::vector<RoutePoint>& route, double limit) {
    constexpr double kTick = 0.1;
    bool gas = false, brake = false, left = false, right = false, nitro = false;
    std::size_t next = 0;
    engine::Vector3 last{};
    double t = 0;
    for (; t < limit; t += kTick) {
      const json pose = print({{"poses", {"Player"}}, {"active", {"Canvas/Result Panel"}}});
      if (pose["active"]["Canvas/Result Panel"] == true) break;
      const json& p = pose["poses"]["Player"]["position"];
      const engine::Vector3 at{p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
      const float yaw = pose["poses"]["Player"]["euler"][1].get<float>();
      const float speed = t > 0 ? (at - last).magnitude() / float(kTick) : 0;  // m/s
      last = at;
      // The route point ahead (a point is passed once the car is nearer the one after it than the
      // point is); the aim a speed's worth along the road from the car; slower where the road
      // bends further on.
      auto pos = [&](std::size_t i) { return route[std::min(i, route.size() - 1)].position; };
      while (next + 1 < route.size() && (pos(next + 1) - at).magnitude() < (pos(next + 1) - pos(next)).magnitude()) ++next;
      const float reach = 10 + speed * 0.6f, toNext = (pos(next) - at).magnitude();
      const float along = std::min(1.0f, std::max(0.0f, reach - toNext) / std::max(1.0f, (pos(next + 1) - pos(next)).magnitude()));
      const float turn = bearing(at, pos(next) + (pos(next + 1) - pos(next)) * along, yaw);
      const float bend = std::fabs(bearing(at, pos(next + 2), yaw));
      const float target = bend > 45 ? 17 : bend > 25 ? 26 : 60;
      hold("Up", speed < target, gas);
      hold("Left Shift", bend < 10 && speed > 15, nitro);
      hold("Down", speed > target + 4, brake);
      hold("Left", turn < -3, left);
      hold("Right", turn > 3, right);
      play(json::array({{{"run", kTick}}}));
    }
    hold("Up", false, gas);
    hold("Left Shift", false, nitro);
    hold("Down", false, brake);
    hold("Left", false, left);
    hold("Right", false, right);
    return t;
  }
};

TEST_F(LaunchToFinishTest, LaunchToTheFinishAndBackToTheTrackSelection) {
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
  click("Canvas/Garage/Actions/Race");
  click("Canvas/Mode Selection/Classic");
  click(std::string(kGrid) + "/Track 1");
  click("Canvas/Level Selection/Tracks/Classic Tracks/Side/Start");
  play(json::parse(R"([{"run": 3.2}])"));
  ASSERT_EQ(scene(), 2);
  stage("race");
  // The keys drive the player's car only: every other car is a computer-driven one.
  for (const CarController* car : engine::findObjectsOfType<CarController>(true))
    EXPECT_EQ(car->AIController, !car->gameObject()->compareTag("Player")) << car->gameObject()->name();

  // Released 5 s into the scene; then the keys drive it to the finish.
  play(json::parse(R"([{"run": 5.2}])"));
  const TrackData& track = keptRallyMap().tracks[0];
  const double took = driveToTheFinish(track.route, 150);
  const json end = print({{"active", {"Canvas/Result Panel", "Canvas/Result Panel/Panel/Won"}},
                          {"values", {"PlayerPostionScript.PlayerPostion"}}, {"poses", {"Player"}}});
  std::cout << "[finish] after " << took << " s of driving: " << end.dump() << "\n";
  ASSERT_EQ(end["active"]["Canvas/Result Panel"], true) << "the car did not reach the finish";
  play(json::parse(R"([{"run": 2}])"));  // the panel's reveal and the freeze
  // The computer drivers race too: a win opens the next track, a loss leaves it shut; either way
  // the place pays.
  const bool won = end["active"]["Canvas/Result Panel/Panel/Won"] == true;
  const int place = end["values"]["PlayerPostionScript.PlayerPostion"];
  std::cout << "[result] " << (won ? "won" : "lost") << " in place " << place << "\n";
  stage("result");
  const json paid = print({{"prefs", {"coins", "1Unlock"}}})["prefs"];
  EXPECT_EQ(paid["coins"], place == 1 ? 1000 : place == 2 ? 500 : place == 3 ? 300 : place == 4 ? 100 : 0);
  EXPECT_EQ(paid["1Unlock"], won ? json(1) : json(nullptr));

  click("Canvas/Result Panel/Panel/Next");
  play(json::parse(R"([{"frames": 3}])"));
  ASSERT_EQ(scene(), 1);
  stage("back at the tracks");
  EXPECT_TRUE(shown("Canvas/Level Selection/Tracks/Classic Tracks"));
  click(std::string(kGrid) + "/Track 2");
  EXPECT_EQ(print({{"values", {"ButtonsScript.Levels"}}})["values"]["ButtonsScript.Levels"], won ? 1 : 0)
      << "track 2 is pressable after a win only";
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
