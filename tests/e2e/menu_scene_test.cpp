// The start-up and menu scenes as built for the game, played through the automation runner: the
// way from launch to a race's start, the panels, the back key, the settings and the code.
#include "engine/core/queries.h"
#include "engine/platform/links.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/menus/version_check.h"
#include "tests/e2e/played_game.h"

namespace game::testing {
namespace {

using nlohmann::json;

// Drives the menu by widget path and key name on top of the PlayedGame fixture, whose constructor
// has already built the services and loaded the start-up scene. A test that wants the menu loads
// it as its first step.
class MenuSceneTest : public PlayedGame {
protected:
  // Asks the runner for the active state of each path and returns an object keyed by path, so the
  // order of the arguments does not matter in a comparison. The array is made explicitly so that a
  // single path is still sent as a list.
  json active(std::initializer_list<const char*> paths) {
    json names = json::array();
    for (const char* p : paths) names.push_back(p);
    return print({{"active", names}})["active"];
  }
  // The frame after the click lets the game act on it before the next print looks at the result.
  void click(const char* path) { play(json::array({{{"click", path}}, {{"frames", 1}}})); }
  void key(const char* name) { play(json::array({{{"key", name}}, {{"frames", 1}}})); }
};

TEST_F(MenuSceneTest, LaunchShowsTheTitleThenTheMenuFourSecondsAfterTheFailedStartAdvert) {
  play(json::parse(R"([{"frames": 2}])"));
  // Every print() runs as a script of its own, so its step number is 1 however much was played
  // before.
  EXPECT_EQ(print({{"scene", true}, {"text", {"Canvas/Title/Name"}}}),
            json::parse(R"({"step": 1, "text": {"Canvas/Title/Name": "VELKARO"}, "scene": {"index": 0, "name": "startup"}})"));
  // The start advert fails after its 1 s load; the loader counts 4 s from there.
  play(json::parse(R"([{"run": 4.9}])"));
  // The two frames and the 4.9 s make about 4.93 s, just short of the 1 s load plus the 4 s wait.
  // The next 0.2 s brings the total to about 5.13 s, past the change of scene.
  EXPECT_EQ(print({{"scene", true}})["scene"]["index"], 0);
  play(json::parse(R"([{"run": 0.2}])"));
  EXPECT_EQ(print({{"scene", true}})["scene"]["index"], 1);
}

TEST_F(MenuSceneTest, PlayGarageModeAndTrackLeadToTheRaceWithLockedTracksShut) {
  play(json::parse(R"([{"load_scene": "menu"}, {"frames": 2}])"));
  click("Canvas/Main Menu/Column/Play");
  EXPECT_EQ(print({{"values", {"Mainmenuscruptad.isStoreSelection"}}})["values"]["Mainmenuscruptad.isStoreSelection"], true);
  // The real garage: car 0 on its stand, its panel and the studio's camera.
  const char* garage[] = {"Canvas/Garage", "Canvas/Garage/Specs/Car 0", "GarageRoom", "GarageRoom/Garage Camera"};
  // The expected object is built from the same array as the request, so the two lists of paths
  // cannot drift apart.
  EXPECT_EQ(active({garage[0], garage[1], garage[2], garage[3]}),
            json({{garage[0], true}, {garage[1], true}, {garage[2], true}, {garage[3], true}}));
  click("Canvas/Garage/Actions/Race");
  // Leaving for the mode selection must hide the 3D room as well as the garage panel, and Back
  // must bring both back.
  EXPECT_EQ(active({"Canvas/Garage", "GarageRoom", "Canvas/Mode Selection"}),
            json::parse(R"({"Canvas/Garage": false, "GarageRoom": false, "Canvas/Mode Selection": true})"));
  click("Canvas/Mode Selection/Top Bar/Back");  // back to the garage, the car on its stand again
  EXPECT_EQ(active({"Canvas/Garage", "Canvas/Garage/Specs", "GarageRoom"}),
            json::parse(R"({"Canvas/Garage": true, "Canvas/Garage/Specs": true, "GarageRoom": true})"));
  click("Canvas/Garage/Actions/Race");
  click("Canvas/Mode Selection/Elimination");
  const char* grid = "Canvas/Level Selection/Tracks/Elimination Tracks/Card/Grid";
  // Both track lists are asked for, because choosing a mode has to show its own list and also keep
  // the other one hidden.
  const json shown = active({"Canvas/Level Selection/Tracks/Elimination Tracks", "Canvas/Level Selection/Tracks/Classic Tracks"});
  EXPECT_EQ(shown, json::parse(R"({"Canvas/Level Selection/Tracks/Elimination Tracks": true,
                                   "Canvas/Level Selection/Tracks/Classic Tracks": false})"));
  // Only the open track carries its number; the locked one has an empty label.
  EXPECT_EQ(print({{"text", {std::string(grid) + "/Track 1/Label", std::string(grid) + "/Track 2/Label"}}})["text"],
            json({{std::string(grid) + "/Track 1/Label", "1"}, {std::string(grid) + "/Track 2/Label", ""}}));
  click((std::string(grid) + "/Track 2").c_str());  // locked: the press does nothing
  // Still 0 after the press on the locked track, so the choice made next can only come from Track
  // 1.
  EXPECT_EQ(print({{"values", {"ButtonsScript.Levels"}}})["values"]["ButtonsScript.Levels"], 0);
  click((std::string(grid) + "/Track 1").c_str());
  click("Canvas/Level Selection/Tracks/Elimination Tracks/Side/Start");
  click("Canvas/Level Selection/Tracks/Elimination Tracks/Side/Start");  // a second press starts nothing more
  EXPECT_EQ(active({"Canvas/Starting"})["Canvas/Starting"], true);
  play(json::parse(R"([{"run": 3.2}])"));
  // The fixture puts a fresh AdsManager in place for each test, so the advert count starts here.
  // It is 1 although Start was pressed twice, and the failing advert does not keep the race scene,
  // index 2, from loading.
  const json now = print({{"scene", true}, {"values", {"GameControllerScript.whichlevel", "AdsManager.interstitialsAsked"}}});
  EXPECT_EQ(now["scene"]["index"], 2);
  EXPECT_EQ(now["values"]["GameControllerScript.whichlevel"], 2);
  EXPECT_EQ(now["values"]["AdsManager.interstitialsAsked"], 1);
}

TEST_F(MenuSceneTest, TheBackKeyAndTheKeyboardWorkThePanels) {
  play(json::parse(R"([{"load_scene": "menu"}, {"frames": 2}])"));
  // Escape on the bare menu toggles the quit question: the first press opens it, the second closes
  // it without leaving the game.
  key("Escape");
  EXPECT_EQ(active({"Canvas/Quit"})["Canvas/Quit"], true);
  key("Escape");
  EXPECT_EQ(active({"Canvas/Quit"})["Canvas/Quit"], false);
  // Return shows the focus on PLAY, Return again presses it; Escape goes back from the garage.
  key("Return");
  key("Return");
  EXPECT_EQ(active({"Canvas/Garage", "Canvas/Main Menu"}), json::parse(R"({"Canvas/Garage": true, "Canvas/Main Menu": false})"));
  key("Escape");
  EXPECT_EQ(active({"Canvas/Garage", "GarageRoom", "Canvas/Main Menu"}),
            json::parse(R"({"Canvas/Garage": false, "GarageRoom": false, "Canvas/Main Menu": true})"));
  // PLAY sets this flag, as the test above shows, so going back has to clear it along with hiding
  // the garage.
  EXPECT_EQ(print({{"values", {"Mainmenuscruptad.isStoreSelection"}}})["values"]["Mainmenuscruptad.isStoreSelection"], false);
  // The first arrow shows the focus again (on PLAY), the next moves it to Settings; Escape closes
  // the settings and the menu does not offer to quit.
  key("Down");
  key("Down");
  key("Return");
  EXPECT_EQ(active({"Canvas/Settings"})["Canvas/Settings"], true);
  key("Escape");
  EXPECT_EQ(active({"Canvas/Settings", "Canvas/Quit"}), json::parse(R"({"Canvas/Settings": false, "Canvas/Quit": false})"));
}

TEST_F(MenuSceneTest, TheSettingsCodeFieldOpensEveryTrackAndTheSlidersStoreTheVolumes) {
  // The wrong code goes first, while the store is still empty: the code is case-sensitive, and
  // "qim" must leave the unlock key absent, which prints as null. After the right code this check
  // could no longer tell the two apart.
  play(json::parse(R"([{"load_scene": "menu"}, {"frames": 2}, {"click": "Canvas/Main Menu/Column/Settings"},
                       {"type": ["Canvas/Settings/More/Code", "qim"]}, {"frames": 1}])"));
  EXPECT_EQ(print({{"prefs", {"1Unlock"}}})["prefs"]["1Unlock"], nullptr);
  // The drag takes start point, end point and seconds: 100 units to the right along y = 562 in 0.2
  // s. Its coordinates depend on the layout, so moving the music slider means changing them here.
  play(json::parse(R"([{"load_scene": "menu"}, {"frames": 2}, {"click": "Canvas/Main Menu/Column/Settings"},
                       {"type": ["Canvas/Settings/More/Code", "Qim"]}, {"frames": 1},
                       {"drag": [420, 562, 520, 562, 0.2]}, {"click": "Canvas/Settings/Steering/Tilt"}, {"frames": 2}])"));
  const json p = print({{"prefs", {"1Unlock", "4Unlock", "musicVol", "controlmode"}}})["prefs"];
  EXPECT_EQ(p["1Unlock"], 10);
  EXPECT_EQ(p["4Unlock"], 10);
  // Only a drop below full volume is required, not an exact slider position. If nothing was stored
  // the value is null and the conversion throws, which also fails the test.
  EXPECT_LT(p["musicVol"].get<double>(), 1);
  EXPECT_EQ(p["controlmode"], 1);
}

TEST_F(MenuSceneTest, ShareOffersTheChooserAndTheFeedbackStarsLeadToTheMail) {
  // Declared before the first step so that it is in place for everything the steps share or open;
  // the counts below read from it.
  engine::LinkCapture links;
  play(json::parse(R"([{"load_scene": "menu"}, {"frames": 2}, {"click": "Canvas/Main Menu/Row/Share"}, {"frames": 2}])"));
  EXPECT_EQ(print({{"values", {"ShareSheet.lastIntent"}}, {"text", {"Canvas/Share/Panel/Heading"}}}),
            json::parse(R"({"step": 1, "values": {"ShareSheet.lastIntent": {"action": "send", "type": "text/plain",
              "subject": "Velkaro", "text": "https://store.velkaro.example/store/apps/details?id=com.velkaro.rally",
              "chooserTitle": "Share Via"}}, "text": {"Canvas/Share/Panel/Heading": "Share Via"}})"));
  play(json::parse(R"([{"click": "Canvas/Share/Panel/Copy link"}, {"click": "Canvas/Main Menu/Column/Feedback"},
                       {"frames": 1}, {"click": "Canvas/Feedback/Panel/Stars/Star 2"}, {"frames": 1},
                       {"click": "Canvas/Feedback/Panel/Mail/Send"}])"));
  // These two stop the test on a wrong count, because the next check indexes the first command.
  ASSERT_EQ(links.shared().size(), 1u);
  ASSERT_EQ(links.commands().size(), 1u);
  EXPECT_EQ(links.commands()[0][1], "mailto:feedback@velkaro.example?subject=Velkaro&body=%20");
  EXPECT_EQ(print({{"prefs", {"rating-stars"}}})["prefs"]["rating-stars"], 2);
}

TEST_F(MenuSceneTest, TheUpdateQuestionHoldsTheBackKeyAndLaterClosesIt) {
  play(json::parse(R"([{"load_scene": "menu"}, {"frames": 2}])"));
  // The value prints as the path of the object the field refers to, which shows that the script is
  // wired to the right panel.
  EXPECT_EQ(print({{"values", {"CheckForUpdate.VersionUpdatePanel"}}})["values"]["CheckForUpdate.VersionUpdatePanel"], "Canvas/Update");
  // The fixture points the version check at a port that refuses, so the panel stays shut until the
  // test opens it.
  EXPECT_EQ(active({"Canvas/Update"})["Canvas/Update"], false);
  // Opened as the version check opens it when the store has a newer version.
  const std::vector<CheckForUpdate*> checks = engine::findObjectsOfType<CheckForUpdate>();
  // Must hold before checks[0] is used.
  ASSERT_EQ(checks.size(), 1u);
  checks[0]->VersionUpdatePanel->setActive(true);
  // The panel and the flag are set together, and Later has to undo both, as the last two checks
  // require.
  Mainmenuscruptad::IsversionOpen = true;
  key("Escape");
  // Escape neither closes the update question nor opens the quit question behind it.
  EXPECT_EQ(active({"Canvas/Update", "Canvas/Quit"}), json::parse(R"({"Canvas/Update": true, "Canvas/Quit": false})"));
  click("Canvas/Update/Panel/Later");
  EXPECT_EQ(active({"Canvas/Update"})["Canvas/Update"], false);
  EXPECT_FALSE(Mainmenuscruptad::IsversionOpen);
}

}  // namespace
}  // namespace game::testing
