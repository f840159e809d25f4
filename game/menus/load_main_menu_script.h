// loadMainMenuScript: the start-up loader of scene 0.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class loadMainMenuScript : public engine::Behaviour {
  VELKARO_COMPONENT(loadMainMenuScript)
public:
  loadMainMenuScript() = default;
  loadMainMenuScript(const loadMainMenuScript&) = default;

  // Process-wide values.
  // The start-up scene may count down and load the menu scene
  VELKARO_PROCESS_VALUE(loadMainMenuScript, bool, startScene, false);
};

}  // namespace game
