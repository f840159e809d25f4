// myvolume: engine-sound volume of the menu's engine sources.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class myvolume : public engine::Behaviour {
  VELKARO_COMPONENT(myvolume)
public:
  myvolume() = default;
  myvolume(const myvolume&) = default;

  // Process-wide values.
  static float soundstar;  // engine-sound level, 0 to 1

  // Back to the values a new process starts with.
  static void resetProcessWideValues();
};

}  // namespace game
