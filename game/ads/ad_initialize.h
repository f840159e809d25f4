// adInitialize: initialises the ad networks once per process and asks for the start interstitial
// (AdsManager::RequestStartInterstitial), from the start-up scene.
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

protected:
  void awake() override;
};

}  // namespace game
