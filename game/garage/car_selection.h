// car_selection: the garage's car browser.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class car_selection : public engine::Behaviour {
  VELKARO_COMPONENT(car_selection)
public:
  car_selection() = default;
  car_selection(const car_selection&) = default;

  // Process-wide values.
  static int COUNT;  // selected car, 0 to 9; not saved

  // Back to the values a new process starts with.
  static void resetProcessWideValues();
};

}  // namespace game
