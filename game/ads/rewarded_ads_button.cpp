/*
 * Pays coins for two kinds of ad. A video request goes to the video network, and its result
 * callback leads to payVideoReward, which reads the stored item text to pick the amount. The
 * interstitial path runs a routine that pays first and then holds both buttons and interbool shut
 * for a while. Coins are added to the saved state and a save is tried in the same call.
 */
#include "game/ads/rewarded_ads_button.h"

#include <spdlog/spdlog.h>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/prefs/prefs.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/state/saved_state.h"

namespace game {

namespace {
constexpr int kInterstitialReward = 200;
constexpr float kLockSeconds = 2.0f;

// A failed save takes nothing back: the coins stay added and a warning is logged.
void saveNow(const char* what) {
  if (!engine::Prefs::save()) spdlog::warn("{}: the coins are not stored yet", what);
}
}  // namespace

// The search is by substring and 200 is tried first, so "coins_500" gives 500, while a text
// holding both numbers gives 200.
int videoReward(std::string_view item) {
  if (item.find("200") != std::string_view::npos) return 200;
  if (item.find("500") != std::string_view::npos) return 500;
  return 0;
}

int payVideoReward() {
  const int reward = videoReward(saved::currentlyPurchasedItem().get(""));
  if (reward == 0) return 0;
  saved::addCoins(reward);
  saveNow("video reward");
  return reward;
}

RewardedAdsButton::RewardedAdsButton() {
  // Without a running engine or its services, gameId stays empty.
  if (engine::Engine* e = engine::Engine::currentOrNull())
    if (const auto* services = e->service<engine::ServicesSystem>()) gameId = services->settings().videoGameId;
}

void RewardedAdsButton::awake() {
  engine::Services::videoAds().initialize(gameId, false);
  defInstance = this;
  interbool = true;
  setButtons(true);
}

void RewardedAdsButton::ShowRewardedVideo() {
  engine::VideoAdNetwork& network = engine::Services::videoAds();
  // A placement that isn't ready ends the call here, with no callback and no pay.
  if (!network.isReady(myPlacementId)) return;
  engine::Ref<RewardedAdsButton> self = this;
  network.show(myPlacementId, [self](engine::ShowResult result) {
    // The button may be gone with its scene; the reward does not need it.
    if (RewardedAdsButton* button = self.get())
      button->OnKorraAdsDidFinish(result);
    else if (result == engine::ShowResult::Finished)
      payVideoReward();
  });
}

void RewardedAdsButton::OnKorraAdsDidFinish(engine::ShowResult result) {
  if (result == engine::ShowResult::Finished) payVideoReward();
}

void RewardedAdsButton::interstitial() {
  if (interbool) AdsManager::instance().Game_Reward_Int_Ads();
}

void RewardedAdsButton::get_reward_int() { startRoutine(interstitialwait()); }

engine::Routine RewardedAdsButton::interstitialwait() {
  setButtons(false);
  interbool = false;
  // Paid before the wait, so the coins don't depend on the routine living through the lock.
  saved::addCoins(kInterstitialReward);
  saveNow("interstitial reward");
  co_await engine::WaitForSeconds{kLockSeconds};
  interbool = true;
  setButtons(true);
}

void RewardedAdsButton::setButtons(bool interactable) {
  for (const auto& button : {f, s})
    if (engine::Button* b = button.get()) b->interactable = interactable;
}

VELKARO_REGISTER(RewardedAdsButton) {
  r.field("f", &RewardedAdsButton::f);
  r.field("s", &RewardedAdsButton::s);
  r.field("interbool", &RewardedAdsButton::interbool);
  r.field("gameId", &RewardedAdsButton::gameId);
  r.field("myPlacementId", &RewardedAdsButton::myPlacementId);
  r.op("ShowRewardedVideo", &RewardedAdsButton::ShowRewardedVideo);
  r.op("OnKorraAdsDidFinish", &RewardedAdsButton::OnKorraAdsDidFinish);
  r.op("interstitial", &RewardedAdsButton::interstitial);
  r.op("get_reward_int", &RewardedAdsButton::get_reward_int);
}

}  // namespace game
