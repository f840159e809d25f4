#include "game/menus/myvolume.h"

#include "engine/core/registry.h"

namespace game {

float myvolume::soundstar = 0.0f;

void myvolume::resetProcessWideValues() {
  soundstar = 0.0f;
}

VELKARO_REGISTER(myvolume) {
  r.value("soundstar", &myvolume::soundstar);
}

}  // namespace game
