#include "game/menus/ui_controller.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(UIController) {
  r.field("input", &UIController::input);
  r.field("pressing", &UIController::pressing);
  r.field("needleSpeedControl", &UIController::needleSpeedControl);
}

}  // namespace game
