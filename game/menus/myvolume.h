// myvolume: keeps the audio source on its object at the shared engine-sound level `soundstar`
// (0..1), which the player car's controller writes while a race runs.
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

protected:
  void update() override;
};

}  // namespace game
