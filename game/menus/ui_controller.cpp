/*
 * Turns a held button or key into an analogue value that builds up and decays over time. Pointer
 * events just flip `pressing`; update asks held() once a frame and moves `input` up or down
 * accordingly.
 */
#include "game/menus/ui_controller.h"

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/menus/key_bindings.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace game {

engine::PointerEventMask UIController::handledPointerEvents() const {
  return engine::PointerEventKind::Down | engine::PointerEventKind::Up;
}

bool UIController::held() const { return pressing || (!action.empty() && KeyBindings::held(action)); }

void UIController::start() { instance = this; }

void UIController::update() {
  const VehicleSettings& settings = VehicleSettings::instance();
  const float dt = engine::Time::deltaTime();
  if (held()) input += dt * settings.UIButtonSensitivity * 5;
  else input -= dt * settings.UIButtonGravity;
  // Without the clamp a long press would pile up above 1 and the fall after release would start
  // late.
  input = engine::Mathf::clamp01(input);
}

void UIController::onDisable() {
  // Cleared so that a press does not outlast the disabling when no release arrives in the
  // meantime.
  pressing = false;
  input = 0;
}

VELKARO_REGISTER(UIController) {
  r.field("input", &UIController::input);
  r.field("pressing", &UIController::pressing);
  r.field("needleSpeedControl", &UIController::needleSpeedControl);
  r.field("action", &UIController::action);
  r.op("OnPress", &UIController::OnPress);
}

}  // namespace game
