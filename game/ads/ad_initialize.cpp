#include "game/ads/ad_initialize.h"

#include "engine/core/registry.h"

namespace game {

bool adInitialize::initializeOnce = true;

void adInitialize::resetProcessWideValues() {
  initializeOnce = true;
}

VELKARO_REGISTER(adInitialize) {
  r.value("initializeOnce", &adInitialize::initializeOnce);
}

}  // namespace game
