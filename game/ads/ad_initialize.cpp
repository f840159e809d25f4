#include "game/ads/ad_initialize.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "game/ads/ads_manager.h"

namespace game {

void adInitialize::awake() {
  engine::Time::setTimeScale(1);
  if (!initializeOnce) return;
  initializeOnce = false;
  AdsManager::instance().RequestStartInterstitial();
}

VELKARO_REGISTER(adInitialize) {}

}  // namespace game
