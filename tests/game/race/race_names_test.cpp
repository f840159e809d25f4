// Every member and operation of the race controller, the race outcome, the result panel's reveal
// and the classes the race calls into, reached by name through the automation runner in the race
// scene, as a script sees them.
#include <gtest/gtest.h>

#include <utility>

#include "tests/game/race/printed_kinds.h"
#include "tests/game/race/race_fixture.h"

namespace game::testing {
namespace {

using K = Kind;
// No script step sets these members first, unlike in the yard's table: a Path row asks the race
// scene itself to have the object in place after two frames. nitrosound is the one member here
// that is expected to be unset. The rows are checked for the mode, track and car chosen in the
// fixture below, so a change to that choice means checking them again.
const Member kMembers[] = {
    {"GameControllerScript.start", K::Path}, {"GameControllerScript.End", K::Path},
    {"GameControllerScript.Car", K::Path}, {"GameControllerScript.EnmeyCars", K::Paths},
    {"GameControllerScript.checkPoint", K::Path}, {"GameControllerScript.totalCheckPoints", K::Int},
    {"GameControllerScript.RemainTime", K::Flag}, {"GameControllerScript.pic", K::Path},
    {"GameControllerScript.enemy_AI", K::Path}, {"GameControllerScript.CARS", K::Paths},
    {"GameControllerScript.Skybox", K::Texts}, {"GameControllerScript.slidergo", K::Path},
    {"GameControllerScript.musicAudioSource", K::Path}, {"GameControllerScript.topspeed", K::Number},
    {"GameControllerScript.count", K::Int}, {"GameControllerScript.TimeText", K::Path},
    {"GameControllerScript.Timer_add", K::Path}, {"GameControllerScript.timeleft_position", K::Path},
    {"GameControllerScript.score_text", K::Path}, {"GameControllerScript.topspeedText", K::Path},
    {"GameControllerScript.flames", K::Paths}, {"GameControllerScript.sliderpressbool", K::Flag},
    {"GameControllerScript.IsGameOver", K::Flag}, {"GameControllerScript.nitrobtn", K::Path},
    {"GameControllerScript.nitrosound", K::NoPath}, {"GameControllerScript.nitroclipqev", K::Asset},
    {"GameControllerScript.pausepanelonhomepressgo", K::Path}, {"GameControllerScript.rewardHead", K::Path},
    {"GameControllerScript.reward1", K::Path}, {"GameControllerScript.reward_Head", K::Path},
    {"GameControllerScript.reward_1", K::Path}, {"GameControllerScript.reward_2", K::Path},
    {"GameControllerScript.reward_3", K::Path}, {"GameControllerScript.reward_4", K::Path},
    {"GameControllerScript.reward_5", K::Path}, {"GameControllerScript.reward_6", K::Path},
    {"GameControllerScript.temp", K::Int}, {"GameControllerScript.Car_glass", K::Paths},
    {"GameControllerScript.decalarray_04", K::Assets}, {"GameControllerScript.decalarray_06", K::Assets},
    {"GameControllerScript.decalarray_12", K::Assets}, {"GameControllerScript.decalarray_18", K::Assets},
    {"GameControllerScript.decalarray_40", K::Assets}, {"GameControllerScript.decalarray_60", K::Assets},
    {"GameControllerScript.decalarray_23", K::Assets}, {"GameControllerScript.decalarray_49", K::Assets},
    {"GameControllerScript.decalarray_29", K::Assets}, {"GameControllerScript.decalarray_54", K::Assets},
    {"GameControllerScript.r", K::Number}, {"GameControllerScript.g", K::Number},
    {"GameControllerScript.b", K::Number}, {"GameControllerScript.MyCar", K::Path},
    {"GameControllerScript.currentMat", K::Asset}, {"GameControllerScript.whichlevel", K::Int},
    {"GameControllerScript.instance", K::Path}, {"GameControllerScript.timeLeft", K::Number},
    {"GameControllerScript.time_decrement", K::Flag}, {"GameControllerScript.nitropickup", K::Flag},
    {"GameControllerScript.nitrospeed", K::Number},
    {"LevelSuccessScript.anim", K::Path}, {"LevelSuccessScript.totalGetCheckPoints", K::Int},
    {"LevelSuccessScript.myPlayerCar", K::Path}, {"LevelSuccessScript.noofCheckPointsText", K::Path},
    {"LevelSuccessScript.TimeTaken", K::Path}, {"LevelSuccessScript.CheckPointsHead", K::Path},
    {"LevelSuccessScript.timeTakenHead", K::Path}, {"LevelSuccessScript.buttonAd", K::Path},
    {"LevelSuccessScript.playerPosition", K::Int}, {"LevelSuccessScript.Panel", K::Path},
    {"LevelSuccessScript.levelclearHead", K::Path}, {"LevelSuccessScript.levelfailhead", K::Path},
    {"LevelSuccessScript.levelfailcount", K::Int}, {"LevelSuccessScript.Adshow", K::Flag},
    {"LevelSuccessScript.IsgameOver", K::Flag}, {"LevelSuccessScript.game_succed", K::Flag},
    {"LevelSuccessScript.game_failed", K::Flag}, {"LevelSuccessScript.start_varible", K::Flag},
    {"levelcompletepositionss.imagezero", K::Path}, {"levelcompletepositionss.imageone", K::Path},
    {"levelcompletepositionss.imagetwo", K::Path}, {"levelcompletepositionss.imagethree", K::Path},
    {"ButtonsScript.buttonAd", K::Path}, {"ButtonsScript.compeleteboolqev", K::Flag},
    {"ButtonsScript.failboolqev", K::Flag}, {"ButtonsScript.pauseboolqev", K::Flag},
    {"UIController.input", K::Number}, {"UIController.pressing", K::Flag},
    {"UIController.needleSpeedControl", K::Flag}, {"loadingamplayyyy.loadinggameplaygo", K::Path},
    {"AdsManager.interstitialsAsked", K::Int}, {"AdsManager.videosAsked", K::Int},
};

// Operations without arguments, called in this order in one running race, so each finds the state
// that those before it left behind. The order of the pause group matters: Pause comes before
// Resume, and the test reads pauseboolqev as false at the end. Moving Pause behind Resume, or
// adding another operation that sets the flag after it, would break that check. An operation that
// needs an argument belongs in the indexed table instead.
const char* const kOperations[] = {
    "GameControllerScript.ontimescaleoneqev", "GameControllerScript.Disablepic", "GameControllerScript.Enable",
    "GameControllerScript.onnitropressqev", "GameControllerScript.onnitroReleaseqev",
    "GameControllerScript.onnitroracepresinngoff", "GameControllerScript.onsliderpressboolmedthods",
    "GameControllerScript.onslidervaluedown", "GameControllerScript.slider", "GameControllerScript.add_time",
    "GameControllerScript.hide_watch", "GameControllerScript.Eleminate", "GameControllerScript.showMaxSpeedftn",
    "GameControllerScript.onpausehomepresstedtingqev", "GameControllerScript.ontimescalezeroqevii",
    "GameControllerScript.changecar_Materialftn", "GameControllerScript.changeCarColor",
    "LevelSuccessScript.LevelComplete", "LevelSuccessScript.CheckPointLevelComplete",
    "LevelSuccessScript.ShowSuccessPanel", "LevelSuccessScript.ShowLevelCompleteDialogElemination",
    "LevelSuccessScript.onlevelcompleteadsqev", "LevelSuccessScript.onlevelfailadsqev",
    "LevelSuccessScript.ontimescalezeroqev", "levelcompletepositionss.onone", "levelcompletepositionss.ontwo",
    "levelcompletepositionss.onthree", "ButtonsScript.Pause", "ButtonsScript.onlevelpauseadsqev",
    "ButtonsScript.ontimescalezeroqevii", "ButtonsScript.Resume", "loadingamplayyyy.onloadingoff",
    "AdsManager.ShowArdoIntersitial", "AdsManager.ShowKorraAd",
};
// The appearance's part steps, with a wheel style, tint, spoiler or decal index.
const std::pair<const char*, int> kIndexedOperations[] = {
    {"GameControllerScript.changewheels", 3}, {"GameControllerScript.WindowsColorFtn", 1},
    {"GameControllerScript.changespoilersFtn", 2}, {"GameControllerScript.changedecalsFtn", 4},
};

// The decal lists stay empty until the garage fills them: they print as (empty) lists.
class RaceNamesTest : public ::testing::Test {
protected:
  // Takes the script as json and turns it into text here, so the tests can build steps in loops.
  // The error is replaced on each call, and it has to be checked before the returned lines are
  // used, since a failed script may have printed none.
  std::vector<json> run(const json& script) {
    ScriptRun r = runScript(race.engine, script.dump());
    error = r.error;
    return r.lines;
  }
  // Declared before race, so it is already in place when the scene loads and outlives the engine
  // at the end.
  AssetGuard guard;
  // Mode 2, track 0 and car 0, in the order of RaceChoice's fields. The scene is loaded in Race's
  // constructor, so the controller and its objects exist before a test body starts. Mode 4 would
  // load the duel scene instead of the race scene.
  Race race{{2, 0, 0}};
  std::optional<engine::app::ScriptError> error;
};

TEST_F(RaceNamesTest, EveryMemberReadsByNameAsItsKind) {
  json names = json::array();
  for (const Member& m : kMembers) names.push_back(m.name);
  auto lines = run(json::array({{{"frames", 2}}, {{"print", {{"values", names}}}}}));
  ASSERT_FALSE(error) << error->step << ": " << error->reason;
  const json& values = lines.at(0)["values"];
  for (const Member& m : kMembers)
    EXPECT_TRUE(printsAs(values[m.name], m.kind)) << m.name << " printed " << values[m.name].dump().substr(0, 200);
  // These checks belong to the fixture's choice. Car 0 is the object car_06, so the index chosen
  // is not the number in the name, and the 5 checkpoints are those found with mode 2 on track 0.
  EXPECT_EQ(values["GameControllerScript.Car"], "car_06");
  EXPECT_EQ(values["GameControllerScript.totalCheckPoints"], 5);
  EXPECT_EQ(values["GameControllerScript.CARS"].size(), 10u);
  EXPECT_EQ(values["GameControllerScript.nitroclipqev"], "nitro");
}

// Passes when each name is found and its call raises no script error. The results are not printed
// or compared; the flag left by the pause group is the only effect checked.
TEST_F(RaceNamesTest, EveryOperationIsCalledByName) {
  json script = json::array({{{"frames", 2}}});
  // The frames step is step 1, so the entry at index i of kOperations runs as step i + 2: an error
  // at step 2 is ontimescaleoneqev, and one at step 29 is Pause. The empty list is spelled
  // json::array() because empty braces would give null.
  for (const char* op : kOperations) script.push_back({{"call", op}, {"args", json::array()}});
  // The braces around index make a list of one argument, so changewheels is called with [3]. After
  // the 34 plain operations these take steps 36 to 39.
  for (const auto& [op, index] : kIndexedOperations) script.push_back({{"call", op}, {"args", {index}}});
  script.push_back({{"print", {{"values", {"LevelSuccessScript.Adshow", "ButtonsScript.pauseboolqev"}}}}});
  auto lines = run(script);
  ASSERT_FALSE(error) << "step " << error->step << ": " << error->reason;
  EXPECT_EQ(lines.at(0)["values"]["ButtonsScript.pauseboolqev"], false) << "Resume came after Pause";
}

}  // namespace
}  // namespace game::testing
