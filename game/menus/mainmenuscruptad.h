// Mainmenuscruptad: the main menu of the menu scene.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class Mainmenuscruptad : public engine::Behaviour {
  VELKARO_COMPONENT(Mainmenuscruptad)
public:
  Mainmenuscruptad() = default;
  Mainmenuscruptad(const Mainmenuscruptad&) = default;

  // Process-wide values.
  static bool levelSelection;  // the menu scene opens on the track selection
  static bool isStoreSelection;  // the garage is open
  static bool IsversionOpen;  // the update dialog is open
  static engine::Ref<Mainmenuscruptad> instance;  // the main menu of the menu scene

  // Back to the values a new process starts with.
  static void resetProcessWideValues();
};

}  // namespace game
