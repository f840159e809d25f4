// car_selection: the garage's car browser.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class car_selection : public engine::Behaviour {
  VELKARO_COMPONENT(car_selection)
public:
  car_selection() = default;
  car_selection(const car_selection&) = default;

  // Process-wide values.
  VELKARO_PROCESS_VALUE(car_selection, int, COUNT, 0);  // selected car, 0 to 9; not saved
};

}  // namespace game
