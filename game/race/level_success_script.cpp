#include "game/race/level_success_script.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(LevelSuccessScript) {
  r.field("totalGetCheckPoints", &LevelSuccessScript::totalGetCheckPoints);
}

}  // namespace game
