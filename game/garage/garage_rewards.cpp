// The garage's coin rewards: 50 coins at once on button 0, the video button 1, their rests, and
// the pending video reward.
#include "engine/prefs/prefs.h"
#include "engine/ui/selectable.h"
#include "game/garage/car_selection.h"
#include "game/garage/shop_items.h"
#include "game/state/saved_state.h"

namespace game {

void car_selection::resting(std::size_t button, bool on) {
  if (button < in_act.size() && in_act[button]) in_act[button]->interactable = !on;
}

engine::Routine car_selection::rest(std::size_t button, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  resting(button, false);
}

// A routine ends when the garage closes; the rest ends with it, so a reopened garage offers both.
void car_selection::onEnable() {
  resting(0, false);
  resting(1, false);
}

void car_selection::ardo_free() {
  resting(0, true);
  saved::addCoins(50);
  wait_5s();
}

void car_selection::korraREWARDED_free() {
  resting(1, true);
  wait_10s();
}

void car_selection::wait_5s() { startRoutine(rest(0, 10)); }
void car_selection::wait_10s() { startRoutine(rest(1, 15)); }

void car_selection::REWARDEDADD(std::string name) {
  saved::currentlyPurchasedItem().set(name);
  engine::Prefs::save();
}

void car_selection::showme() {
  const int amount = shop::rewardAmount(saved::currentlyPurchasedItem().get(""));
  if (amount == 0) return;
  saved::addCoins(amount);
  saved::currentlyPurchasedItem().set("");  // paid once: a second call finds nothing pending
  engine::Prefs::save();
}

}  // namespace game
