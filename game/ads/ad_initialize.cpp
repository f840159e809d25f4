/*
 * Resets the time scale on every awake and runs the advert start-up through AdsManager on the
 * first one.
 */
#include "game/ads/ad_initialize.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "game/ads/ads_manager.h"

namespace game {

namespace {
constexpr int kNeverSleep = -1;
}  // namespace

void adInitialize::awake() {
  engine::Time::setTimeScale(1);
  if (!initializeOnce) return;
  // Cleared before the calls, so a later awake stops at the check above.
  initializeOnce = false;
  AdsManager& ads = AdsManager::instance();
  ads.initads();
  ads.RequestStartInterstitial();
  ads.requestInterstitial();
  ads.InitKorraadd();
  engine::Screen::setSleepTimeout(kNeverSleep);
}

VELKARO_REGISTER(adInitialize) {}

}  // namespace game
