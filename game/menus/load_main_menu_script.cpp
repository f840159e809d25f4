#include "game/menus/load_main_menu_script.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(loadMainMenuScript) {}

}  // namespace game
