// LevelSuccessScript: the race outcome object: verdicts, result sequence and payouts.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class LevelSuccessScript : public engine::Behaviour {
  VELKARO_COMPONENT(LevelSuccessScript)
public:
  LevelSuccessScript() = default;
  LevelSuccessScript(const LevelSuccessScript&) = default;

  // Process-wide values.
  static bool game_succed;  // the race has been won
  static bool game_failed;  // the race has been lost
  static bool start_varible;  // the cars have been released

  // Back to the values a new process starts with.
  static void resetProcessWideValues();

  int totalGetCheckPoints = 0;  // checkpoints the player's car collected (the cars count them)
};

}  // namespace game
