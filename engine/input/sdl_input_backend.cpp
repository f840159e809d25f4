// The SDL backend: translates the window's SDL events into InputEvents. The only file of the input
// module that sees SDL. Opens game controllers as they are plugged in, and accelerometers (a
// device's own, or a controller's) for tilt.
#include <SDL.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "engine/input/input_backend_internal.h"
#include "engine/input/input_system.h"
#include <spdlog/spdlog.h>

#include "engine/platform/log.h"

namespace engine {

namespace {

// Maps SDL's layout-dependent keycode, not the physical scancode. The three range tests rely on
// SDL numbering each run consecutively and on KeyCode listing the same run in the same order:
// SDLK_c - SDLK_a is 2, giving KeyCode::C. Reordering those enumerators would break the mapping
// without a compile error. Keys without a counterpart, such as the keypad digits, give nullopt.
std::optional<KeyCode> keyFromSdl(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return KeyCode(int(KeyCode::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back button
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    default: return std::nullopt;
  }
}

std::optional<KeyCode> keyFromControllerButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::GamepadA;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::GamepadB;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::GamepadX;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::GamepadY;
    case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::GamepadBack;
    case SDL_CONTROLLER_BUTTON_GUIDE: return KeyCode::GamepadGuide;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::GamepadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return KeyCode::GamepadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return KeyCode::GamepadRightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::GamepadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::GamepadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::GamepadDpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::GamepadDpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::GamepadDpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::GamepadDpadRight;
    default: return std::nullopt;
  }
}

// Signs are left as SDL gives them. An axis with no counterpart gives nullopt, and its event is
// then dropped.
std::optional<GamepadAxis> axisFromController(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::RightTrigger;
    default: return std::nullopt;
  }
}

// SDL reports gravity pointing away from the earth (+z lying flat); we report it the other way.
Vector3 tiltFromSensor(const float* data) {
  // Dividing by standard gravity turns m/s² into g: a reading of (0, 0, 9.80665) becomes (0, 0,
  // -1).
  return {-data[0] / SDL_STANDARD_GRAVITY, -data[1] / SDL_STANDARD_GRAVITY, -data[2] / SDL_STANDARD_GRAVITY};
}

// One constant serves both the init and the quit call, because SDL counts references per subsystem
// and the two must match.
constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;

// Keeps only what is needed to name and close devices: open controllers, open accelerometers and
// the ids of fingers that are down. Input itself is not stored here; each translated event goes
// straight to the InputSystem passed in.
class SdlInputBackend final : public InputBackend {
public:
  SdlInputBackend() {
    // Failure is not fatal. Keyboard, mouse and touch events are still translated, since
    // handleSdlEvent does not depend on these subsystems; initialised_ stays false so the
    // destructor does not quit what was never started.
    if (SDL_InitSubSystem(kSubsystems) != 0) {
      spdlog::warn("input: game controllers and sensors unavailable: {}", SDL_GetError());
      return;
    }
    initialised_ = true;
    // Only sensors are opened here. Controllers already plugged in need no such loop, as SDL
    // announces them with SDL_CONTROLLERDEVICEADDED too.
    for (int i = 0; i < SDL_NumSensors(); ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL)
        if (SDL_Sensor* s = SDL_SensorOpen(i)) sensors_.push_back(s);
  }
  // Devices are closed first, while the subsystems that own them are still running.
  ~SdlInputBackend() override {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    for (SDL_Sensor* s : sensors_) SDL_SensorClose(s);
    if (initialised_) SDL_QuitSubSystem(kSubsystems);
  }

  // SDL sends SDL_TEXTINPUT only while text input is started; key events arrive either way.
  void setTextInputActive(bool active) override {
    if (active)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }

  void handleSdlEvent(const SDL_Event& e, InputSystem& input) override {
    // Read afresh for each event, since the height is needed to flip y and the width and height to
    // scale fingers. With a height of 720, an SDL y of 700 becomes 20.
    const Vector2 screen = input.screenSize();
    auto flipped = [&](int x, int y) { return Vector2{float(x), screen.y - float(y)}; };
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeats are passed on with their flag set rather than dropped, leaving the choice
        // to the receiver. Keys without a KeyCode push nothing.
        if (auto key = keyFromSdl(e.key.keysym.sym)) {
          InputEvent out(e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp);
          out.key = *key;
          out.repeat = e.key.repeat != 0;
          input.push(out);
        }
        break;
      case SDL_TEXTINPUT: {
        InputEvent out(InputEvent::Type::TextInput);
        out.text = e.text.text;
        input.push(std::move(out));
        break;
      }
      case SDL_MOUSEMOTION:
        // Without this test a finger would be reported twice, as pointer 0 and under its own id.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a finger
        pushPointer(input, InputEvent::Type::PointerMove, 0, flipped(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // The left button travels as pointer 0, while right and middle travel as key codes without
        // a position. Other buttons are ignored.
        if (e.button.button == SDL_BUTTON_LEFT) {
          pushPointer(input, down ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp, 0,
                      flipped(e.button.x, e.button.y));
        } else if (e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE) {
          InputEvent out(down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp);
          out.key = e.button.button == SDL_BUTTON_RIGHT ? KeyCode::Mouse1 : KeyCode::Mouse2;
          input.push(out);
        }
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's copy of the mouse
        // Finger coordinates are fractions of the window from its top left, so they are scaled as
        // well as flipped: (0.5, 0.25) on 1280 x 720 becomes (640, 540).
        const Vector2 p{e.tfinger.x * screen.x, (1.0f - e.tfinger.y) * screen.y};
        if (e.type == SDL_FINGERDOWN) {
          pushPointer(input, InputEvent::Type::PointerDown, fingerIdFor(e.tfinger.fingerId, true), p);
        } else if (int id = fingerIdFor(e.tfinger.fingerId, false); id > 0) {
          pushPointer(input, e.type == SDL_FINGERUP ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove, id, p);
          // Freed only after the lift has been pushed with its id; from then on the next finger
          // down may get the same number.
          if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
        }
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // A finger still held across the focus loss is now unknown, so its later moves and its
          // lift are ignored until it touches down again. This matches the ReleaseAll that ends
          // its touch.
          fingers_.clear();
          input.push(InputEvent(InputEvent::Type::ReleaseAll));
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          input.setScreenSize(e.window.data1, e.window.data2);
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // Here cdevice.which is a device index, which can shift as devices come and go. The
        // instance id is stable while the device is connected and is what the later button, axis
        // and removal events carry, so pads_ is keyed by that.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          if (pads_.count(id)) {
            // Closing drops the extra reference, and leaving here avoids a second GamepadAdded for
            // the same controller.
            SDL_GameControllerClose(pad);  // opened twice: SDL counts it
            break;
          }
          pads_[id] = pad;
          // Controller sensors are off until enabled; without this no SDL_CONTROLLERSENSORUPDATE
          // would arrive.
          if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL))
            SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
          spdlog::info("input: game controller '{}' connected", SDL_GameControllerName(pad));
          InputEvent out(InputEvent::Type::GamepadAdded);
          out.id = id;
          input.push(out);
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        // In this event which is the instance id. Controllers that were never recorded are
        // skipped, so a GamepadRemoved always follows a GamepadAdded for that id.
        if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
          SDL_GameControllerClose(it->second);
          pads_.erase(it);
          InputEvent out(InputEvent::Type::GamepadRemoved);
          out.id = e.cdevice.which;
          input.push(out);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (auto key = keyFromControllerButton(e.cbutton.button)) {
          InputEvent out(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp);
          out.key = *key;
          out.id = e.cbutton.which;
          input.push(out);
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (auto axis = axisFromController(e.caxis.axis)) {
          InputEvent out(InputEvent::Type::GamepadAxisMoved);
          out.id = e.caxis.which;
          out.axis = *axis;
          // SDL's range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it
          // back. Triggers run from 0 to 32767 and so give 0..1.
          out.value = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
          input.push(out);
        }
        break;
      case SDL_CONTROLLERSENSORUPDATE:
        if (e.csensor.sensor == SDL_SENSOR_ACCEL) pushTilt(input, tiltFromSensor(e.csensor.data));
        break;
      case SDL_SENSORUPDATE:
        // The event names the sensor by instance id, so it is matched against the opened
        // accelerometers; readings from other sensors are ignored.
        for (SDL_Sensor* s : sensors_)
          if (SDL_SensorGetInstanceID(s) == e.sensor.which) pushTilt(input, tiltFromSensor(e.sensor.data));
        break;
      default: break;
    }
  }

private:
  static void pushPointer(InputSystem& input, InputEvent::Type type, int id, Vector2 p) {
    InputEvent out(type);
    out.id = id;
    out.position = p;
    input.push(out);
  }
  // No device id is set, so the receiver cannot tell a controller's tilt from the device's own.
  static void pushTilt(InputSystem& input, Vector3 tilt) {
    InputEvent out(InputEvent::Type::SensorTilt);
    out.tilt = tilt;
    input.push(out);
  }
  // Fingers get the lowest free id from 1 (0 is the mouse); 0 for an unknown finger.
  int fingerIdFor(SDL_FingerID finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!create) return 0;
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
    fingers_[finger] = id;
    return id;
  }

  bool initialised_ = false;
  // Keyed by joystick instance id. Each entry holds one open reference, closed on removal or in
  // the destructor.
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::vector<SDL_Sensor*> sensors_;
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace

// The class is local to this file, so other code creates the backend through this function; SDL's
// controller and sensor subsystems start during the call.
std::unique_ptr<InputBackend> makeSdlInputBackend() { return std::make_unique<SdlInputBackend>(); }

}  // namespace engine
