// PlayerPostionScript: the race standings: the player's place, ranked every frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class PlayerPostionScript : public engine::Behaviour {
  VELKARO_COMPONENT(PlayerPostionScript)
public:
  PlayerPostionScript() = default;
  PlayerPostionScript(const PlayerPostionScript&) = default;

  int PlayerPostion = 0;  // the player's place, 1 = first; 0 until the first ranking

  // Process-wide values.
  // The standings component of the current race
  VELKARO_PROCESS_VALUE(PlayerPostionScript, engine::Ref<PlayerPostionScript>, posinstance);
  VELKARO_PROCESS_VALUE(PlayerPostionScript, int, nearMissCount, 0);  // near misses in this race
};

}  // namespace game
