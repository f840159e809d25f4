// LevelLoader: scene flow between the menu and the races, with the loading screens.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class LevelLoader : public engine::Behaviour {
  VELKARO_COMPONENT(LevelLoader)
public:
  LevelLoader() = default;
  LevelLoader(const LevelLoader&) = default;

  // Process-wide values.
  // Where the menu scene opens: "Main" or "Level"
  VELKARO_PROCESS_VALUE(LevelLoader, std::string, WhichScene, "Main");
};

}  // namespace game
