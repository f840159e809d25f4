#include "game/race/level_success_script.h"

#include "engine/core/registry.h"

namespace game {

void LevelSuccessScript::ShowLevelCompleteDialogElemination() { invoke("ShowSuccessPanel", 1); }

VELKARO_REGISTER(LevelSuccessScript) {
  r.field("totalGetCheckPoints", &LevelSuccessScript::totalGetCheckPoints);
  r.field("levelclearHead", &LevelSuccessScript::levelclearHead);
  r.field("levelfailhead", &LevelSuccessScript::levelfailhead);
  r.op("ShowLevelCompleteDialogElemination", &LevelSuccessScript::ShowLevelCompleteDialogElemination);
}

}  // namespace game
