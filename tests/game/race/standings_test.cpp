// The standings: the ranking and its readout, the standings triggers, the freeze once decided, the
// elimination verdict, the classic payout, the end table and the pause statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/player_postion_script.h"
#include "tests/game/race/race_world.h"

namespace game::testing {
namespace {

using engine::Vector3;
using rules::Progress;

// The place is one more than the number of opponents strictly ahead. The target number decides
// first, and the remaining distance only between equal targets. In the third row (39, 5) and (38,
// 90) are ahead of (39, 12) while (40, 1) is behind, which gives place 3.
TEST(StandingsRules, ThePlayerTakesTheBetterOfTiedPlacesAndLowerNumbersLead) {
  struct Row {
    const char* what;
    Progress player;
    std::vector<Progress> opponents;
    // Empty when the player's own distance is not a number. An opponent's bad distance does not
    // count as being ahead.
    std::optional<int> place;
  };
  const Row rows[] = {
      {"no trigger touched yet", {0, 250}, {{39, 30}, {40, 5}}, 1},
      {"same target, nearer", {39, 12}, {{39, 30}, {40, 5}}, 1},
      {"same target, farther, and one a target ahead", {39, 12}, {{39, 5}, {38, 90}, {40, 1}}, 3},
      {"exact tie", {39, 12}, {{39, 12}}, 1},
      {"tie behind one", {39, 12}, {{39, 12}, {38, 1}}, 2},
      {"alone", {39, 12}, {}, 1},
      {"an opponent's distance is not a number", {39, 12}, {{39, std::nanf("")}}, 1},
      {"the player's distance is not a number", {39, std::nanf("")}, {{39, 3}}, std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(rules::placeAmong(r.player, r.opponents), r.place) << r.what;
}

// "You" goes in at index place - 1 and pushes the later picks down one row, so five picks make six
// rows.
TEST(StandingsRules, EndTableNamesPutYouAtThePlaceAndThePicksInOrder) {
  const std::vector<std::string> picks = {"N1", "N2", "N3", "N4", "N5"};
  using Names = std::vector<std::string>;
  EXPECT_EQ(rules::endTableNames(1, picks), (Names{"You", "N1", "N2", "N3", "N4", "N5"}));
  EXPECT_EQ(rules::endTableNames(3, picks), (Names{"N1", "N2", "You", "N3", "N4", "N5"}));
  EXPECT_EQ(rules::endTableNames(6, picks), (Names{"N1", "N2", "N3", "N4", "N5", "You"}));
  // Six rows allow the places 1 to 6; both neighbours of that range give no table instead of a
  // wrong insertion.
  EXPECT_EQ(rules::endTableNames(0, picks), std::nullopt);
  EXPECT_EQ(rules::endTableNames(7, picks), std::nullopt);
}

TEST(StandingsRules, PlacesPay1000To100ThenNothing) {
  // Indexed by place, so entry 0 stands for no place at all and pays nothing, as do the places
  // from 5 on.
  const int coins[] = {0, 1000, 500, 300, 100, 0, 0, 0};
  for (int place = 0; place < 8; ++place) EXPECT_EQ(rules::placePayout(place), coins[place]) << place;
}

// The player's car at the start line, standings triggers "40", "39", "38" under one parent (the
// route's waypoints), two opponents, the outcome object with its headings, and the HUD.
struct StandingsRace {
  StandingsRace() {
    // A static value shared by the whole process, so each race sets it again; tests that need
    // another mode change it after construction.
    GameControllerScript::whichlevel = 1;
    // "38" lies 12 units from "40", which gives the distance used below. The last three names are
    // for the ignored triggers: "1" would need a sibling "-1", "abc" is no number, and the last is
    // the smallest int, from which nothing can be subtracted.
    route = w.route({{"40", {0, 0, 0}}, {"39", {0, 0, 60}}, {"38", {12, 0, 0}}, {"1", {0, 0, 300}},
                     {"abc", {0, 0, 400}}, {"-2147483648", {0, 0, 500}}});
    for (const auto& point : route->waypoints) {
      point->gameObject()->setTag("checkPoint");
      point->gameObject()->addComponent<engine::BoxCollider>(Vector3(6, 4, 2))->setIsTrigger(true);
    }
    // The opponents stand 20 units to the sides, clear of the triggers, which reach 3 units from
    // their centres. Their places therefore come from the progress set here and not from contacts.
    a = w.opponent("Opponent A", 39, 30, {-20, 0, 0});
    b = w.opponent("Opponent B", 40, 5, {20, 0, 0});
    engine::GameObject* outcomeObject = engine::GameObject::create("Outcome");
    outcome = outcomeObject->addComponent<LevelSuccessScript>();
    outcome->levelclearHead = engine::GameObject::create("Won", outcomeObject->transform());
    outcome->levelfailhead = engine::GameObject::create("Lost", outcomeObject->transform());
    // Both headings start hidden, so an active one shows that a verdict was given.
    outcome->levelclearHead->setActive(false);
    outcome->levelfailhead->setActive(false);
    // 30 units before trigger "40", whose box is 2 deep, so the first frames run without a
    // contact.
    player = w.car("Player Car", "Player", {0, 0, -30});
    standings = player->addComponent<PlayerPostionScript>();
    // Assigned before the first frame, since the standings write the readout from that frame on.
    standings->postionText = w.text("Place");
    standings->position_bg = w.text("Place backing")->gameObject();
  }
  // Static values such as whichlevel, game_failed and the counters outlive a race. Some tests
  // build several races in a loop, and each must start from the same state.
  ~StandingsRace() { resetProcessWideValues(); }
  // The player's car goes over trigger `name` (and stays there).
  void driveOver(const char* name) {
    // The car is placed on the trigger in one jump, so triggers lying between the two positions
    // are not touched.
    player->transform()->setPosition(route->transform()->find(name)->position());
    // The physics has to run before the contact is reported, and the standings then need a frame
    // to use it.
    w.frames(3);
  }
  std::string readout() const { return standings->postionText->text; }

  RaceWorld w;
  AIWaypointsContainer* route = nullptr;
  AICarController* a = nullptr;
  AICarController* b = nullptr;
  LevelSuccessScript* outcome = nullptr;
  engine::GameObject* player = nullptr;
  PlayerPostionScript* standings = nullptr;
};

TEST(Standings, RankAfterTrigger40AgainstTheOpponentsEveryFrame) {
  StandingsRace race;
  race.w.frames(1);
  EXPECT_EQ(PlayerPostionScript::posinstance.get(), race.standings);
  // The test does not fill this list; the standings have found both opponents themselves by the
  // end of the first frame.
  EXPECT_EQ(race.standings->AICar.size(), 2u);
  EXPECT_EQ(race.standings->NextCheck->name(), "40") << "the route's first waypoint";
  EXPECT_EQ(race.readout(), "1 / 3") << "heading for 0 leads until the first trigger";

  race.driveOver("40");  // heading for 39, measured to 38, 12 units off: (39, 12)
  // Trigger n sets the target to n - 1 and the measured waypoint to its sibling n - 2: 40 gives 39
  // and "38".
  EXPECT_EQ(race.standings->WayPoint, 39);
  EXPECT_EQ(race.standings->NextCheck->name(), "38");
  EXPECT_NEAR(race.standings->DistanceRemain, 12, 1e-3f);
  EXPECT_EQ(race.readout(), "1 / 3") << "(39, 12) before (39, 30) and (40, 5)";
  // (39, 11) now beats (39, 12), and B at target 40 stays behind, so the player is second.
  race.a->RemainsDistance = 11;
  race.w.frames(1);
  EXPECT_EQ(race.readout(), "2 / 3");
  // Copied from the standings, because 12 is met only within a tolerance and a typed 12 might not
  // tie exactly.
  race.a->RemainsDistance = race.standings->DistanceRemain;
  race.w.frames(1);
  EXPECT_EQ(race.readout(), "1 / 3") << "an exact tie gives the player the better place";
}

TEST(Standings, ATriggerThatIsNoNumberOrHasNoNextSiblingChangesNothingAndIsLogged) {
  StandingsRace race;
  // Forgets which messages were already logged; otherwise an earlier test could use up the single
  // entry counted below.
  engine::resetLogOnce();
  engine::LogCapture log;
  // A valid trigger first, so that there is a known target 39 and waypoint "38" for the bad
  // triggers to leave alone.
  race.driveOver("40");
  for (const char* name : {"abc", "1", "-2147483648"}) {
    race.driveOver(name);
    EXPECT_EQ(race.standings->WayPoint, 39) << name;
    EXPECT_EQ(race.standings->NextCheck->name(), "38") << name;
  }
  EXPECT_EQ(log.count("standings trigger \"abc\": its name is not a whole number"), 1u) << "once, not every step";
  // "1" is a whole number, but 1 - 2 = -1 names no waypoint. The lookup must fail before the
  // target changes, or the two would no longer match.
  EXPECT_EQ(log.count("standings trigger \"1\": it has no sibling \"-1\""), 1u);
  EXPECT_EQ(log.count("standings trigger \"-2147483648\": its name is not a whole number"), 1u) << "no overflow";
}

TEST(Standings, ThePlaceFreezesOnceDecidedAndTheDuelNeverShowsIt) {
  StandingsRace race;
  race.driveOver("40");
  LevelSuccessScript::game_failed = true;
  // Target 1 puts both opponents ahead of 39, so a ranking that still ran would show place 3.
  race.a->wayPointName = race.b->wayPointName = 1;
  race.w.frames(2);
  EXPECT_EQ(race.standings->PlayerPostion, 1);
  EXPECT_EQ(race.readout(), "1 / 3");

  // With the race undecided again, the same progress values count at once and the place becomes 3.
  LevelSuccessScript::game_failed = false;
  GameControllerScript::whichlevel = 4;
  // A marker text: in mode 4 the ranking goes on, and this must survive because the readout is not
  // written.
  race.standings->postionText->text = "scene text";
  race.w.frames(2);
  EXPECT_EQ(race.standings->PlayerPostion, 3);
  EXPECT_EQ(race.readout(), "scene text");
}

TEST(Standings, ThePlaceReadoutAppearsAt10SecondsInTheClassicAndEliminationRacesOnly) {
  for (int mode : {1, 2, 3, 4}) {
    RaceWorld world;
    GameControllerScript::whichlevel = mode;
    auto* s = world.car("Player Car", "Player", {})->addComponent<PlayerPostionScript>();
    s->postionText = world.text("Place");
    s->position_bg = world.text("Place backing")->gameObject();
    // 9.9 s and then 10.1 s in all enclose the 10 s limit. Both objects start inactive, so being
    // active proves that they were switched on.
    world.step(9.9f);
    EXPECT_FALSE(s->postionText->gameObject()->activeSelf()) << "mode " << mode;
    world.step(0.2f);
    const bool shown = mode == 1 || mode == 2;
    EXPECT_EQ(s->postionText->gameObject()->activeSelf(), shown) << "mode " << mode;
    EXPECT_EQ(s->position_bg->activeSelf(), shown) << "mode " << mode;
  }
}

TEST(Standings, EliminationVerdictFirstWinsAndThirdLoses) {
  struct Row {
    int aTarget;  // opponent A heads for this; B for 40
    bool won;
  };
  // The player heads for 39 after trigger "40". Opponents at 41 and 40 leave the player first; two
  // at 38 make the player third.
  for (const Row r : {Row{41, true}, Row{38, false}}) {
    StandingsRace race;
    GameControllerScript::whichlevel = 2;
    // A win stores Levels + 1 under the mode's key, so 4 turns the stored 2 into 5; a loss leaves
    // the 2.
    ButtonsScript::Levels = 4;
    engine::Prefs::setInt("2Unlock", 2);
    auto* controller = race.player->addComponent<CarController>();
    race.driveOver("40");
    race.a->wayPointName = r.aTarget;
    race.b->wayPointName = r.won ? 40 : 38;
    // This frame ranks the new progress values before the verdict is asked for.
    race.w.frames(1);
    // The flag is a request that the standings take up and clear in the next frame.
    race.standings->Elemination = true;
    race.w.frames(1);
    const char* what = r.won ? "first" : "third";
    EXPECT_FALSE(race.standings->Elemination) << what;
    EXPECT_EQ(LevelSuccessScript::game_succed, r.won) << what;
    EXPECT_EQ(LevelSuccessScript::game_failed, !r.won) << what;
    EXPECT_EQ(race.outcome->levelclearHead->activeSelf(), r.won) << what;
    EXPECT_EQ(race.outcome->levelfailhead->activeSelf(), !r.won) << what;
    EXPECT_EQ(engine::Prefs::getInt("2Unlock", 0), r.won ? 5 : 2) << what;
    EXPECT_EQ(controller->enabled(), r.won) << what << ": the car stops driving when lost";
    EXPECT_EQ(race.a->gameObject()->activeSelf(), !r.won) << what << ": every opponent leaves the view when won";
    // A win switches the opponents off, and they leave the count: 0 + 1 cars. After a loss both
    // stay in, which gives 3.
    EXPECT_EQ(race.readout(), r.won ? "1 / 1" : "3 / 3") << what;
  }
}

TEST(Standings, AVerdictAfterTheRaceIsDecidedChangesNothing) {
  StandingsRace race;
  // A classic race lost at the finish with the player first in the standings; a time bonus left live
  // in the scene raises the elimination verdict afterwards.
  race.driveOver("40");
  LevelSuccessScript::game_failed = true;
  race.standings->Elemination = true;
  race.w.frames(2);
  // The request is used up even though it has no effect, so it cannot wait for a later frame.
  EXPECT_FALSE(race.standings->Elemination);
  EXPECT_FALSE(LevelSuccessScript::game_succed);
  // Not even the key may exist: a second verdict would otherwise turn a lost race into a win and
  // unlock a level.
  EXPECT_FALSE(engine::Prefs::hasKey("1Unlock"));
  EXPECT_FALSE(race.outcome->levelclearHead->activeSelf());
  EXPECT_TRUE(race.a->gameObject()->activeSelf());
}

TEST(Standings, TheClassicRacePaysItsPlaceOnceWonOrLost) {
  struct Row {
    int aTarget, bTarget;
    bool won;
    int coins;
  };
  // With the player at target 39 the rows give the places 1, 2 and 3. The last two races are lost
  // and are paid all the same.
  for (const Row r : {Row{41, 42, true, 1000}, Row{38, 41, false, 500}, Row{38, 37, false, 300}}) {
    StandingsRace race;
    race.standings->rewardHead = race.w.text("Reward")->gameObject();
    race.standings->reward1 = race.w.text("Reward 1");
    race.standings->reward5 = race.w.text("Reward 5");
    race.driveOver("40");
    race.a->wayPointName = r.aTarget;
    race.b->wayPointName = r.bTarget;
    // The place freezes once the race is decided, so it has to be ranked from these targets first.
    race.w.frames(1);
    (r.won ? LevelSuccessScript::game_succed : LevelSuccessScript::game_failed) = true;
    // Several frames pass with the result set; without the count as a guard each of them would pay
    // again.
    race.w.frames(3);
    EXPECT_EQ(engine::Prefs::getInt("coins", 0), r.coins) << "paid once";
    EXPECT_EQ(race.standings->count, 1);
    EXPECT_TRUE(race.standings->rewardHead->activeSelf());
    EXPECT_TRUE(race.standings->reward1->gameObject()->activeSelf());
    EXPECT_EQ(race.standings->reward1->text, "1000 $");
    EXPECT_EQ(race.standings->reward5->text, "  0 $");
  }
}

TEST(Standings, TheEndTableShowsYouAtThePlaceAmongPicksFromTheFiveLists) {
  StandingsRace race;
  std::vector<engine::Text*> places, names;
  // Pointers to members let one loop fill the numbered fields: entry i belongs to row i + 1 in
  // both arrays.
  engine::Ref<engine::Text> PlayerPostionScript::*placeRows[] = {
      &PlayerPostionScript::text1, &PlayerPostionScript::text2, &PlayerPostionScript::text3,
      &PlayerPostionScript::text4, &PlayerPostionScript::text5, &PlayerPostionScript::text6};
  engine::Ref<engine::Text> PlayerPostionScript::*nameRows[] = {
      &PlayerPostionScript::model1, &PlayerPostionScript::model2, &PlayerPostionScript::model3,
      &PlayerPostionScript::model4, &PlayerPostionScript::model5, &PlayerPostionScript::model6};
  for (int i = 0; i < 6; ++i) {
    places.push_back(race.w.text("Place " + std::to_string(i + 1), "scene"));
    names.push_back(race.w.text("Name " + std::to_string(i + 1), "scene"));
    race.standings->*placeRows[i] = places.back();
    race.standings->*nameRows[i] = names.back();
  }
  const std::vector<std::string>* lists[] = {&race.standings->gamerplayers1, &race.standings->gamerplayers2,
                                             &race.standings->gamerplayers3, &race.standings->gamerplayers4,
                                             &race.standings->gamerplayers5};
  EXPECT_EQ(race.standings->gamerplayers3, (std::vector<std::string>{"Haldo", "Semmit", "Jovik", "Frenk", "Nilo"}));

  // Set by hand, and no frame runs in this test, so the ranking cannot replace it.
  race.standings->PlayerPostion = 3;
  race.standings->displayPositionsAtEnd();
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(names[std::size_t(i)]->gameObject()->activeSelf());
    EXPECT_EQ(places[std::size_t(i)]->text, std::to_string(i + 1));
  }
  EXPECT_EQ(names[2]->text, "You");
  // The list each row's name comes from. Place 3 puts "You" in the third row, so the third list
  // supplies row 4. Names are checked for membership because the pick within a list is not fixed
  // here.
  const int fromList[] = {0, 1, -1, 2, 3, 4};  // rows 1 to 6: N1, N2, You, N3, N4, N5
  for (int row = 0; row < 6; ++row) {
    if (fromList[row] < 0) continue;
    const auto& list = *lists[fromList[row]];
    EXPECT_NE(std::find(list.begin(), list.end(), names[std::size_t(row)]->text), list.end()) << "row " << row + 1;
  }

  // Marker texts again, so that any row written by the second call would show.
  for (engine::Text* t : names) t->text = "scene";
  race.standings->PlayerPostion = 7;
  race.standings->displayPositionsAtEnd();
  for (engine::Text* t : names) EXPECT_EQ(t->text, "scene") << "place 7 keeps the scene's rows";
  // The rows were switched on by the first call; a place outside the table does not hide them
  // again.
  EXPECT_TRUE(names[5]->gameObject()->activeSelf());
}

TEST(Standings, PauseStatisticsShowTheNearMissesAndTheTopSpeed) {
  StandingsRace race;
  // The race controller only as the holder of the readout: inactive, so that none of its own steps run.
  engine::GameObject* holder = engine::GameObject::create("Race");
  holder->setActive(false);
  auto* controller = holder->addComponent<GameControllerScript>();
  // Set by hand because the inactive holder runs no step that could register it.
  GameControllerScript::instance = controller;
  controller->topspeedText = race.w.text("Top speed");
  controller->topspeed = 105.5f;
  race.standings->nearMissText = race.w.text("Near misses");
  race.standings->playerspecs = race.w.text("Statistics")->gameObject();
  race.w.frames(1);
  // Set after the frame, so nothing done at the start of the standings can overwrite it.
  PlayerPostionScript::nearMissCount = 3;
  race.standings->neardisplayText();
  EXPECT_TRUE(race.standings->playerspecs->activeSelf());
  EXPECT_EQ(race.standings->nearMissText->text, "3");
  // The speed is rounded to a whole number: 105.5 shows as 106.
  EXPECT_EQ(controller->topspeedText->text, "106   km/h");
}

TEST(Standings, AnOpponentRemovedFromTheRaceLeavesTheCount) {
  StandingsRace race;
  race.driveOver("40");
  engine::destroy(race.b->gameObject());
  race.w.frames(2);
  EXPECT_EQ(race.standings->AICar.size(), 1u);
  // The count is the remaining opponents plus the player, so one opponent gives 2.
  EXPECT_EQ(race.readout(), "1 / 2");
}

}  // namespace
}  // namespace game::testing
