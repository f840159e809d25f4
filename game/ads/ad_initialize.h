// adInitialize: initialises the ad networks once per process.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class adInitialize : public engine::Behaviour {
  VELKARO_COMPONENT(adInitialize)
public:
  adInitialize() = default;
  adInitialize(const adInitialize&) = default;

  // Process-wide values.
  static bool initializeOnce;  // the ad networks have not been initialised yet in this process

  // Back to the values a new process starts with.
  static void resetProcessWideValues();
};

}  // namespace game
