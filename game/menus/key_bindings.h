// The driving keys. Each action has two keys the player may rebind (settings panel; stored as
// their names under "keys.ACTION", "keys.gas" = "Up,W") and fixed gamepad buttons. The keys press
// the on-screen controls (so the buttons' ramps apply) and work the race's own keys:
//
//   gas Up / W (right trigger, right shoulder)   brake Down / S (left trigger, left shoulder)
//   left Left / A (d-pad left)   right Right / D (d-pad right)   handbrake Space (A)
//   nitro Left Shift (X)   rescue R (Y)   camera C (Back)   pause P (Start)
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/input/key_code.h"

namespace engine {
class Text;
}

namespace game {

struct DriveAction {
  std::string_view name;  // "gas": the store's key is "keys.gas"
  std::string_view label;  // "Gas", for the settings panel
  std::array<engine::KeyCode, 2> defaults;
  std::vector<engine::KeyCode> gamepad;
};

std::span<const DriveAction> driveActions();
const DriveAction* driveAction(std::string_view name);

struct KeyBindings {
  // The action's keys as stored, its defaults where nothing (or nothing readable) is stored.
  static std::array<engine::KeyCode, 2> keys(std::string_view action);
  static void rebind(std::string_view action, int slot, engine::KeyCode key);
  static void resetAll();
  // Any of its keys or gamepad buttons is held / went down this frame; an unknown action never.
  static bool held(std::string_view action);
  static bool pressed(std::string_view action);
};

// The key that went down this frame, if any (rebinding waits for it); the mouse's buttons do not count.
std::optional<engine::KeyCode> keyPressedThisFrame();

// KeyRebinder: the settings panel's key rows. A row's button calls Rebind("gas 0") (action and
// slot); the label of that slot then asks for a key, and the next key pressed becomes the binding
// (the back key, Escape, cancels). The labels show every binding's key name.
class KeyRebinder : public engine::Behaviour {
  VELKARO_COMPONENT(KeyRebinder)
public:
  KeyRebinder() = default;
  KeyRebinder(const KeyRebinder&) = default;

  std::vector<engine::Ref<engine::Text>> labels;  // in the order of driveActions(), two a row
  std::string waitingFor;                          // "gas 0" while a key is awaited

  void Rebind(std::string actionAndSlot);
  void ResetAll();  // every action back to its default keys
  void refreshLabels();

protected:
  void start() override { refreshLabels(); }
  void update() override;
  void onDisable() override;

private:
  int askedAtFrame_ = -1;  // the key that asked (Return on the row) is not the answer
};

}  // namespace game
