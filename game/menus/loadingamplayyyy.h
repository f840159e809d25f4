// loadingamplayyyy: the race scenes' loading overlay, up for the first 2 s of game time with the
// listener held at volume 0 (the button handler's start sets it back to 1 in the first frame;
// the overlay keeps it at 0 for as long as it is up), then hidden with the volume back at 1.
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
  void lateUpdate() override;

private:
  bool overlayUp_ = true;
};

}  // namespace game
