// SocialService: the stand-in for the platform's social service — the signed-in player, score
// reports to a leaderboard id, achievement progress, and the leaderboard screen (an AdOverlay
// listing each board's best reported score and each achievement's progress, as kept in the
// preference store under "SocialService.score.BOARD" and "SocialService.achievement.ID"). At launch the services start a sign-in that succeeds
// after sign_in_delay (1 s by default), or fails when [services] sign_in = false. Reports while
// signed out change nothing and complete with false. Completions arrive in a later frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct ServicesCore;

struct ScoreReport {
  std::string leaderboardId;
  std::int64_t score = 0;
};

struct AchievementReport {
  std::string achievementId;
  double percent = 0;
};

class SocialService {
public:
  explicit SocialService(ServicesCore& core);
  ~SocialService();
  SocialService(const SocialService&) = delete;
  SocialService& operator=(const SocialService&) = delete;

  void authenticate(std::function<void(bool success)> done = {});
  bool isAuthenticated() const;

  void reportScore(std::int64_t score, std::string leaderboardId, std::function<void(bool)> done = {});
  void reportProgress(std::string achievementId, double percent, std::function<void(bool)> done = {});
  // Opens the leaderboard screen (signed out, it says so); false when another overlay is up.
  bool showLeaderboard();

  const std::vector<ScoreReport>& scores() const;
  const std::vector<AchievementReport>& achievements() const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
