// myvolume: engine-sound volume of the menu's engine sources.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class myvolume : public engine::Behaviour {
  VELKARO_COMPONENT(myvolume)
public:
  myvolume() = default;
  myvolume(const myvolume&) = default;

  // Process-wide values.
  VELKARO_PROCESS_VALUE(myvolume, float, soundstar, 0.0f);  // engine-sound level, 0 to 1
};

}  // namespace game
