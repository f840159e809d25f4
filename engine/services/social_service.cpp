/*
 * Plays the part of a social service: a delayed sign-in, score and achievement reports, and a text
 * leaderboard. A report made while signed in is merged into the preference store and added to this
 * run's in-memory list; showLeaderboard() builds its text from the store alone. Completions go
 * through the core's queue, so a caller's callback does not run inside its own call. Without an
 * engine or a preference service, reports still complete and only the storing is skipped.
 */
#include "engine/services/social_service.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "engine/prefs/prefs.h"
#include "engine/services/services_internal.h"

namespace engine {

namespace {

constexpr std::string_view kScorePrefix = "SocialService.score.";
constexpr std::string_view kAchievementPrefix = "SocialService.achievement.";

bool hasStore() {
  Engine* e = Engine::currentOrNull();
  return e && e->service<PrefsService>();
}

// The best score of each board and the progress of each achievement live in the store, so the
// screen shows what the player reached in earlier runs too. Scores are 64-bit: kept as text.
void keepBest(const std::string& board, std::int64_t score) {
  if (!hasStore()) return;
  const std::string key = std::string(kScorePrefix) + board;
  const std::string old = Prefs::getString(key);
  std::int64_t best = score;
  // An empty text means no score is kept yet, so a first score of -5 is stored as it is instead of
  // losing to 0. After 120, a report of 90 leaves 120 in place.
  if (!old.empty()) best = std::max(best, std::int64_t(std::strtoll(old.c_str(), nullptr, 10)));
  Prefs::setString(key, std::to_string(best));
}

void keepProgress(const std::string& achievement, double percent) {
  if (!hasStore()) return;
  const std::string key = std::string(kAchievementPrefix) + achievement;
  // Stored progress does not fall: a report of 40 after 75 keeps 75.
  Prefs::setFloat(key, std::max(Prefs::getFloat(key), float(percent)));
}

std::string storedReports() {
  if (!hasStore()) return {};
  std::string scores, achievements;
  for (const PrefEntry& e : Prefs::store().entries()) {
    const std::string_view key = e.key;
    // The type check passes over entries under these prefixes that hold another kind of value.
    if (key.starts_with(kScorePrefix) && e.type == PrefType::Text)
      scores += std::string(key.substr(kScorePrefix.size())) + "    " + e.textValue + "\n";
    else if (key.starts_with(kAchievementPrefix) && e.type == PrefType::Float)
      achievements += std::string(key.substr(kAchievementPrefix.size())) + "    " +
                      std::to_string(int(std::lround(e.floatValue))) + "%\n";
  }
  if (!achievements.empty()) achievements = "\nAchievements\n" + achievements;
  return scores + achievements;
}

}  // namespace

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
  // Callers that arrive during a sign-in join the waiting list and share its one outcome, so no
  // second timer is started.
  if (done) s.waiting.push_back(std::move(done));
  if (s.signingIn) return;
  s.signingIn = true;
  s.core.queue.after(s.core.settings.signInDelaySeconds, [&s] {
    s.signingIn = false;
    // A failed attempt leaves both flags false, so the next authenticate() starts a new one.
    s.signedIn = s.core.settings.signIn;
    spdlog::info("social service: {}", s.signedIn ? "signed in" : "sign-in failed");
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    // The queue runs its timers before its events, so these completions go out in the same tick as
    // the outcome.
    for (auto& w : waiting) s.complete(w, s.signedIn);
  });
}

bool SocialService::isAuthenticated() const { return state_->signedIn; }

void SocialService::reportScore(std::int64_t score, std::string leaderboardId, std::function<void(bool)> done) {
  State& s = *state_;
  if (s.signedIn) {
    // The id is still needed as the store key here, so it is moved into the report only
    // afterwards.
    keepBest(leaderboardId, score);
    s.scores.push_back({std::move(leaderboardId), score});
  }
  s.complete(done, s.signedIn);
}

void SocialService::reportProgress(std::string achievementId, double percent, std::function<void(bool)> done) {
  State& s = *state_;
  if (s.signedIn) {
    const double clamped = std::clamp(percent, 0.0, 100.0);
    keepProgress(achievementId, clamped);
    s.achievements.push_back({std::move(achievementId), clamped});
  }
  s.complete(done, s.signedIn);
}

bool SocialService::showLeaderboard() {
  State& s = *state_;
  std::string body;
  if (!s.signedIn) {
    body = "Not signed in";
  } else {
    body = storedReports();
    if (body.empty()) body = "No scores yet";
  }
  return s.core.openOverlay({"Leaderboard", body, 0}, {}) != nullptr;
}

const std::vector<ScoreReport>& SocialService::scores() const { return state_->scores; }
const std::vector<AchievementReport>& SocialService::achievements() const { return state_->achievements; }

}  // namespace engine
