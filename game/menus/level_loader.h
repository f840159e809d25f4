// LevelLoader: scene flow between the menu and the races, with the loading screens.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class LevelLoader : public engine::Behaviour {
  VELKARO_COMPONENT(LevelLoader)
public:
  LevelLoader() = default;
  LevelLoader(const LevelLoader&) = default;

  // Process-wide values.
  static std::string WhichScene;  // where the menu scene opens: "Main" or "Level"

  // Back to the values a new process starts with.
  static void resetProcessWideValues();
};

}  // namespace game
