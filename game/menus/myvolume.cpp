#include "game/menus/myvolume.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(myvolume) {}

}  // namespace game
