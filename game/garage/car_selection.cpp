#include "game/garage/car_selection.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(car_selection) {}

}  // namespace game
