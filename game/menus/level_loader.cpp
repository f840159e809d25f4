#include "game/menus/level_loader.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(LevelLoader) {}

}  // namespace game
