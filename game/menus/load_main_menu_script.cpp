#include "game/menus/load_main_menu_script.h"

#include "engine/core/registry.h"

namespace game {

bool loadMainMenuScript::startScene = false;

void loadMainMenuScript::resetProcessWideValues() {
  startScene = false;
}

VELKARO_REGISTER(loadMainMenuScript) {
  r.value("startScene", &loadMainMenuScript::startScene);
}

}  // namespace game
