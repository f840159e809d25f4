#include "game/menus/buttons_script.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(ButtonsScript) {}

}  // namespace game
