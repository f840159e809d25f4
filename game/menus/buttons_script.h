// ButtonsScript: the button handler of a scene: in-race controls, pause, sound and control-mode buttons.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class ButtonsScript : public engine::Behaviour {
  VELKARO_COMPONENT(ButtonsScript)
public:
  ButtonsScript() = default;
  ButtonsScript(const ButtonsScript&) = default;

  // Process-wide values.
  VELKARO_PROCESS_VALUE(ButtonsScript, int, Levels, 0);  // track index within the mode, 0-based
  // Driving control mode: 0 buttons, 1 tilt, 2 steering wheel
  VELKARO_PROCESS_VALUE(ButtonsScript, int, indexvalue, 0);
  // The button handler of the current scene
  VELKARO_PROCESS_VALUE(ButtonsScript, engine::Ref<ButtonsScript>, instance);
};

}  // namespace game
