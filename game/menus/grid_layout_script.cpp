/*
 * Opens the track buttons of one panel up to the current mode's unlock number. awake sets up the
 * open buttons once, and OnEnableButton later corrects all of them. Both read the mode at the
 * moment they run, so a mode chosen after awake shows only with the next OnEnableButton.
 */
#include "game/menus/grid_layout_script.h"

#include <spdlog/spdlog.h>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/menus/level_loader.h"
#include "game/race/game_controller_script.h"
#include "game/state/saved_state.h"

namespace game {

namespace {
// Before any mode was chosen there is no unlock key to read: nothing beyond track 0 is open.
int unlockedUpTo() {
  const int mode = GameControllerScript::whichlevel;
  // The range check keeps a mode without an unlock key from being looked up; track 0 stays open in
  // every case.
  return mode >= 1 && mode <= kModeCount ? saved::unlock(mode).get(0) : 0;
}
}  // namespace

void gridLayoutScript::awake() {
  instance = this;
  const int unlocked = unlockedUpTo();
  engine::Transform* grid = transform();
  // The bound is inclusive: an unlock number of 2 sets up buttons 0, 1 and 2, labelled "1" to "3".
  for (int i = 0; i < grid->childCount() && i <= unlocked; ++i) {
    engine::GameObject* button = grid->getChild(i)->gameObject();
    engine::Text* label =
        button->transform()->childCount() > 0 ? button->transform()->getChild(0)->gameObject()->getComponent<engine::Text>() : nullptr;
    auto* pressable = button->getComponent<engine::Button>();
    if (!label || !pressable) {
      spdlog::error("track button '{}' has no {}: left as it is", button->name(), label ? "button" : "label");
      continue;
    }
    label->text = std::to_string(i + 1);
    pressable->interactable = true;
  }
}

void gridLayoutScript::update() {
  if (LevelLoader::WhichScene == "Level") OnEnableButton();
}

// Unlike awake, this also locks the buttons beyond the unlock number, and it leaves the labels
// alone. Children without a button are skipped but still count as a track index.
void gridLayoutScript::OnEnableButton() {
  const int unlocked = unlockedUpTo();
  engine::Transform* grid = transform();
  for (int i = 0; i < grid->childCount(); ++i)
    if (auto* pressable = grid->getChild(i)->gameObject()->getComponent<engine::Button>())
      pressable->interactable = i <= unlocked;
}

VELKARO_REGISTER(gridLayoutScript) { r.op("OnEnableButton", &gridLayoutScript::OnEnableButton); }

}  // namespace game
