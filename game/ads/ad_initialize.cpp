#include "game/ads/ad_initialize.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(adInitialize) {}

}  // namespace game
