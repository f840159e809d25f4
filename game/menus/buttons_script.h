// ButtonsScript: the button handler of a scene: in-race controls, pause, sound and control-mode
// buttons. Its `instance` and the three flags tell the race whether it is complete, lost or paused
// by the pause button; the race's pause panel resumes through `Resume`.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace engine {
class GameObject;
}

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

  engine::Ref<engine::GameObject> buttonAd;  // shown at the pause ad point
  bool compeleteboolqev = false;  // the race is complete
  bool failboolqev = false;       // the race is lost
  bool pauseboolqev = false;      // the race is paused by the pause button

  void Pause();
  void onlevelpauseadsqev();
  void ontimescalezeroqevii();
  void Resume();

protected:
  void awake() override;
  void start() override;
};

}  // namespace game
