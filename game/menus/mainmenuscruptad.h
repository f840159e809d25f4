// Mainmenuscruptad: the main menu of the menu scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class Mainmenuscruptad : public engine::Behaviour {
  VELKARO_COMPONENT(Mainmenuscruptad)
public:
  Mainmenuscruptad() = default;
  Mainmenuscruptad(const Mainmenuscruptad&) = default;

  // Process-wide values.
  // The menu scene opens on the track selection
  VELKARO_PROCESS_VALUE(Mainmenuscruptad, bool, levelSelection, false);
  VELKARO_PROCESS_VALUE(Mainmenuscruptad, bool, isStoreSelection, false);  // the garage is open
  VELKARO_PROCESS_VALUE(Mainmenuscruptad, bool, IsversionOpen, false);  // the update dialog is open
  // The main menu of the menu scene
  VELKARO_PROCESS_VALUE(Mainmenuscruptad, engine::Ref<Mainmenuscruptad>, instance);
};

}  // namespace game
