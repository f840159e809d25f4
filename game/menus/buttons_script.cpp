#include "game/menus/buttons_script.h"

#include "engine/core/registry.h"

namespace game {

int ButtonsScript::Levels = 0;
int ButtonsScript::indexvalue = 0;
engine::Ref<ButtonsScript> ButtonsScript::instance;

void ButtonsScript::resetProcessWideValues() {
  Levels = 0;
  indexvalue = 0;
  instance = {};
}

VELKARO_REGISTER(ButtonsScript) {
  r.value("Levels", &ButtonsScript::Levels);
  r.value("indexvalue", &ButtonsScript::indexvalue);
  r.value("instance", &ButtonsScript::instance);
}

}  // namespace game
