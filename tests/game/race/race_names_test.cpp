// Every member and operation of the race controller, the race outcome, the result panel's reveal
// and the classes the race calls into, reached by name through the automation runner in the race
// scene, as a script sees them.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/app/script_runner.h"
#include "tests/game/race/race_fixture.h"

namespace game::testing {
namespace {

using nlohmann::json;

enum class Kind { Flag, Int, Number, Text, Path, NoPath, Paths, Assets, Asset, NoAsset };

bool printsAs(const json& j, Kind kind) {
  switch (kind) {
    case Kind::Flag: return j.is_boolean();
    case Kind::Int: return j.is_number_integer();
    case Kind::Number: return j.is_number();
    case Kind::Text:
    case Kind::Asset: return j.is_string();
    case Kind::Path: return j.is_string() && engine::app::resolveScriptPath(j.get<std::string>());
    case Kind::NoPath:
    case Kind::NoAsset: return j.is_null();
    case Kind::Paths:
      return j.is_array() && std::all_of(j.begin(), j.end(), [](const json& p) {
               return p.is_null() || engine::app::resolveScriptPath(p.get<std::string>());
             });
    case Kind::Assets: return j.is_array();
  }
  return false;
}

using K = Kind;
const std::pair<const char*, Kind> kMembers[] = {
    {"GameControllerScript.start", K::Path}, {"GameControllerScript.End", K::Path},
    {"GameControllerScript.Car", K::Path}, {"GameControllerScript.EnmeyCars", K::Paths},
    {"GameControllerScript.checkPoint", K::Path}, {"GameControllerScript.totalCheckPoints", K::Int},
    {"GameControllerScript.RemainTime", K::Flag}, {"GameControllerScript.pic", K::Path},
    {"GameControllerScript.enemy_AI", K::Path}, {"GameControllerScript.CARS", K::Paths},
    {"GameControllerScript.Skybox", K::Assets}, {"GameControllerScript.slidergo", K::Path},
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
    {"GameControllerScript.b", K::Number}, {"GameControllerScript.MyCar", K::NoPath},
    {"GameControllerScript.currentMat", K::NoAsset}, {"GameControllerScript.whichlevel", K::Int},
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

struct Host : engine::app::ScriptHost {
  Race& race;
  explicit Host(Race& r) : race(r) {}
  void runFrames(long n) override { race.frames(int(n)); }
  double frameTime() const override { return 0.02; }
};

class RaceNamesTest : public ::testing::Test {
protected:
  std::vector<json> run(const json& script) {
    std::ostringstream out;
    engine::app::ScriptRunner runner(race.engine, host, out);
    error = runner.runText(script.dump());
    std::vector<json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
  AssetGuard guard;
  Race race{{2, 0, 0}};
  Host host{race};
  std::optional<engine::app::ScriptError> error;
};

TEST_F(RaceNamesTest, EveryMemberReadsByNameAsItsKind) {
  json names = json::array();
  for (const auto& [name, kind] : kMembers) names.push_back(name);
  auto lines = run(json::array({{{"frames", 2}}, {{"print", {{"values", names}}}}}));
  ASSERT_FALSE(error) << error->step << ": " << error->reason;
  const json& values = lines.at(0)["values"];
  for (const auto& [name, kind] : kMembers)
    EXPECT_TRUE(printsAs(values[name], kind)) << name << " printed " << values[name].dump().substr(0, 200);
  EXPECT_EQ(values["GameControllerScript.Car"], "car_04");
  EXPECT_EQ(values["GameControllerScript.totalCheckPoints"], 5);
  EXPECT_EQ(values["GameControllerScript.CARS"].size(), 10u);
  EXPECT_EQ(values["GameControllerScript.nitroclipqev"], "nitro");
}

TEST_F(RaceNamesTest, EveryOperationIsCalledByName) {
  json script = json::array({{{"frames", 2}}});
  for (const char* op : kOperations) script.push_back({{"call", op}, {"args", json::array()}});
  script.push_back({{"print", {{"values", {"LevelSuccessScript.Adshow", "ButtonsScript.pauseboolqev"}}}}});
  auto lines = run(script);
  ASSERT_FALSE(error) << kOperations[error->step - 2] << ": " << error->reason;
  EXPECT_EQ(lines.at(0)["values"]["ButtonsScript.pauseboolqev"], false) << "Resume came after Pause";
}

}  // namespace
}  // namespace game::testing
