#include "game/race/level_success_script.h"

#include "engine/core/registry.h"

namespace game {

bool LevelSuccessScript::game_succed = false;
bool LevelSuccessScript::game_failed = false;
bool LevelSuccessScript::start_varible = false;

void LevelSuccessScript::resetProcessWideValues() {
  game_succed = false;
  game_failed = false;
  start_varible = false;
}

VELKARO_REGISTER(LevelSuccessScript) {
  r.value("game_succed", &LevelSuccessScript::game_succed);
  r.value("game_failed", &LevelSuccessScript::game_failed);
  r.value("start_varible", &LevelSuccessScript::start_varible);
  r.field("totalGetCheckPoints", &LevelSuccessScript::totalGetCheckPoints);
}

}  // namespace game
