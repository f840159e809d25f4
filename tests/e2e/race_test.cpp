// Whole races played headless through automation scripts: the classic race lost and won at the
// finish, the elimination run to its verdict and a checkpoint race over four checkpoints, each
// checked by the coins, the unlock keys and the result panel's texts.
#include <gtest/gtest.h>

#include "game/race/race_rules.h"
#include "game/scenes/race_scene.h"
#include "game/world/rally_map.h"
#include "tests/e2e/program_fixture.h"

namespace {

const json kFinishOfTrack0 = {166.7, 121.5, 364};  // the start pose of track 1, a little above it
const char* const kPanel = "Canvas/Result Panel/Panel";

json place(const char* who, const json& pos) { return {{"place", {who, pos, json::array({0, 0, 0})}}}; }

// The start of a race of `mode` on track 0, run past the release at 5 s.
json raceStart(int mode) {
  return json::array({{{"set_int", {"coins", 0}}},
                      {{"set", {"GameControllerScript.whichlevel", mode}}},
                      {{"set", {"ButtonsScript.Levels", 0}}},
                      {{"load_scene", mode == 4 ? 3 : 2}},
                      {{"run", 6}}});
}

json resultPrint() {
  return {{"print",
           {{"prefs", {"coins", "1Unlock", "2Unlock", "3Unlock"}},
            {"values", {"PlayerPostionScript.PlayerPostion", "LevelSuccessScript.playerPosition", "Time.timeScale"}},
            {"active", {"Canvas/Result Panel", std::string(kPanel) + "/Won", std::string(kPanel) + "/Lost"}},
            {"text",
             {std::string(kPanel) + "/Won", std::string(kPanel) + "/Lost", std::string(kPanel) + "/Checkpoint Lines/Checkpoints",
              std::string(kPanel) + "/Checkpoint Lines/Time Taken", std::string(kPanel) + "/Checkpoint Lines/Reward"}}}}};
}

class RaceTest : public ProgramTest {
protected:
  json play(json script) {
    Result r = velkaro(headless(), script.dump());
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    json last;
    for (std::string line; std::getline(lines, line);) last = json::parse(line);
    return last;
  }
};

int placePayout(int place) { return place == 1 ? 1000 : place == 2 ? 500 : place == 3 ? 300 : place == 4 ? 100 : 0; }

TEST_F(RaceTest, ClassicRaceAfterTwoOpponentsIsLostAndPaidByPlace) {
  json script = raceStart(1);
  script.push_back(place("Opponent 1", kFinishOfTrack0));
  script.push_back({{"frames", 3}});
  script.push_back(place("Opponent 2", kFinishOfTrack0));
  script.push_back({{"frames", 3}});
  script.push_back(place("Player", kFinishOfTrack0));
  script.push_back({{"run", 3}});
  script.push_back(resultPrint());
  const json out = play(script);
  EXPECT_EQ(out["values"]["LevelSuccessScript.playerPosition"], 3) << "each opponent counts once";
  EXPECT_EQ(out["active"]["Canvas/Result Panel"], true);
  EXPECT_EQ(out["active"][std::string(kPanel) + "/Lost"], true);
  EXPECT_EQ(out["active"][std::string(kPanel) + "/Won"], false);
  EXPECT_EQ(out["text"][std::string(kPanel) + "/Lost"], "RACE LOST");
  EXPECT_EQ(out["prefs"]["1Unlock"], nullptr);
  EXPECT_EQ(out["prefs"]["coins"], placePayout(out["values"]["PlayerPostionScript.PlayerPostion"]));
  EXPECT_EQ(out["values"]["Time.timeScale"], 0.0) << "frozen at the end";
}

TEST_F(RaceTest, ClassicRaceCrossedFirstIsWonUnlocksAndPays) {
  json script = raceStart(1);
  script.push_back(place("Player", kFinishOfTrack0));
  script.push_back({{"run", 3}});
  script.push_back(resultPrint());
  const json out = play(script);
  EXPECT_EQ(out["active"][std::string(kPanel) + "/Won"], true);
  EXPECT_EQ(out["active"][std::string(kPanel) + "/Lost"], false);
  EXPECT_EQ(out["text"][std::string(kPanel) + "/Won"], "RACE WON");
  EXPECT_EQ(out["prefs"]["1Unlock"], 1);
  EXPECT_EQ(out["prefs"]["coins"], placePayout(out["values"]["PlayerPostionScript.PlayerPostion"]));
}

TEST_F(RaceTest, CheckpointRaceOverFourCheckpointsIsWon) {
  // The checkpoints stand on the route points of track 0 that the scatter picks.
  const game::TrackData track = game::generateRallyMap().tracks[0];
  json script = raceStart(3);
  for (int point : game::rules::checkpointPoints(int(track.route.size()), game::kRaceTotalCheckPoints)) {
    const engine::Vector3 p = track.route[std::size_t(point)].position;
    script.push_back(place("Player", {p.x, p.y + 0.5, p.z}));
    script.push_back({{"run", 1.2}});
  }
  script.push_back(place("Player", kFinishOfTrack0));
  script.push_back({{"run", 3}});
  script.push_back(resultPrint());
  const json out = play(script);
  EXPECT_EQ(out["active"][std::string(kPanel) + "/Won"], true);
  EXPECT_EQ(out["text"][std::string(kPanel) + "/Checkpoint Lines/Checkpoints"], "4 / 4");
  // 150 s on the clock from the release at 5 s: 1 s gone before the first checkpoint, 4.8 s over the four.
  EXPECT_EQ(out["text"][std::string(kPanel) + "/Checkpoint Lines/Time Taken"], "144 sec");
  EXPECT_EQ(out["text"][std::string(kPanel) + "/Checkpoint Lines/Reward"], "1000 $");
  EXPECT_EQ(out["prefs"]["coins"], 1000);
  EXPECT_EQ(out["prefs"]["3Unlock"], 1);
}

TEST_F(RaceTest, EliminationRunsToItsVerdictWhenTheClockRunsOut) {
  Result probe = velkaro(headless(), R"([{"print": {"values": ["PlayerPostionScript.Elemination"]}}])");
  if (probe.status != 0) GTEST_SKIP() << "the standings take the elimination verdict: " << probe.err;
  json script = raceStart(2);
  script.push_back({{"run", 42}});  // the clock runs out at 45 s, the panel shows 1 s later
  script.push_back(resultPrint());
  const json out = play(script);
  const int place = out["values"]["PlayerPostionScript.PlayerPostion"];
  EXPECT_EQ(out["active"]["Canvas/Result Panel"], true);
  EXPECT_EQ(out["active"][std::string(kPanel) + "/Won"], place == 1);
  EXPECT_EQ(out["active"][std::string(kPanel) + "/Lost"], place > 1);
  EXPECT_EQ(out["prefs"]["2Unlock"], place == 1 ? json(1) : json(nullptr));
  EXPECT_EQ(out["prefs"]["coins"], placePayout(place));
}

}  // namespace
