/*
 * Keeps the player's place during a race and acts on it at the end. Each frame it drops vanished
 * opponents, measures the distance to the next checkpoint, ranks the player by waypoint number and
 * then distance, and refreshes the readout. Checkpoint triggers move the waypoint on; its numbers
 * fall along the track, so lower means further ahead. Once a verdict is requested or taken the
 * place is frozen, and the elimination verdict, the classic payout and the end table all use that
 * frozen value. The outcome flags are shared with LevelSuccessScript.
 */
#include "game/race/player_postion_script.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/platform/log.h"
#include "engine/ui/graphic.h"
#include "game/menus/buttons_script.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/track_triggers.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/car_controller.h"
#include "game/state/saved_state.h"

namespace game {

namespace rules {

// The place is one more than the number of opponents strictly ahead, so a tie goes to the player.
// With the player at waypoint 12 and distance 40, opponents at (11, 90), (12, 35) and (12, 40) put
// two ahead, giving place 3. A NaN in the player's progress gives no place, because comparisons
// with it would all fail and yield a false first.
std::optional<int> placeAmong(Progress player, const std::vector<Progress>& opponents) {
  if (std::isnan(player.waypoint) || std::isnan(player.distance)) return std::nullopt;
  // Sorted ascending, the first row equal to the player's comes right after the rows below it.
  int ahead = 0;
  for (const Progress& o : opponents)
    if (o.waypoint < player.waypoint || (o.waypoint == player.waypoint && o.distance < player.distance)) ++ahead;
  return ahead + 1;
}

// Places 5 and below the table, as well as anything under 1, pay 0. The amounts must agree with
// kRewardTexts, which is what the player sees.
int placePayout(int place) {
  constexpr std::array<int, 4> coins = {1000, 500, 300, 100};
  return place >= 1 && place <= 4 ? coins[std::size_t(place - 1)] : 0;
}

// The player's row does not use up a pick, so five picks fill the other five rows in order: for
// place 3 the rows are pick 1, pick 2, You, pick 3, pick 4, pick 5. Missing picks leave empty
// names, and a place outside 1 to 6 gives no table.
std::optional<std::vector<std::string>> endTableNames(int place, const std::vector<std::string>& picks) {
  if (place < 1 || place > 6) return std::nullopt;
  std::vector<std::string> rows;
  auto pick = picks.begin();
  for (int row = 1; row <= 6; ++row) rows.push_back(row == place ? "You" : pick != picks.end() ? *pick++ : "");
  return rows;
}

}  // namespace rules

namespace {

void activate(const engine::Ref<engine::GameObject>& object) {
  if (object) object->setActive(true);
}
void activate(const engine::Ref<engine::Text>& text) {
  if (text) text->gameObject()->setActive(true);
}
void write(const engine::Ref<engine::Text>& text, std::string content) {
  if (text) text->text = std::move(content);
}

using TextRow = engine::Ref<engine::Text> PlayerPostionScript::*;
// Pointers to members let the numbered text fields be handled in loops; index i stands for row i +
// 1 in all three tables.
constexpr std::array<TextRow, 6> kPlaces = {&PlayerPostionScript::text1, &PlayerPostionScript::text2,
                                            &PlayerPostionScript::text3, &PlayerPostionScript::text4,
                                            &PlayerPostionScript::text5, &PlayerPostionScript::text6};
constexpr std::array<TextRow, 6> kNames = {&PlayerPostionScript::model1, &PlayerPostionScript::model2,
                                           &PlayerPostionScript::model3, &PlayerPostionScript::model4,
                                           &PlayerPostionScript::model5, &PlayerPostionScript::model6};
constexpr std::array<TextRow, 6> kRewards = {&PlayerPostionScript::reward1, &PlayerPostionScript::reward2,
                                             &PlayerPostionScript::reward3, &PlayerPostionScript::reward4,
                                             &PlayerPostionScript::reward5, &PlayerPostionScript::reward6};
constexpr std::array<const char*, 6> kRewardTexts = {"1000 $", "500 $", "300 $", "100 $", "  0 $", "  0 $"};

bool decided() { return LevelSuccessScript::game_succed || LevelSuccessScript::game_failed; }

}  // namespace

PlayerPostionScript::PlayerPostionScript()
    : gamerplayers1{"Tovan", "Mirell", "Kasto", "Brusk", "Ulvik"},
      gamerplayers2{"Pallow", "Lumko", "Vandor", "Quell", "Orvast"},
      gamerplayers3{"Haldo", "Semmit", "Jovik", "Frenk", "Nilo"},
      gamerplayers4{"Corvel", "Yaren", "Bostic", "Talrum", "Grevin"},
      gamerplayers5{"Pemko", "Rulan", "Esker", "Wendo", "Zaltor"} {}

// Collects the opponents and aims at the route's first child until a checkpoint trigger sets a new
// target. The payout counter goes back to 0 here, which is what allows a payout in this race.
void PlayerPostionScript::start() {
  posinstance = this;
  nearMissCount = 0;
  count = 0;
  AICar.clear();
  for (AICarController* driver : engine::findObjectsOfType<AICarController>()) AICar.push_back(driver);
  if (auto* route = engine::findObjectOfType<AIWaypointsContainer>(); route && route->transform()->childCount() > 0)
    NextCheck = route->transform()->getChild(0)->gameObject();
  levelSuccess = engine::findObjectOfType<LevelSuccessScript>();
  invoke("ActiveText", 10);
}

void PlayerPostionScript::update() {
  // A car an elimination zone removed has left the race.
  std::erase_if(AICar, [](const engine::Ref<AICarController>& driver) { return !driver; });
  // The distance must be fresh before ranking, since it breaks ties between cars on the same
  // waypoint. Without a target the last value stands.
  if (NextCheck) DistanceRemain = engine::Vector3::distance(NextCheck->transform()->position(), transform()->position());
  rank();
  if (Elemination) eliminationVerdict();
  if (GameControllerScript::whichlevel != 4)
    write(postionText, std::to_string(PlayerPostion) + " / " + std::to_string(AICar.size() + 1));
  if (GameControllerScript::whichlevel == 1) classicPayout();
}

void PlayerPostionScript::rank() {
  // Freezing the place here keeps cars that drive on after the end from changing the payout or the
  // end table. It also means an elimination is judged on the place from the last ranking before
  // the request.
  if (decided() || Elemination) return;
  table_.clear();
  // Entries are dereferenced unchecked, so update() must purge dead references before this runs.
  for (const auto& driver : AICar) table_.push_back({float(driver->wayPointName), driver->RemainsDistance});
  // With no valid place the previous one is kept.
  if (auto place = rules::placeAmong({float(WayPoint), DistanceRemain}, table_)) PlayerPostion = *place;
}

// Settles a pending elimination request: first place wins, any lower place loses. It writes the
// shared outcome flags itself and then has the finish object schedule the result panel. The
// request is cleared with the verdict so that it is not handled again on the next frame.
void PlayerPostionScript::eliminationVerdict() {
  // Once the race is decided a later verdict changes nothing (a time bonus left live after the
  // finish would otherwise turn a lost race into a won one).
  if (decided()) {
    Elemination = false;
    return;
  }
  if (PlayerPostion > 1) {
    LevelSuccessScript::game_failed = true;
    if (auto* car = getComponent<CarController>()) car->setEnabled(false);
    if (levelSuccess) {
      levelSuccess->ShowLevelCompleteDialogElemination();
      activate(levelSuccess->levelfailhead);
    }
    Elemination = false;
  } else if (PlayerPostion == 1) {
    LevelSuccessScript::game_succed = true;
    const IntKey unlocked = saved::unlock(GameControllerScript::whichlevel);
    // Taking the larger value keeps a replay of an early track from lowering progress: winning
    // track index 2 with 5 stored leaves 5, while winning index 5 raises it to 6.
    unlocked.set(std::max(unlocked.get(0), ButtonsScript::Levels + 1));
    if (levelSuccess) {
      levelSuccess->ShowLevelCompleteDialogElemination();
      activate(levelSuccess->levelclearHead);
    }
    Elemination = false;
    // A win takes the remaining opponents off the track; the list is then rebuilt by a new search.
    for (const auto& driver : AICar)
      if (driver) driver->gameObject()->setActive(false);
    AICar.clear();
    for (AICarController* driver : engine::findObjectsOfType<AICarController>()) AICar.push_back(driver);
  }
}

// Called every classic-race frame, it waits for a verdict and then pays once, with count as the
// latch. The amount follows the standings' place, whether the race was won or lost, and not the
// crossing order that LevelSuccessScript judges by.
void PlayerPostionScript::classicPayout() {
  if (!decided() || count != 0) return;
  count = 1;
  activate(rewardHead);
  for (std::size_t i = 0; i < kRewards.size(); ++i) {
    activate(this->*kRewards[i]);
    write(this->*kRewards[i], kRewardTexts[i]);
  }
  saved::addCoins(rules::placePayout(PlayerPostion));
}

void PlayerPostionScript::ActiveText() {
  // Checkpoint and duel races never reveal the place readout through this step.
  if (GameControllerScript::whichlevel == 3 || GameControllerScript::whichlevel == 4) return;
  activate(position_bg);
  activate(postionText);
}

void PlayerPostionScript::neardisplayText() {
  activate(playerspecs);
  write(nearMissText, std::to_string(nearMissCount));
  if (GameControllerScript::instance) GameControllerScript::instance->showMaxSpeedftn();
}

// Rows and headings are shown first, then one name is drawn from each of the five lists. The lists
// share no names by default, so no opponent appears twice. If the place lies outside the table,
// the rows stay visible with whatever text they had.
void PlayerPostionScript::displayPositionsAtEnd() {
  for (std::size_t i = 0; i < kPlaces.size(); ++i) {
    activate(this->*kPlaces[i]);
    activate(this->*kNames[i]);
  }
  activate(positionHead);
  activate(playernameHead);
  engine::Random& random = engine::Engine::current().random();
  std::vector<std::string> picks;
  for (const auto* list : {&gamerplayers1, &gamerplayers2, &gamerplayers3, &gamerplayers4, &gamerplayers5})
    picks.push_back(list->empty() ? "" : (*list)[std::size_t(random.range(0, int(list->size())))]);
  const auto names = rules::endTableNames(PlayerPostion, picks);
  if (!names) return;
  for (std::size_t i = 0; i < kPlaces.size(); ++i) {
    write(this->*kPlaces[i], std::to_string(i + 1));
    write(this->*kNames[i], (*names)[i]);
  }
}

// The zone's name carries its number, and both results derive from it: in zone "12" the waypoint
// becomes 11 and the next target is the sibling named "10". Repeated calls inside one zone
// therefore give the same result. A bad name or a missing sibling leaves the current waypoint and
// target untouched, and is logged once per zone name.
void PlayerPostionScript::onTriggerStay(engine::Collider& other) {
  engine::GameObject* trigger = other.gameObject();
  if (!trigger->compareTag("checkPoint")) return;
  const std::string& name = trigger->name();
  const std::optional<int> number = zoneNumber(name);
  // The lower bound keeps the subtraction of 2 below from overflowing an int.
  if (!number || *number < INT_MIN + 2) {
    engine::logOnce("standings.trigger." + name, spdlog::level::err,
                    "standings trigger \"" + name + "\": its name is not a whole number");
    return;
  }
  engine::Transform* parent = trigger->transform()->parent();
  const std::string nextName = std::to_string(*number - 2);
  engine::Transform* next = parent ? parent->find(nextName) : nullptr;
  if (!next) {
    engine::logOnce("standings.trigger." + name, spdlog::level::err,
                    "standings trigger \"" + name + "\": it has no sibling \"" + nextName + "\"");
    return;
  }
  // Waypoint and target are changed together, after the sibling is known to exist, so the ranking
  // never pairs a new waypoint with an old target.
  WayPoint = *number - 1;
  NextCheck = next->gameObject();
}

// The result panel reaches displayPositionsAtEnd by this string, and start() schedules ActiveText
// the same way, so the names must stay in step with those callers.
VELKARO_REGISTER(PlayerPostionScript) {
  r.field("WayPoint", &PlayerPostionScript::WayPoint);
  r.field("DistanceRemain", &PlayerPostionScript::DistanceRemain);
  r.field("PlayerPostion", &PlayerPostionScript::PlayerPostion);
  r.field("NextCheck", &PlayerPostionScript::NextCheck);
  r.field("nearMissText", &PlayerPostionScript::nearMissText);
  r.field("playerspecs", &PlayerPostionScript::playerspecs);
  r.field("positionHead", &PlayerPostionScript::positionHead);
  r.field("playernameHead", &PlayerPostionScript::playernameHead);
  r.field("rewardHead", &PlayerPostionScript::rewardHead);
  r.field("postionText", &PlayerPostionScript::postionText);
  r.field("position_bg", &PlayerPostionScript::position_bg);
  r.field("AICar", &PlayerPostionScript::AICar);
  r.field("Elemination", &PlayerPostionScript::Elemination);
  r.field("levelSuccess", &PlayerPostionScript::levelSuccess);
  r.field("count", &PlayerPostionScript::count);
  r.field("text1", &PlayerPostionScript::text1);
  r.field("text2", &PlayerPostionScript::text2);
  r.field("text3", &PlayerPostionScript::text3);
  r.field("text4", &PlayerPostionScript::text4);
  r.field("text5", &PlayerPostionScript::text5);
  r.field("text6", &PlayerPostionScript::text6);
  r.field("model1", &PlayerPostionScript::model1);
  r.field("model2", &PlayerPostionScript::model2);
  r.field("model3", &PlayerPostionScript::model3);
  r.field("model4", &PlayerPostionScript::model4);
  r.field("model5", &PlayerPostionScript::model5);
  r.field("model6", &PlayerPostionScript::model6);
  r.field("reward1", &PlayerPostionScript::reward1);
  r.field("reward2", &PlayerPostionScript::reward2);
  r.field("reward3", &PlayerPostionScript::reward3);
  r.field("reward4", &PlayerPostionScript::reward4);
  r.field("reward5", &PlayerPostionScript::reward5);
  r.field("reward6", &PlayerPostionScript::reward6);
  r.field("gamerplayers1", &PlayerPostionScript::gamerplayers1);
  r.field("gamerplayers2", &PlayerPostionScript::gamerplayers2);
  r.field("gamerplayers3", &PlayerPostionScript::gamerplayers3);
  r.field("gamerplayers4", &PlayerPostionScript::gamerplayers4);
  r.field("gamerplayers5", &PlayerPostionScript::gamerplayers5);
  r.op("ActiveText", &PlayerPostionScript::ActiveText);
  r.op("neardisplayText", &PlayerPostionScript::neardisplayText);
  r.op("displayPositionsAtEnd", &PlayerPostionScript::displayPositionsAtEnd);
}

}  // namespace game
