/*
 * Maps driving actions to keys and lets the player change them. A fixed table gives each action
 * its default keys and gamepad buttons; KeyBindings lays the stored choice over the defaults on
 * every query, so a rebind takes effect at once. KeyRebinder runs the dialogue: Rebind starts
 * waiting and pauses the menu navigator, a later update takes the first key pressed, and the
 * navigator is released again on a key, on Escape or when the component is disabled.
 */
#include "game/menus/key_bindings.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "game/menus/menu_navigator.h"

namespace game {

namespace {

using engine::KeyCode;

// Built on first use and not changed afterwards, so the pointers and spans handed out stay valid.
// An action with one default key repeats it in both slots. The table's order also fixes the order
// of the rebinder's labels.
const std::vector<DriveAction>& table() {
  static const std::vector<DriveAction> actions = {
      {"gas", "Gas", {KeyCode::UpArrow, KeyCode::W}, {KeyCode::GamepadRightShoulder}},
      {"brake", "Brake", {KeyCode::DownArrow, KeyCode::S}, {KeyCode::GamepadLeftShoulder}},
      {"left", "Steer left", {KeyCode::LeftArrow, KeyCode::A}, {KeyCode::GamepadDpadLeft}},
      {"right", "Steer right", {KeyCode::RightArrow, KeyCode::D}, {KeyCode::GamepadDpadRight}},
      {"handbrake", "Handbrake", {KeyCode::Space, KeyCode::Space}, {KeyCode::GamepadA}},
      {"nitro", "Nitro", {KeyCode::LeftShift, KeyCode::RightShift}, {KeyCode::GamepadX}},
      {"rescue", "Back on the road", {KeyCode::R, KeyCode::R}, {KeyCode::GamepadY}},
      {"camera", "Camera", {KeyCode::C, KeyCode::C}, {KeyCode::GamepadBack}},
      {"pause", "Pause", {KeyCode::P, KeyCode::P}, {KeyCode::GamepadStart}},
  };
  return actions;
}

std::string storeKey(std::string_view action) { return "keys." + std::string(action); }

// A trigger pulled past this counts as the pedal's button held.
constexpr float kTriggerPress = 0.3f;

// Only gas and brake have a trigger; other actions, or a missing input system, read as 0 and so as
// not pulled.
float trigger(std::string_view action) {
  auto* input = engine::Engine::current().service<engine::InputSystem>();
  if (!input) return 0;
  if (action == "gas") return input->gamepadAxis(engine::GamepadAxis::RightTrigger);
  if (action == "brake") return input->gamepadAxis(engine::GamepadAxis::LeftTrigger);
  return 0;
}

}  // namespace

std::span<const DriveAction> driveActions() { return table(); }

const DriveAction* driveAction(std::string_view name) {
  for (const DriveAction& a : table())
    if (a.name == name) return &a;
  return nullptr;
}

// An unknown action gives two value-initialised key codes. A stored text without a comma leaves
// both defaults.
std::array<KeyCode, 2> KeyBindings::keys(std::string_view action) {
  const DriveAction* a = driveAction(action);
  if (!a) return {};
  std::array<KeyCode, 2> keys = a->defaults;
  const std::string stored = engine::Prefs::getString(storeKey(action));
  const std::size_t comma = stored.find(',');
  if (comma == std::string::npos) return keys;
  const auto first = engine::keyFromName(std::string_view(stored).substr(0, comma));
  const auto second = engine::keyFromName(std::string_view(stored).substr(comma + 1));
  // Each slot falls back alone: an unreadable name keeps that slot's default while the other
  // stored key still applies.
  if (first) keys[0] = *first;
  if (second) keys[1] = *second;
  return keys;
}

void KeyBindings::rebind(std::string_view action, int slot, KeyCode key) {
  if (!driveAction(action) || slot < 0 || slot > 1) return;
  // Both slots are stored together, so the other slot's present key is read first and written back
  // with the new one.
  std::array<KeyCode, 2> now = keys(action);
  now[std::size_t(slot)] = key;
  engine::Prefs::setString(storeKey(action),
                           std::string(engine::keyName(now[0])) + "," + std::string(engine::keyName(now[1])));
}

void KeyBindings::resetAll() {
  // Deleting the stored texts is enough, since keys() then returns the defaults.
  for (const DriveAction& a : table()) engine::Prefs::deleteKey(storeKey(a.name));
}

bool KeyBindings::held(std::string_view action) {
  const DriveAction* a = driveAction(action);
  if (!a) return false;
  for (KeyCode k : keys(action))
    if (engine::Input::getKey(k)) return true;
  for (KeyCode k : a->gamepad)
    if (engine::Input::getKey(k)) return true;
  // The analogue trigger is asked last and must be above the threshold; exactly 0.3 is not enough.
  return trigger(action) > kTriggerPress;
}

// True only in the frame a key or button goes down. The triggers don't count here, as only their
// current position is read.
bool KeyBindings::pressed(std::string_view action) {
  const DriveAction* a = driveAction(action);
  if (!a) return false;
  for (KeyCode k : keys(action))
    if (engine::Input::getKeyDown(k)) return true;
  for (KeyCode k : a->gamepad)
    if (engine::Input::getKeyDown(k)) return true;
  return false;
}

std::optional<KeyCode> keyPressedThisFrame() {
  // When several keys go down in one frame, the lowest key code wins. Mouse buttons are passed
  // over so that a click on the menu isn't taken as a binding.
  for (int i = 0; i < engine::kKeyCodeCount; ++i) {
    const auto key = KeyCode(i);
    if (key == KeyCode::Mouse0 || key == KeyCode::Mouse1 || key == KeyCode::Mouse2) continue;
    if (engine::Input::getKeyDown(key)) return key;
  }
  return std::nullopt;
}

}  // namespace game

namespace game {

namespace {
// Splits at the first space: "gas 1" gives "gas" and slot 1. Any other text after the space means
// slot 0; a missing space or an unknown action gives false.
bool parseSlot(const std::string& actionAndSlot, std::string& action, int& slot) {
  const std::size_t space = actionAndSlot.find(' ');
  if (space == std::string::npos) return false;
  action = actionAndSlot.substr(0, space);
  slot = actionAndSlot.substr(space + 1) == "1" ? 1 : 0;
  return driveAction(action) != nullptr;
}
}  // namespace

void KeyRebinder::Rebind(std::string actionAndSlot) {
  std::string action;
  int slot = 0;
  // A malformed request must leave before the navigator is paused, or nothing would be waiting to
  // release it.
  if (!parseSlot(actionAndSlot, action, slot)) return;
  waitingFor = actionAndSlot;
  // Remembered so that the key press which chose this button isn't taken as the new key in the
  // same frame.
  askedAtFrame_ = engine::Time::frameCount();
  MenuNavigator::paused = true;
  refreshLabels();
}

void KeyRebinder::ResetAll() {
  KeyBindings::resetAll();
  refreshLabels();
}

void KeyRebinder::update() {
  if (waitingFor.empty() || engine::Time::frameCount() == askedAtFrame_) return;
  const auto key = keyPressedThisFrame();
  if (!key) return;
  std::string action;
  int slot = 0;
  // Escape ends the wait and keeps the old key, so it can't be bound here.
  if (*key != KeyCode::Escape && parseSlot(waitingFor, action, slot)) KeyBindings::rebind(action, slot, *key);
  // Cleared before the labels are refreshed, or the slot would still read "Press a key".
  waitingFor.clear();
  MenuNavigator::paused = false;
  refreshLabels();
}

// Without this, closing the page during a wait would leave the navigator paused. The flag is
// touched only if this component was waiting.
void KeyRebinder::onDisable() {
  if (!waitingFor.empty()) MenuNavigator::paused = false;
  waitingFor.clear();
}

// Labels run two per action in table order: "left" is the third action, so its slots use labels 4
// and 5. Missing labels are skipped while the index still moves on, which keeps the later ones in
// place.
void KeyRebinder::refreshLabels() {
  std::size_t i = 0;
  for (const DriveAction& a : driveActions()) {
    const auto keys = KeyBindings::keys(a.name);
    for (int slot = 0; slot < 2; ++slot, ++i) {
      if (i >= labels.size() || !labels[i]) continue;
      // This rebuilds the text given to Rebind, so the prompt appears only when that text ended in
      // exactly "0" or "1".
      const bool waiting = waitingFor == std::string(a.name) + " " + std::to_string(slot);
      labels[i]->text = waiting ? "Press a key" : std::string(engine::keyName(keys[std::size_t(slot)]));
    }
  }
}

VELKARO_REGISTER(KeyRebinder) {
  r.field("labels", &KeyRebinder::labels);
  r.field("waitingFor", &KeyRebinder::waitingFor);
  r.op("Rebind", &KeyRebinder::Rebind);
  r.op("ResetAll", &KeyRebinder::ResetAll);
  r.op("refreshLabels", &KeyRebinder::refreshLabels);
}

}  // namespace game
