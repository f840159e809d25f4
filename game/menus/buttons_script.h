// ButtonsScript: the button handler of a scene: in-race controls, pause, sound and control-mode buttons.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class ButtonsScript : public engine::Behaviour {
  VELKARO_COMPONENT(ButtonsScript)
public:
  ButtonsScript() = default;
  ButtonsScript(const ButtonsScript&) = default;

  // Process-wide values.
  static int Levels;  // track index within the mode, 0-based
  static int indexvalue;  // driving control mode: 0 buttons, 1 tilt, 2 steering wheel
  static engine::Ref<ButtonsScript> instance;  // the button handler of the current scene

  // Back to the values a new process starts with.
  static void resetProcessWideValues();
};

}  // namespace game
