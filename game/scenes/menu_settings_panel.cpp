// The settings panel: the two volumes, the steering control mode and the sound switch, the
// display (fullscreen, window size, quality, frame rate), the gamepad's dead zone, the driving
// keys and the code field; and the key-binding panel it opens.
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "game/menus/buttons_script.h"
#include "game/menus/key_bindings.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/menus/menu_navigator.h"
#include "game/menus/player_settings.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/menu_scene_internal.h"

namespace game {

using namespace engine;

namespace {

constexpr float kLabelWidth = 220, kRowStep = 70;

// A row: its caption on the left, its controls to the right of it.
GameObject* row(GameObject* panel, const std::string& caption, int index) {
  // Rows hang from the panel's top left, one every 70 units: index 0 sits at -110 and index 5 at
  // -460. Two rows given the same index would overlap.
  GameObject* r = kit::node(caption, panel, {0, 1}, {920, 56}, {40, -110 - kRowStep * float(index)});
  kit::text("Caption", r, caption, {0, 0.5f}, {kLabelWidth, 56}, {}, 24, TextAnchor::MiddleLeft, true);
  return r;
}

kit::ButtonWidget choice(GameObject* r, const std::string& name, const std::string& label, int slot, float width = 200) {
  // Slots count from 0 and step by the width plus a gap of 14, so choices 220 wide start at 220,
  // 454 and 688. Choices sharing a row need the same width to line up.
  return kit::button(name, r, label, {0, 0.5f}, {width, 56}, {kLabelWidth + (width + 14) * float(slot), 0}, kit::Look::Quiet, 22);
}

// A selection marker: the accent bar under a choice, its first child.
void marker(GameObject* button) {
  // The width comes from the button's own rect, so the button must already have its size: a choice
  // 220 wide gets a bar of 196.
  GameObject* bar = kit::node("Marker", button, {0.5f, 0}, {button->getComponent<RectTransform>()->sizeDelta.x - 24, 6}, {0, 4});
  kit::card(bar, kit::kAccent, 3)->raycastTarget = false;
  // The button already has its label, so without this move the marker would come after it and no
  // longer be the first child.
  bar->transform()->setSiblingIndex(0);
  bar->setActive(false);
}

// Builds the key-binding dialog and wires both ways between it and the settings panel: the opener
// swaps settings for the dialog, and Done swaps them back.
void buildKeysPanel(MenuScene& s, GameObject* settings, kit::ButtonWidget opener) {
  GameObject* dim = kit::dialog("Keys", s.canvas, {860, 680});
  GameObject* panel = dim->transform()->getChild(0)->gameObject();
  kit::heading(panel, "Driving keys", 34);
  auto* rebinder = panel->addComponent<KeyRebinder>();
  int i = 0;
  for (const DriveAction& a : driveActions()) {
    GameObject* r = kit::node(std::string(a.name), panel, {0, 1}, {780, 52}, {40, -84 - 56.0f * float(i++)});
    kit::text("Caption", r, std::string(a.label), {0, 0.5f}, {280, 52}, {}, 22, TextAnchor::MiddleLeft);
    for (int slot = 0; slot < 2; ++slot) {
      // The slot is sent counting from 0 while the object's name counts from 1: "Key 2" sends the
      // action's name, a space and 1.
      auto b = kit::button("Key " + std::to_string(slot + 1), r, "", {0, 0.5f}, {230, 50}, {290 + 244.0f * float(slot), 0},
                           kit::Look::Quiet, 22)
                   .onClick(rebinder, "KeyRebinder.Rebind", std::string(a.name) + " " + std::to_string(slot));
      // Labels are appended action by action, two slots each, so action a with slot s sits at
      // index 2a + s. Changing the loop order would break that mapping.
      rebinder->labels.push_back(b.label);
    }
  }
  kit::button("Defaults", panel, "Defaults", {0, 0}, {200, 56}, {40, 24}, kit::Look::Quiet)
      .onClick(rebinder, "KeyRebinder.ResetAll");
  auto done = kit::button("Done", panel, "Done", {1, 0}, {200, 56}, {-40, 24}).shows(dim, false).shows(settings, true);
  opener.shows(dim, true).shows(settings, false);
  // Registered as a dialog, so it goes ahead of the settings panel for the keyboard although it is
  // added later.
  s.navigable(dim, done.button, true);
}

}  // namespace

// Builds the rows and hands their widgets to the controllers: volume sliders to the menu, sound
// and steering faces to the buttons script, value labels to PlayerSettings. The canvas, menu,
// buttons and main panel must be set beforehand, since they are used without a check.
void buildSettingsPanel(MenuScene& s) {
  GameObject* panel = kit::panel("Settings", s.canvas, {0.5f, 0.5f}, {1000, 680}, {}, false);
  kit::heading(panel, "Settings");
  auto* settings = panel->addComponent<PlayerSettings>();

  GameObject* music = row(panel, "Music", 0);
  s.menu->musicSlider = kit::slider("Slider", music, {0, 0.5f}, 380, {kLabelWidth, 0});
  GameObject* sound = row(panel, "Sound", 1);
  s.menu->soundSlider = kit::slider("Slider", sound, {0, 0.5f}, 380, {kLabelWidth, 0});
  // The two sound buttons: [0] lights while the sound is on, [1] while it is off.
  auto on = kit::button("On", sound, "On", {0, 0.5f}, {130, 56}, {kLabelWidth + 420, 0}, kit::Look::Quiet, 22)
                .onClick(s.buttons, "ButtonsScript.SoundOff");
  auto off = kit::button("Off", sound, "Off", {0, 0.5f}, {130, 56}, {kLabelWidth + 564, 0}, kit::Look::Quiet, 22)
                 .onClick(s.buttons, "ButtonsScript.SoundOn");
  // The switch tints the two faces white and black: an accent label reads on both.
  for (auto* label : {on.label, off.label}) label->color = kit::kAccent, label->bold = true;
  s.buttons->sound = {on.face, off.face};

  GameObject* steering = row(panel, "Steering", 2);
  const char* modes[] = {"Buttons", "Tilt", "Wheel"};
  const char* ops[] = {"ButtonsScript.UI", "ButtonsScript.Tilting", "ButtonsScript.Steering"};
  for (int m = 0; m < 3; ++m) {
    // modes and ops are read in step, and the faces go into Controller in the same order.
    // Reordering one list alone would pair a caption with another mode's operation.
    auto b = choice(steering, modes[m], modes[m], m, 220).onClick(s.buttons, ops[m]);
    marker(b.object);
    s.buttons->Controller.push_back(b.face);
  }

  GameObject* display = row(panel, "Display", 3);
  settings->fullscreenLabel = choice(display, "Fullscreen", "", 0, 220).onClick(settings, "PlayerSettings.ToggleFullscreen").label;
  settings->resolutionLabel = choice(display, "Window", "", 1, 220).onClick(settings, "PlayerSettings.NextResolution").label;
  settings->qualityLabel = choice(display, "Quality", "", 2, 220).onClick(settings, "PlayerSettings.ToggleQuality").label;

  GameObject* gamepad = row(panel, "Gamepad", 4);
  auto* deadZone = kit::slider("Dead Zone", gamepad, {0, 0.5f}, 380, {kLabelWidth, 0});
  // The top of the range is set to 0.5 before the stored value goes in, and the listener is added
  // last, so assigning the value here cannot call SetDeadZone.
  deadZone->maxValue = 0.5f;
  deadZone->value = PlayerSettings::storedDeadZone();
  deadZone->onValueChanged.add(settings, "PlayerSettings.SetDeadZone");
  settings->deadZoneLabel = kit::text("Value", gamepad, "", {0, 0.5f}, {280, 56}, {kLabelWidth + 420, 0}, 22, TextAnchor::MiddleLeft);

  GameObject* more = row(panel, "More", 5);
  auto keys = choice(more, "Keys", "Driving keys", 0, 220);
  settings->frameRateLabel = choice(more, "Frame Rate", "", 1, 220).onClick(settings, "PlayerSettings.ToggleFrameRate").label;
  // 468 is two steps of 220 + 14, so the code field lands where slot 2 of choice() would be.
  GameObject* code = kit::node("Code", more, {0, 0.5f}, {220, 56}, {kLabelWidth + 468, 0});
  kit::card(code, kit::kCard);
  auto* field = code->addComponent<InputField>();
  field->characterLimit = 16;
  field->textComponent = kit::text("Text", code, "", {0.5f, 0.5f}, {200, 56}, {}, 24, TextAnchor::MiddleLeft);
  auto* hint = kit::text("Placeholder", code, "Code", {0.5f, 0.5f}, {200, 56}, {}, 24, TextAnchor::MiddleLeft);
  hint->color = kit::kMuted;
  field->placeholder = hint;
  // The bound argument is the field object itself rather than the text typed into it.
  field->onEndEdit.add(s.buttons, "ButtonsScript.CheckUnlockCode", Value(static_cast<Object*>(field)));
  kit::button("Defaults", panel, "Defaults", {0, 0}, {200, 60}, {40, 24}, kit::Look::Quiet)
      .onClick(settings, "PlayerSettings.ResetToDefaults");

  auto close = kit::button("Close", panel, "Close", {0.5f, 0}, {240, 60}, {0, 24})
                   .onClick(s.menu, "Mainmenuscruptad.offSetting")
                   .shows(panel, false)
                   .shows(s.mainPanel, true);
  // This path has to match the names of the main panel's objects exactly.
  Button* opener = s.mainPanel->transform()->find("Column/Settings")->gameObject()->getComponent<Button>();
  opener->onClick.add(s.menu, "Mainmenuscruptad.openSettingPanelftn");
  opener->onClick.add(panel, "GameObject.SetActive", true);
  opener->onClick.add(s.mainPanel, "GameObject.SetActive", false);
  // Bound to the opener as well, so the steering preference is checked at each opening and not
  // just when the scene is built.
  opener->onClick.add(s.buttons, "ButtonsScript.checkControlPref");
  s.navigable(panel, close.button);
  buildKeysPanel(s, panel, keys);
}

}  // namespace game
