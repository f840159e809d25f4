// gridLayoutScript: the grid of one track panel. Its direct children are the track buttons 0, 1,
// ...; each button's first child carries its label. When the grid first becomes active it numbers
// and enables the buttons the current mode has unlocked (track i is open when i is at most the
// mode's "NUnlock"); the others keep the look the scene gave them (locked). After a return from a
// race (WhichScene "Level") it refreshes every button's pressable state every frame, and at any time
// when OnEnableButton is called.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace game {

class gridLayoutScript : public engine::Behaviour {
  VELKARO_COMPONENT(gridLayoutScript)
public:
  gridLayoutScript() = default;
  gridLayoutScript(const gridLayoutScript&) = default;

  // Process-wide values.
  // The grid created last (nothing reads it)
  VELKARO_PROCESS_VALUE(gridLayoutScript, engine::Ref<gridLayoutScript>, instance);

  void OnEnableButton();

protected:
  void awake() override;
  void update() override;
};

}  // namespace game
