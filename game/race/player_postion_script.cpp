#include "game/race/player_postion_script.h"

#include "engine/core/registry.h"

namespace game {

engine::Ref<PlayerPostionScript> PlayerPostionScript::posinstance;
int PlayerPostionScript::nearMissCount = 0;

void PlayerPostionScript::resetProcessWideValues() {
  posinstance = {};
  nearMissCount = 0;
}

VELKARO_REGISTER(PlayerPostionScript) {
  r.field("PlayerPostion", &PlayerPostionScript::PlayerPostion);
  r.value("posinstance", &PlayerPostionScript::posinstance);
  r.value("nearMissCount", &PlayerPostionScript::nearMissCount);
}

}  // namespace game
