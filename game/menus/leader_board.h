// The menu's outward features: LeaderBoard reports the coin balance as the score of the coin
// leaderboard ([services] leaderboard_id) and achievement progress to the platform's social
// service, and opens its leaderboard screen; gamemanager pays the daily-reward calendar's prizes in
// coins (whatever the prize's unit says) and saves the store at once; playgamescript only restores
// the listener volume. The game never starts a sign-in itself: the platform signs the player in.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace engine {
class DailyRewards;
}

namespace game {

class LeaderBoard : public engine::Behaviour {
  VELKARO_COMPONENT(LeaderBoard)
public:
  LeaderBoard() = default;
  LeaderBoard(const LeaderBoard&) = default;

  void start() override {}
  void GC_ReportHighScore(std::string id);
  void showl();
  void SubmitAchievementProgress(std::string MyID);
  void ProcessAuthentiation(bool success);
  void AuthonicatePlayer() {}
};

class gamemanager : public engine::Behaviour {
  VELKARO_COMPONENT(gamemanager)
public:
  gamemanager() = default;
  gamemanager(const gamemanager&) = default;

  void onEnable() override;
  void onDisable() override;
  void OnClaimPrizeDailyRewards(int day);

private:
  engine::Ref<engine::DailyRewards> calendar_;  // the one it listens to while active
  int listener_ = 0;
};

class playgamescript : public engine::Behaviour {
  VELKARO_COMPONENT(playgamescript)
public:
  playgamescript() = default;
  playgamescript(const playgamescript&) = default;

  VELKARO_PROCESS_VALUE(playgamescript, bool, mycheck, true);  // never read

  void start() override;
  void Signin() {}
};

}  // namespace game
