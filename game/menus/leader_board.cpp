/*
 * Passes the menu's score, achievement and daily-prize events on to the engine's services and the
 * saved coin balance. LeaderBoard keeps no state and asks the social service afresh on each call.
 * gamemanager joins a calendar in onEnable and leaves it in onDisable; its claim handler looks the
 * day's prize up in that same calendar, so calendar_ has to be set before a claim comes in.
 */
#include "game/menus/leader_board.h"

#include <spdlog/spdlog.h>

#include "engine/audio/audio_listener.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/prefs/prefs.h"
#include "engine/services/daily_rewards.h"
#include "engine/services/services.h"
#include "game/state/saved_state.h"

namespace game {

void LeaderBoard::GC_ReportHighScore(std::string) {
  engine::SocialService& social = engine::Services::social();
  if (!social.isAuthenticated()) return;
  const int coins = saved::coins().get(0);
  // A balance of 0, which is also the fallback when none is stored, is not reported, but the
  // leaderboard still opens.
  if (coins > 0) social.reportScore(coins, engine::Services::system().settings().leaderboardId, [](bool) {});
  social.showLeaderboard();
}

void LeaderBoard::showl() { engine::Services::social().showLeaderboard(); }

void LeaderBoard::SubmitAchievementProgress(std::string MyID) {
  engine::Services::social().reportProgress(std::move(MyID), 100.0, [](bool success) {
    if (success)
      spdlog::info("successfully reported Achievement");
    else
      spdlog::info("Something... wrong on report score");
  });
}

void LeaderBoard::ProcessAuthentiation(bool success) {
  spdlog::info(success ? "successfully authonicated" : "fail to authonicate");
}

void gamemanager::onEnable() {
  engine::DailyRewards* calendar = engine::findObjectOfType<engine::DailyRewards>(true);
  if (!calendar) return;
  calendar_ = calendar;
  // The lambda holds this, so the listener must go before the component does; onDisable removes it
  // by the id kept here.
  listener_ = calendar->addClaimListener([this](int day, const engine::DailyPrize&) { OnClaimPrizeDailyRewards(day); });
}

void gamemanager::onDisable() {
  if (engine::DailyRewards* calendar = calendar_.get()) calendar->removeClaimListener(listener_);
  calendar_ = nullptr;
  listener_ = 0;
}

void gamemanager::OnClaimPrizeDailyRewards(int day) {
  const engine::DailyRewards* calendar = calendar_.get();
  // Null both without a calendar and for a day that the calendar has no prize for.
  const engine::DailyPrize* prize = calendar ? calendar->prize(day) : nullptr;
  if (!prize) return;  // no record, no coins
  spdlog::info("{}", prize->unit);
  spdlog::info("{}", prize->reward);
  saved::addCoins(prize->reward);
  // The coins are added before the save, so a failed save still leaves them in the running
  // balance.
  if (!engine::Prefs::save()) spdlog::warn("daily prize of day {}: the coins are not stored yet", day);
}

void playgamescript::start() { engine::AudioListener::setVolume(1.0f); }

VELKARO_REGISTER(LeaderBoard) {
  r.op("GC_ReportHighScore", &LeaderBoard::GC_ReportHighScore);
  r.op("showl", &LeaderBoard::showl);
  r.op("SubmitAchievementProgress", &LeaderBoard::SubmitAchievementProgress);
  r.op("ProcessAuthentiation", &LeaderBoard::ProcessAuthentiation);
  r.op("AuthonicatePlayer", &LeaderBoard::AuthonicatePlayer);
}

VELKARO_REGISTER(gamemanager) { r.op("OnClaimPrizeDailyRewards", &gamemanager::OnClaimPrizeDailyRewards); }

VELKARO_REGISTER(playgamescript) { r.op("Signin", &playgamescript::Signin); }

}  // namespace game
