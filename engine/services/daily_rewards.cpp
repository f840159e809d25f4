/*
 * Pays one prize a day from a list, moving along while claims fall on consecutive days and
 * starting over after a gap. Two saved values carry the streak: the day number of the last claim
 * and the index of the next prize. claim() checks canClaim(), takes the index from currentDay(),
 * stores the new state and then tells the listeners.
 */
#include "engine/services/daily_rewards.h"

#include <spdlog/spdlog.h>

#include "engine/core/registry.h"
#include "engine/prefs/prefs.h"
#include "engine/services/services.h"

namespace engine {

namespace {

constexpr const char* kLastClaimDay = "DailyRewards.lastClaimDay";
constexpr const char* kNextDay = "DailyRewards.nextDay";

int todayNumber() { return int(Services::today().time_since_epoch().count()); }

}  // namespace

int DailyRewards::addClaimListener(ClaimListener listener) {
  listeners_.push_back({nextListenerId_, std::move(listener)});
  return nextListenerId_++;
}

void DailyRewards::removeClaimListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

const DailyPrize* DailyRewards::prize(int day) const {
  return day >= 0 && day < int(prizes.size()) ? &prizes[std::size_t(day)] : nullptr;
}

int DailyRewards::currentDay() const {
  if (!Prefs::hasKey(kLastClaimDay)) return 0;
  // After a claim on day 100, day 101 continues the streak and day 102 restarts it at 0.
  if (todayNumber() > Prefs::getInt(kLastClaimDay) + 1) return 0;  // a day was missed
  const int next = Prefs::getInt(kNextDay);
  // The stored index can lie past the end if the prize list has become shorter.
  return next >= 0 && next < int(prizes.size()) ? next : 0;
}

bool DailyRewards::canClaim() const {
  // A clock set back never pays twice for one day.
  return !prizes.empty() && (!Prefs::hasKey(kLastClaimDay) || todayNumber() > Prefs::getInt(kLastClaimDay));
}

bool DailyRewards::claim() {
  if (!canClaim()) return false;
  // Read before the writes below, which change both values currentDay() uses.
  const int day = currentDay();
  Prefs::setInt(kLastClaimDay, todayNumber());
  // With 7 prizes, index 6 is followed by 0.
  Prefs::setInt(kNextDay, (day + 1) % int(prizes.size()));
  if (!Prefs::save()) spdlog::warn("daily rewards: the claim of day {} is not stored yet", day);
  const DailyPrize paid = prizes[std::size_t(day)];
  const auto listeners = listeners_;  // a listener may remove itself
  for (const Listener& l : listeners) l.call(day, paid);
  return true;
}

void DailyRewards::open() {
  if (GameObject* p = panel.get()) p->setActive(true);
}

void DailyRewards::close() {
  if (GameObject* p = panel.get()) p->setActive(false);
}

VELKARO_REGISTER(DailyRewards) {
  r.op("Claim", &DailyRewards::claim);
  r.op("Open", &DailyRewards::open);
  r.op("Close", &DailyRewards::close);
}

}  // namespace engine
