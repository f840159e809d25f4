#include "engine/services/social_service.h"

#include <algorithm>
#include <map>

#include <spdlog/spdlog.h>

#include "engine/services/services_internal.h"

namespace engine {

struct SocialService::State {
  explicit State(ServicesCore& c) : core(c) {}
  void complete(const std::function<void(bool)>& done, bool ok) {
    if (done) core.queue.post([done, ok] { done(ok); });
  }

  ServicesCore& core;
  bool signedIn = false;
  bool signingIn = false;
  std::vector<std::function<void(bool)>> waiting;
  std::vector<ScoreReport> scores;
  std::vector<AchievementReport> achievements;
};

SocialService::SocialService(ServicesCore& core) : state_(std::make_unique<State>(core)) {}
SocialService::~SocialService() = default;

void SocialService::authenticate(std::function<void(bool)> done) {
  State& s = *state_;
  if (s.signedIn) {
    s.complete(done, true);
    return;
  }
  if (done) s.waiting.push_back(std::move(done));
  if (s.signingIn) return;
  s.signingIn = true;
  s.core.queue.after(s.core.settings.signInDelaySeconds, [&s] {
    s.signingIn = false;
    s.signedIn = s.core.settings.signIn;
    spdlog::info("social service: {}", s.signedIn ? "signed in" : "sign-in failed");
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    for (auto& w : waiting) s.complete(w, s.signedIn);
  });
}

bool SocialService::isAuthenticated() const { return state_->signedIn; }

void SocialService::reportScore(std::int64_t score, std::string leaderboardId, std::function<void(bool)> done) {
  State& s = *state_;
  if (s.signedIn) s.scores.push_back({std::move(leaderboardId), score});
  s.complete(done, s.signedIn);
}

void SocialService::reportProgress(std::string achievementId, double percent, std::function<void(bool)> done) {
  State& s = *state_;
  if (s.signedIn) s.achievements.push_back({std::move(achievementId), std::clamp(percent, 0.0, 100.0)});
  s.complete(done, s.signedIn);
}

bool SocialService::showLeaderboard() {
  State& s = *state_;
  std::string body;
  if (!s.signedIn) {
    body = "Not signed in";
  } else {
    std::map<std::string, std::int64_t> best;
    for (const ScoreReport& r : s.scores) {
      auto [it, added] = best.try_emplace(r.leaderboardId, r.score);
      if (!added) it->second = std::max(it->second, r.score);
    }
    for (const auto& [board, score] : best) body += board + "    " + std::to_string(score) + "\n";
    if (body.empty()) body = "No scores yet";
  }
  return s.core.openOverlay({"Leaderboard", body, 0}, {}) != nullptr;
}

const std::vector<ScoreReport>& SocialService::scores() const { return state_->scores; }
const std::vector<AchievementReport>& SocialService::achievements() const { return state_->achievements; }

}  // namespace engine
