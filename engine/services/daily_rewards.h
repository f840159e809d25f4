// DailyRewards: the daily-reward calendar component. Its prize table (scene data) lists one prize
// per day of a streak, day 0 first. The player may claim once per calendar day (Services::today(),
// which tests set); each claim pays the streak's next day and raises the claim event with the day
// index and its prize. A day without a claim breaks the streak (back to day 0); after the last
// prize the streak starts over. Its state lives in the preference store under its own keys
// ("DailyRewards.lastClaimDay", days since 1970-01-01, and "DailyRewards.nextDay"), flushed
// after every claim. Open/Close show and hide its panel object.
//
// By name: DailyRewards.Claim, DailyRewards.Open, DailyRewards.Close.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {

struct DailyPrize {
  std::string unit = "coins";
  int reward = 0;
};

class DailyRewards final : public Behaviour {
  VELKARO_COMPONENT(DailyRewards)
public:
  DailyRewards() = default;

  std::vector<DailyPrize> prizes;
  Ref<GameObject> panel;

  using ClaimListener = std::function<void(int day, const DailyPrize& prize)>;
  int addClaimListener(ClaimListener listener);  // returns the id to remove it with
  void removeClaimListener(int id);

  // Null for a day without a prize.
  const DailyPrize* prize(int day) const;
  // The streak day the next claim pays.
  int currentDay() const;
  bool canClaim() const;
  bool claim();  // false when already claimed today (or there are no prizes)

  void open();
  void close();

private:
  struct Listener {
    int id;
    ClaimListener call;
  };
  std::vector<Listener> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace engine
