/*
 * Answers static input queries by forwarding them to the InputSystem of the current engine, which
 * is looked up again on each call, so no pointer to it is kept here. Names and mouse button
 * numbers are first turned into a KeyCode and then take the same path as the KeyCode overloads.
 */
#include "engine/input/input.h"

#include "engine/platform/log.h"

namespace engine {

namespace {
InputSystem* system() {
  Engine* engine = Engine::currentOrNull();
  return engine ? engine->service<InputSystem>() : nullptr;
}

// The log key contains the name, so two different unknown names each get a warning of their own.
std::optional<KeyCode> namedKey(std::string_view name) {
  auto key = keyFromName(name);
  if (!key)
    logOnce("input-key:" + std::string(name), spdlog::level::warn,
            "no key named '" + std::string(name) + "': reads as not pressed");
  return key;
}

// Relies on the three mouse buttons being consecutive in KeyCode. Button 2 gives Mouse0 + 2; a
// number outside 0..2 reads as not pressed, without a warning.
std::optional<KeyCode> mouseKey(int button) {
  if (button < 0 || button > 2) return std::nullopt;
  return KeyCode(int(KeyCode::Mouse0) + button);
}
}  // namespace

bool Input::getKey(KeyCode key) { return system() && system()->getKey(key); }
bool Input::getKeyDown(KeyCode key) { return system() && system()->getKeyDown(key); }
bool Input::getKeyUp(KeyCode key) { return system() && system()->getKeyUp(key); }

bool Input::getKey(std::string_view name) {
  auto key = namedKey(name);
  return key && getKey(*key);
}
bool Input::getKeyDown(std::string_view name) {
  auto key = namedKey(name);
  return key && getKeyDown(*key);
}
bool Input::getKeyUp(std::string_view name) {
  auto key = namedKey(name);
  return key && getKeyUp(*key);
}

bool Input::backPressed() { return getKeyDown(KeyCode::Escape) || getKeyDown(KeyCode::GamepadB); }

bool Input::getMouseButton(int button) {
  auto key = mouseKey(button);
  return key && getKey(*key);
}
bool Input::getMouseButtonDown(int button) {
  auto key = mouseKey(button);
  return key && getKeyDown(*key);
}
bool Input::getMouseButtonUp(int button) {
  auto key = mouseKey(button);
  return key && getKeyUp(*key);
}

Vector2 Input::mousePosition() { return system() ? system()->mousePosition() : Vector2{}; }
int Input::touchCount() { return system() ? int(system()->touches().size()) : 0; }

// With no InputSystem touchCount() is 0, so no index meets the precondition.
Touch Input::getTouch(int index) {
  VELKARO_ASSERT(index >= 0 && index < touchCount(), "Input::getTouch: index out of range; check touchCount() first");
  return system()->touches()[std::size_t(index)];
}

Vector3 Input::acceleration() { return system() ? system()->acceleration() : Vector3{0, 0, -1}; }
float Input::getAxis(std::string_view name) { return system() ? system()->getAxis(name) : 0.0f; }
// The view refers to the system's own string, which the next frame's update clears.
std::string_view Input::inputString() { return system() ? std::string_view(system()->inputString()) : std::string_view{}; }

}  // namespace engine
