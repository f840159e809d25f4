// adInitialize: the start-up of the adverts. Each creation sets the time scale to 1; the first in
// the process (initializeOnce) also initialises the first network, requests the start
// interstitial and the first normal interstitial, initialises the second network and keeps the
// screen awake.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class adInitialize : public engine::Behaviour {
  VELKARO_COMPONENT(adInitialize)
public:
  adInitialize() = default;
  adInitialize(const adInitialize&) = default;

  // Process-wide values.
  // The ad networks have not been initialised yet in this process
  VELKARO_PROCESS_VALUE(adInitialize, bool, initializeOnce, true);

  void awake() override;
};

}  // namespace game
