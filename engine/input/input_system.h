// InputSystem: the engine's input service. A backend reports events (keys, pointer, touches,
// typed text, tilt, gamepads); at the start of each frame pollInput() turns the events gathered
// since the last frame into this frame's states, which game code reads through Input (input.h).
//
// Backends, chosen when the service is made: Sdl (the window hands it every SDL event it polls,
// handleSdlEvent) and Scripted (no SDL at all: tests and automation push events with the
// methods below). The scripted methods work with either backend, so scripts also drive a window.
//
// Conventions:
// - Positions are screen pixels with the ORIGIN AT THE BOTTOM LEFT, y up (1280 x 720 by default;
//   the runner reports the window's size with setScreenSize). Scripted positions are given that way.
// - Pointer 0 is the mouse (left button), reported as a touch while the button is held; touch
//   screen fingers count from 1. A finger that goes down and up within one frame reads Began in
//   that frame and Ended in the next; likewise a key tapped within a frame is down (and held) in
//   that frame and up in the next.
// - Tilt: acceleration() is the device's acceleration in g, about (0, 0, -1) lying flat; +x when
//   tipped to the right. It comes from the scripted setTilt, else a real sensor where SDL has one,
//   else the keys Q / E and the gamepad's left stick (full tilt: x = +-0.7, about 45 degrees).
// - Named axes, -1..1: "Horizontal" (Left/Right arrows, A/D, gamepad left stick x) and "Vertical"
//   (Up/Down arrows, W/S, gamepad left stick y, right minus left trigger). Keys ramp at 3 units/s
//   towards their target and snap to 0 when reversed; the gamepad's value is used when larger.
// - The sticks read 0 within their dead zone (0.2 by default, settable 0..0.9) and scale from its
//   edge to full deflection.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/key_code.h"
#include "engine/math/vector.h"
#include "engine/platform/window.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels, origin bottom left
  Vector2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// One step of a pointer in the order it happened, for the widgets' event routing.
enum class PointerAction { Down, Move, Up, Cancel };
struct PointerEvent {
  int pointerId = 0;
  PointerAction action = PointerAction::Move;
  Vector2 position;
  bool pressed = false;  // held after this step (a mouse moves without being pressed)
};

// Text typed this frame, in order: inserted UTF-8 text, a backspace, or Return (end of entry).
enum class TextEditKind { Insert, Backspace, Submit };
struct TextEdit {
  TextEditKind kind = TextEditKind::Insert;
  std::string text;
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kGamepadAxisCount = 6;

// What backends report. Gamepad buttons arrive as KeyDown/KeyUp of the Gamepad key codes.
struct InputEvent {
  enum class Type {
    KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, TextInput,
    SensorTilt, GamepadAdded, GamepadRemoved, GamepadAxisMoved, ReleaseAll, ScreenResized,
  };
  explicit InputEvent(Type t = Type::ReleaseAll) : type(t) {}
  Type type;
  KeyCode key = KeyCode::A;
  bool repeat = false;         // a held key's auto-repeat
  int id = 0;                  // pointer or gamepad id
  Vector2 position;            // pointer position; new screen size
  Vector3 tilt;                // SensorTilt
  GamepadAxis axis = GamepadAxis::LeftX;
  float value = 0;             // axis value, -1..1 (triggers 0..1)
  std::string text;            // TextInput
};

enum class InputBackendKind { Scripted, Sdl };

inline constexpr float kDefaultStickDeadZone = 0.2f;

class InputBackend;

class InputSystem final : public EngineSystem, public WindowEventSink {
public:
  explicit InputSystem(InputBackendKind backend = InputBackendKind::Scripted);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  InputBackendKind backendKind() const;

  // From the window and the runner.
  void handleSdlEvent(const SDL_Event& event) override;  // ignored by the scripted backend
  void setScreenSize(int width, int height);
  Vector2 screenSize() const;
  // Widgets ask for text entry while a field is focused (SDL shows its text input then).
  void setTextInputActive(bool active);
  void push(InputEvent event);

  // Scripted input. Unknown key names return false and change nothing.
  bool keyDown(std::string_view name);
  bool keyUp(std::string_view name);
  void keyDown(KeyCode key);
  void keyUp(KeyCode key);
  void pointerDown(float x, float y);  // the mouse's left button
  void pointerMove(float x, float y);
  void pointerUp(float x, float y);
  void touchDown(int fingerId, Vector2 position);  // fingers: 1 and up
  void touchMove(int fingerId, Vector2 position);
  void touchUp(int fingerId, Vector2 position);
  void typeText(std::string utf8);
  void setTilt(Vector3 acceleration);  // held until changed or cleared
  void clearTilt();
  void connectGamepad(int id);
  void disconnectGamepad(int id);
  void setGamepadAxis(int id, GamepadAxis axis, float value);
  // Lifts every key and ends every touch (Canceled), as when the window loses focus.
  void releaseAll();

  // This frame's states.
  bool getKey(KeyCode key) const;
  bool getKeyDown(KeyCode key) const;
  bool getKeyUp(KeyCode key) const;
  const std::vector<Touch>& touches() const;
  Vector2 mousePosition() const;
  Vector3 acceleration() const;
  // "Horizontal" or "Vertical"; another name logs once and reads 0.
  float getAxis(std::string_view name) const;
  float gamepadAxis(GamepadAxis axis) const;  // the first connected gamepad's, 0 without one
  float stickDeadZone() const;
  void setStickDeadZone(float deadZone);  // clamped to 0..0.9
  int gamepadCount() const;
  const std::string& inputString() const;  // text typed this frame
  const std::vector<PointerEvent>& pointerEvents() const;
  const std::vector<TextEdit>& textEdits() const;

  // Turns the events gathered so far into this frame's states; once per frame (later calls in the
  // same frame do nothing), so a service that needs fresh input first may call it too.
  void update();

  void pollInput() override { update(); }
  void applicationPause(bool paused) override;

private:
  struct State;
  std::unique_ptr<State> state_;
  std::unique_ptr<InputBackend> backend_;
};

}  // namespace engine
