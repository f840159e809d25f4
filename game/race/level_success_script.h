// LevelSuccessScript: the race outcome object: verdicts, result sequence and payouts.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class LevelSuccessScript : public engine::Behaviour {
  VELKARO_COMPONENT(LevelSuccessScript)
public:
  LevelSuccessScript() = default;
  LevelSuccessScript(const LevelSuccessScript&) = default;

  // Process-wide values.
  VELKARO_PROCESS_VALUE(LevelSuccessScript, bool, game_succed, false);  // the race has been won
  VELKARO_PROCESS_VALUE(LevelSuccessScript, bool, game_failed, false);  // the race has been lost
  VELKARO_PROCESS_VALUE(LevelSuccessScript, bool, start_varible, false);  // the cars have been released

  int totalGetCheckPoints = 0;  // checkpoints the player's car collected (the cars count them)
  engine::Ref<engine::GameObject> levelclearHead, levelfailhead;  // the won and the lost headings

  // The elimination verdict's result sequence: the result panel 1 s later.
  void ShowLevelCompleteDialogElemination();
};

}  // namespace game
