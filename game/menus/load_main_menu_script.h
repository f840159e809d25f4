// loadMainMenuScript: the start-up loader of scene 0.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class loadMainMenuScript : public engine::Behaviour {
  VELKARO_COMPONENT(loadMainMenuScript)
public:
  loadMainMenuScript() = default;
  loadMainMenuScript(const loadMainMenuScript&) = default;

  // Process-wide values.
  static bool startScene;  // the start-up scene may count down and load the menu scene

  // Back to the values a new process starts with.
  static void resetProcessWideValues();
};

}  // namespace game
