#include "game/menus/mainmenuscruptad.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(Mainmenuscruptad) {}

}  // namespace game
