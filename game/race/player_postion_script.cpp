#include "game/race/player_postion_script.h"

#include "engine/core/registry.h"

namespace game {

VELKARO_REGISTER(PlayerPostionScript) {
  r.field("PlayerPostion", &PlayerPostionScript::PlayerPostion);
}

}  // namespace game
