#include "game/menus/mainmenuscruptad.h"

#include "engine/core/registry.h"

namespace game {

bool Mainmenuscruptad::levelSelection = false;
bool Mainmenuscruptad::isStoreSelection = false;
bool Mainmenuscruptad::IsversionOpen = false;
engine::Ref<Mainmenuscruptad> Mainmenuscruptad::instance;

void Mainmenuscruptad::resetProcessWideValues() {
  levelSelection = false;
  isStoreSelection = false;
  IsversionOpen = false;
  instance = {};
}

VELKARO_REGISTER(Mainmenuscruptad) {
  r.value("levelSelection", &Mainmenuscruptad::levelSelection);
  r.value("isStoreSelection", &Mainmenuscruptad::isStoreSelection);
  r.value("IsversionOpen", &Mainmenuscruptad::IsversionOpen);
  r.value("instance", &Mainmenuscruptad::instance);
}

}  // namespace game
