// PlayerPostionScript: the race standings: the player's place, ranked every frame.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class PlayerPostionScript : public engine::Behaviour {
  VELKARO_COMPONENT(PlayerPostionScript)
public:
  PlayerPostionScript() = default;
  PlayerPostionScript(const PlayerPostionScript&) = default;

  int PlayerPostion = 0;  // the player's place, 1 = first; 0 until the first ranking

  // Process-wide values.
  static engine::Ref<PlayerPostionScript> posinstance;  // the standings component of the current race
  static int nearMissCount;  // near misses in this race

  // Back to the values a new process starts with.
  static void resetProcessWideValues();
};

}  // namespace game
