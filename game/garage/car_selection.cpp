#include "game/garage/car_selection.h"

#include "engine/core/registry.h"

namespace game {

int car_selection::COUNT = 0;

void car_selection::resetProcessWideValues() {
  COUNT = 0;
}

VELKARO_REGISTER(car_selection) {
  r.value("COUNT", &car_selection::COUNT);
}

}  // namespace game
