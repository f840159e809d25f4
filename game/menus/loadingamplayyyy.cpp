#include "game/menus/loadingamplayyyy.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace game {

void loadingamplayyyy::awake() {
  engine::AudioListener::setVolume(0);
  invoke("onloadingoff", 2);
}

// Late in the frame, after every step and delayed call that may have set the volume back.
void loadingamplayyyy::lateUpdate() {
  if (overlayUp_) engine::AudioListener::setVolume(0);
}

void loadingamplayyyy::onloadingoff() {
  overlayUp_ = false;
  if (loadinggameplaygo) loadinggameplaygo->setActive(false);
  engine::AudioListener::setVolume(1);
}

VELKARO_REGISTER(loadingamplayyyy) {
  r.field("loadinggameplaygo", &loadingamplayyyy::loadinggameplaygo);
  r.op("onloadingoff", &loadingamplayyyy::onloadingoff);
}

}  // namespace game
