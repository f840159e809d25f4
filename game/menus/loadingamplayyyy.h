// loadingamplayyyy: the race scenes' loading overlay, up for the first 2 s of game time with the
// listener muted.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
}

namespace game {

class loadingamplayyyy : public engine::Behaviour {
  VELKARO_COMPONENT(loadingamplayyyy)
public:
  loadingamplayyyy() = default;
  loadingamplayyyy(const loadingamplayyyy&) = default;

  engine::Ref<engine::GameObject> loadinggameplaygo;  // the overlay
  void onloadingoff();

protected:
  void awake() override;
};

}  // namespace game
