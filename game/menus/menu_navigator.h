// MenuNavigator: the keyboard's and the gamepad's way through a scene's panels. Of its `panels`
// (dialogs first) the first one shown is navigated: the arrows and the d-pad move the focus to the
// nearest pressable widget that way (Tab: the next in reading order), Return, Space and the
// gamepad's A press it (a slider moves by a tenth with left and right instead; a field starts its
// edit), and the back key (Escape, the gamepad's B) presses that panel's back button, if it has
// one, late in the frame, after the menu has had its own look at the key. A widget counts when it
// is shown, interactable and not covered. The focus shows as an accent frame once a key was used,
// and goes as soon as the pointer is pressed.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {
class Button;
class GameObject;
class Selectable;
}  // namespace engine

namespace game {

class MenuNavigator : public engine::Behaviour {
  VELKARO_COMPONENT(MenuNavigator)
public:
  MenuNavigator() = default;
  MenuNavigator(const MenuNavigator&) = default;

  std::vector<engine::Ref<engine::GameObject>> panels;
  std::vector<engine::Ref<engine::Button>> backButtons;  // one per panel; null: the panel has none
  engine::Ref<engine::GameObject> highlight;             // a frame on its own pixel-sized canvas
  engine::Ref<engine::Selectable> focused;

  // While true (a key is being rebound) the navigator leaves the keys alone.
  static inline bool paused = false;

  // The pressable widgets of the panel navigated now, in reading order.
  std::vector<engine::Selectable*> candidates() const;
  void move(engine::Vector2 direction);

protected:
  void update() override;
  void lateUpdate() override;

private:
  int currentPanel() const;
  void press();
  void showHighlight();
  bool keyboardUsed_ = false;
};

}  // namespace game
