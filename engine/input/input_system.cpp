/*
 * Turns queued input events into a snapshot of keys, contacts, typed text and axes that changes
 * once per frame. Calls such as keyDown() or touchMove() only append to the queue. update() first
 * clears the one-frame flags, then applies the queued events in order of arrival, and last builds
 * the touch list and ramps the key axes. A press and release that arrive together are spread over
 * two frames by pending flags, so a quick tap is not lost. Scripted tilt, screen size and dead
 * zone have setters that bypass the queue and act at once.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/input/input_backend_internal.h"
#include "engine/platform/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// From rest to full deflection takes a third of a second; a 0.02 s frame moves an axis by 0.06.
constexpr float kAxisRate = 3.0f;        // units per second, up and back
constexpr float kFullKeyTilt = 0.7f;     // sin of about 45 degrees

// Rescales what lies beyond the dead zone so that the result starts from 0 at its edge instead of
// jumping. With a zone of 0.2, -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, returned as -0.5.
// setStickDeadZone() caps the zone at 0.9, which keeps the divisor at 0.1 or more.
float deadZoned(float v, float deadZone) {
  const float a = std::fabs(v);
  if (a <= deadZone) return 0.0f;
  return std::copysign(std::min(1.0f, (a - deadZone) / (1.0f - deadZone)), v);
}

// Keys ramp towards their target and drop to 0 first when the direction reverses.
void ramp(float& value, float target, float dt) {
  // A released key gives target 0, which is no reversal, so the value slides back at the normal
  // rate. Going from 1 to target -1 restarts at 0 and already reaches -0.06 in the same 0.02 s
  // step.
  if (target != 0 && value != 0 && (target > 0) != (value > 0)) value = 0;
  value = Mathf::moveTowards(value, target, kAxisRate * dt);
}

// Depends on the order of KeyCode: each code from GamepadA onwards counts as a gamepad button, so
// a key of another kind must be added before it.
bool isGamepadKey(KeyCode k) { return int(k) >= int(KeyCode::GamepadA); }
}  // namespace

struct InputSystem::State {
  // held is the lasting state, while down and up are cleared by the next beginFrame(). upPending
  // marks a key released in the frame it went down; it still reads held until beginFrame() turns
  // the mark into up.
  struct KeyState {
    bool held = false, down = false, up = false, upPending = false;
  };
  // A finger, or the mouse as id 0, from its press until the frame after its end is reported.
  // endPending does for contacts what upPending does for keys, and live() is already false while
  // it is set.
  struct Contact {
    int id = 0;
    Vector2 position, frameStart;
    bool began = false, moved = false, ended = false, canceled = false, endPending = false;
    bool live() const { return !ended && !canceled && !endPending; }
  };
  struct Gamepad {
    int id = 0;
    std::array<float, kGamepadAxisCount> axes{};
  };

  InputBackendKind kind = InputBackendKind::Scripted;
  std::array<KeyState, kKeyCodeCount> keys;
  std::vector<InputEvent> queue;
  std::vector<Contact> contacts;
  std::vector<Touch> touches;
  std::vector<PointerEvent> pointerEvents;
  std::vector<TextEdit> textEdits;
  std::string inputString;
  Vector2 mouse;
  Vector2 screen{1280, 720};
  std::optional<Vector3> scriptedTilt, sensorTilt;
  float keyTilt = 0, horizontalKeys = 0, verticalKeys = 0;
  float stickDeadZone = kDefaultStickDeadZone;
  std::vector<Gamepad> pads;
  std::int64_t updatedFrame = -1;

  KeyState& key(KeyCode k) { return keys[std::size_t(k)]; }
  bool held(KeyCode k) const { return keys[std::size_t(k)].held; }
  Contact* contact(int id) {
    for (auto& c : contacts)
      if (c.id == id) return &c;
    return nullptr;
  }
  // Only the first pad in the list is read. The others keep their stored values, and the next one
  // takes over when the first is removed.
  float padAxis(GamepadAxis a) const { return pads.empty() ? 0.0f : pads.front().axes[std::size_t(a)]; }

  // A repeat on a held key does not set down again. Backspace is recorded for repeats too, so
  // holding it yields one edit per event, while Return and keypad Enter submit only on events not
  // marked as repeats.
  void press(KeyCode k, bool repeat) {
    KeyState& s = key(k);
    if (!s.held) {
      s.held = true;
      s.down = true;
    } else if (s.upPending) {
      s.upPending = false;  // tapped and pressed again within the frame: still held
    }
    if (k == KeyCode::Backspace) textEdits.push_back({TextEditKind::Backspace, {}});
    if (!repeat && (k == KeyCode::Return || k == KeyCode::KeypadEnter))
      textEdits.push_back({TextEditKind::Submit, {}});
  }
  // Ignores keys that are not held or already wait for their up, so it may be called for any key.
  // A key held from an earlier frame that is released and pressed again within one frame reads
  // both up and down.
  void release(KeyCode k) {
    KeyState& s = key(k);
    if (!s.held || s.upPending) return;
    if (s.down) {
      s.upPending = true;  // went down this frame: it reads up next frame
    } else {
      s.held = false;
      s.up = true;
    }
  }

  // Updates the contact with the event's id and records the event in pointerEvents. Id 0 also
  // drives Mouse0 and the mouse position. Events dropped by an early return change none of these.
  void pointer(const InputEvent& e) {
    Contact* c = contact(e.id);
    PointerEvent out{e.id, PointerAction::Move, e.position, false};
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        // A finished contact stays listed until the next frame. A new press with its id replaces
        // it, so the list holds at most one entry per id, as contact() expects.
        if (c && !c->live() && !c->endPending) {
          std::erase_if(contacts, [&](const Contact& x) { return x.id == e.id; });
          c = nullptr;
        }
        if (!c) {
          Contact fresh;
          fresh.id = e.id;
          fresh.position = fresh.frameStart = e.position;
          fresh.began = true;
          contacts.push_back(fresh);
        } else {
          // Pressed again in the frame of its tap, the contact drops the pending end and carries
          // on as one touch. A repeated press on a live contact just moves it.
          c->endPending = false;
          if (c->position.x != e.position.x || c->position.y != e.position.y) c->moved = true;
          c->position = e.position;
        }
        out.action = PointerAction::Down;
        out.pressed = true;
        if (e.id == 0) press(KeyCode::Mouse0, false);
        break;
      case InputEvent::Type::PointerMove:
        // The mouse also moves with no button down: that is recorded with pressed false, and no
        // contact changes.
        if (c && c->live()) {
          if (c->position.x != e.position.x || c->position.y != e.position.y) c->moved = true;
          c->position = e.position;
          out.pressed = true;
        } else if (e.id != 0) {
          return;  // a finger that is not down has nothing to say
        }
        break;
      default:  // PointerUp
        if (!c || !c->live()) return;
        if (c->position.x != e.position.x || c->position.y != e.position.y) c->moved = true;
        c->position = e.position;
        // Pressed and released in frame 1, a contact reads Began in frame 1 and Ended in frame 2,
        // and is gone in frame 3.
        if (c->began)
          c->endPending = true;
        else
          c->ended = true;
        out.action = PointerAction::Up;
        if (e.id == 0) release(KeyCode::Mouse0);
        break;
    }
    if (e.id == 0) mouse = e.position;
    pointerEvents.push_back(out);
  }

  // Keys go through release(), so one pressed this frame still gets its up in the next. Contacts
  // are cancelled at once, even those that have just begun; finished ones are skipped, so they get
  // no Cancel after their Up.
  void releaseEverything() {
    for (int i = 0; i < kKeyCodeCount; ++i) release(KeyCode(i));
    for (auto& c : contacts) {
      if (c.ended || c.canceled) continue;
      c.canceled = true;
      c.endPending = false;
      pointerEvents.push_back({c.id, PointerAction::Cancel, c.position, false});
    }
  }

  void apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
      case T::KeyDown: press(e.key, e.repeat); break;
      case T::KeyUp: release(e.key); break;
      case T::PointerDown:
      case T::PointerMove:
      case T::PointerUp: pointer(e); break;
      case T::TextInput:
        if (e.text.empty()) break;
        textEdits.push_back({TextEditKind::Insert, e.text});
        inputString += e.text;
        break;
      case T::SensorTilt: sensorTilt = e.tilt; break;
      case T::GamepadAdded:
        // Adding a known id again keeps the existing entry and its axis values.
        if (std::none_of(pads.begin(), pads.end(), [&](const Gamepad& p) { return p.id == e.id; }))
          pads.push_back({e.id, {}});
        break;
      case T::GamepadRemoved:
        std::erase_if(pads, [&](const Gamepad& p) { return p.id == e.id; });
        // Button state is shared by all pads, not kept per pad, so removing one releases the
        // gamepad buttons held on the others too. Without this a button held at removal would stay
        // held.
        for (int i = 0; i < kKeyCodeCount; ++i)
          if (isGamepadKey(KeyCode(i))) release(KeyCode(i));
        break;
      case T::GamepadAxisMoved:
        // A value for an id that was not added is ignored.
        for (auto& p : pads)
          if (p.id == e.id) p.axes[std::size_t(e.axis)] = std::clamp(e.value, -1.0f, 1.0f);
        break;
      case T::ReleaseAll: releaseEverything(); break;
      // The event carries the new width and height in its position field.
      case T::ScreenResized: screen = e.position; break;
    }
  }

  // Must run before the frame's events are applied, or it would wipe the down, up and began flags
  // they set.
  void beginFrame() {
    for (auto& k : keys) {
      k.down = k.up = false;
      if (k.upPending) {
        k.held = false;
        k.up = true;
        k.upPending = false;
      }
    }
    // Finished contacts go before pending ends are promoted below; the other way round, a tap's
    // Ended phase would be erased before anyone could read it.
    std::erase_if(contacts, [](const Contact& c) { return c.ended || c.canceled; });
    for (auto& c : contacts) {
      c.frameStart = c.position;
      c.began = c.moved = false;
      if (c.endPending) {
        c.endPending = false;
        c.ended = true;
      }
    }
    pointerEvents.clear();
    textEdits.clear();
    inputString.clear();
  }

  // The phases are tested by priority, so a contact that moved and then ended reads Ended but
  // still carries its delta. Moves within a frame add up: from x 100 to 104 to 110 gives 10.
  // Movement in the frame of the press is left out, as the delta is then zero.
  void buildTouches() {
    touches.clear();
    for (const auto& c : contacts) {
      Touch t;
      t.fingerId = c.id;
      t.position = c.position;
      t.deltaPosition = c.began ? Vector2{} : Vector2{c.position.x - c.frameStart.x, c.position.y - c.frameStart.y};
      t.phase = c.canceled ? TouchPhase::Canceled
                : c.ended  ? TouchPhase::Ended
                : c.began  ? TouchPhase::Began
                : c.moved  ? TouchPhase::Moved
                           : TouchPhase::Stationary;
      touches.push_back(t);
    }
  }

  void rampAxes(float dt) {
    // Two keys for the same direction count once and opposite directions cancel: A with LeftArrow
    // gives -1, and adding D gives 0. Q and E are passed twice because they have no second key.
    auto pair = [&](KeyCode minus1, KeyCode minus2, KeyCode plus1, KeyCode plus2) {
      return float(held(plus1) || held(plus2)) - float(held(minus1) || held(minus2));
    };
    ramp(horizontalKeys, pair(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D), dt);
    ramp(verticalKeys, pair(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W), dt);
    ramp(keyTilt, pair(KeyCode::Q, KeyCode::Q, KeyCode::E, KeyCode::E), dt);
  }
};

// With the scripted kind backend_ stays null, and handleSdlEvent() and setTextInputActive() do
// nothing.
InputSystem::InputSystem(InputBackendKind backend) : state_(std::make_unique<State>()) {
  state_->kind = backend;
  if (backend == InputBackendKind::Sdl) backend_ = makeSdlInputBackend();
}

InputSystem::~InputSystem() = default;

InputBackendKind InputSystem::backendKind() const { return state_->kind; }

void InputSystem::handleSdlEvent(const SDL_Event& event) {
  if (backend_) backend_->handleSdlEvent(event, *this);
}

void InputSystem::setScreenSize(int width, int height) {
  // Sizes below 1 become 1, so dividing by a size set here stays defined.
  state_->screen = {float(std::max(width, 1)), float(std::max(height, 1))};
}
Vector2 InputSystem::screenSize() const { return state_->screen; }

void InputSystem::setTextInputActive(bool active) {
  if (backend_) backend_->setTextInputActive(active);
}

void InputSystem::push(InputEvent event) { state_->queue.push_back(std::move(event)); }

// Returns whether the name is known; an unknown one queues nothing. The key itself reads down only
// after the next update().
bool InputSystem::keyDown(std::string_view name) {
  auto key = keyFromName(name);
  if (key) keyDown(*key);
  return key.has_value();
}
bool InputSystem::keyUp(std::string_view name) {
  auto key = keyFromName(name);
  if (key) keyUp(*key);
  return key.has_value();
}
void InputSystem::keyDown(KeyCode key) {
  InputEvent e(InputEvent::Type::KeyDown);
  e.key = key;
  push(e);
}
void InputSystem::keyUp(KeyCode key) {
  InputEvent e(InputEvent::Type::KeyUp);
  e.key = key;
  push(e);
}

namespace {
InputEvent pointerEvent(InputEvent::Type type, int id, Vector2 position) {
  InputEvent e(type);
  e.id = id;
  e.position = position;
  return e;
}
}  // namespace

void InputSystem::pointerDown(float x, float y) { push(pointerEvent(InputEvent::Type::PointerDown, 0, {x, y})); }
void InputSystem::pointerMove(float x, float y) { push(pointerEvent(InputEvent::Type::PointerMove, 0, {x, y})); }
void InputSystem::pointerUp(float x, float y) { push(pointerEvent(InputEvent::Type::PointerUp, 0, {x, y})); }
// Finger id 0 is the mouse: it would press Mouse0 and move mousePosition(), so a finger meant to
// stay separate needs another id.
void InputSystem::touchDown(int fingerId, Vector2 p) { push(pointerEvent(InputEvent::Type::PointerDown, fingerId, p)); }
void InputSystem::touchMove(int fingerId, Vector2 p) { push(pointerEvent(InputEvent::Type::PointerMove, fingerId, p)); }
void InputSystem::touchUp(int fingerId, Vector2 p) { push(pointerEvent(InputEvent::Type::PointerUp, fingerId, p)); }

void InputSystem::typeText(std::string utf8) {
  InputEvent e(InputEvent::Type::TextInput);
  e.text = std::move(utf8);
  push(std::move(e));
}

// Overrides both the sensor and the keys until clearTilt() is called.
void InputSystem::setTilt(Vector3 acceleration) { state_->scriptedTilt = acceleration; }
void InputSystem::clearTilt() { state_->scriptedTilt.reset(); }

void InputSystem::connectGamepad(int id) {
  InputEvent e(InputEvent::Type::GamepadAdded);
  e.id = id;
  push(e);
}
void InputSystem::disconnectGamepad(int id) {
  InputEvent e(InputEvent::Type::GamepadRemoved);
  e.id = id;
  push(e);
}
void InputSystem::setGamepadAxis(int id, GamepadAxis axis, float value) {
  InputEvent e(InputEvent::Type::GamepadAxisMoved);
  e.id = id;
  e.axis = axis;
  e.value = value;
  push(e);
}
void InputSystem::releaseAll() { push(InputEvent(InputEvent::Type::ReleaseAll)); }

bool InputSystem::getKey(KeyCode key) const { return state_->keys[std::size_t(key)].held; }
bool InputSystem::getKeyDown(KeyCode key) const { return state_->keys[std::size_t(key)].down; }
bool InputSystem::getKeyUp(KeyCode key) const { return state_->keys[std::size_t(key)].up; }
const std::vector<Touch>& InputSystem::touches() const { return state_->touches; }
Vector2 InputSystem::mousePosition() const { return state_->mouse; }

// Scripted tilt wins over the sensor, and the sensor over keys and stick. In the last case the
// result has length 1: full tilt gives x = 0.7 and z = -sqrt(1 - 0.49), about -0.71. As x stays
// within 0.7, the root is never taken of a negative number.
Vector3 InputSystem::acceleration() const {
  if (state_->scriptedTilt) return *state_->scriptedTilt;
  if (state_->sensorTilt) return *state_->sensorTilt;
  const float stick = deadZoned(state_->padAxis(GamepadAxis::LeftX), state_->stickDeadZone);
  const float x = std::clamp(state_->keyTilt + stick, -1.0f, 1.0f) * kFullKeyTilt;
  return {x, 0.0f, -std::sqrt(1.0f - x * x)};
}

float InputSystem::getAxis(std::string_view name) const {
  float keys = 0, pad = 0;
  if (name == "Horizontal") {
    keys = state_->horizontalKeys;
    pad = deadZoned(state_->padAxis(GamepadAxis::LeftX), state_->stickDeadZone);
  } else if (name == "Vertical") {
    keys = state_->verticalKeys;
    // Stick Y is negated, so a negative LeftY gives a positive axis. The right trigger adds and
    // the left one subtracts; stick 0.5 with a full right trigger makes 1.5, clamped to 1.
    pad = std::clamp(deadZoned(-state_->padAxis(GamepadAxis::LeftY), state_->stickDeadZone) +
                         state_->padAxis(GamepadAxis::RightTrigger) -
                         state_->padAxis(GamepadAxis::LeftTrigger),
                     -1.0f, 1.0f);
  } else {
    logOnce("input-axis:" + std::string(name), spdlog::level::warn,
            "no input axis named '" + std::string(name) + "' (Horizontal, Vertical): reads 0");
    return 0.0f;
  }
  // The stronger source wins and the two are not summed: keys 0.4 and pad -0.9 give -0.9. On a tie
  // the keys are used.
  return std::fabs(pad) > std::fabs(keys) ? pad : keys;
}

float InputSystem::gamepadAxis(GamepadAxis axis) const { return state_->padAxis(axis); }
float InputSystem::stickDeadZone() const { return state_->stickDeadZone; }
void InputSystem::setStickDeadZone(float deadZone) { state_->stickDeadZone = std::clamp(deadZone, 0.0f, 0.9f); }
int InputSystem::gamepadCount() const { return int(state_->pads.size()); }
const std::string& InputSystem::inputString() const { return state_->inputString; }
const std::vector<PointerEvent>& InputSystem::pointerEvents() const { return state_->pointerEvents; }
const std::vector<TextEdit>& InputSystem::textEdits() const { return state_->textEdits; }

// Works once per engine frame; a second run in the same frame would clear the down and up flags
// before later readers saw them. Without an engine each call counts as a new frame, but with a
// time step of 0 the key axes do not advance.
void InputSystem::update() {
  Engine* engine = Engine::currentOrNull();
  const std::int64_t frame = engine ? engine->frameIndex() : state_->updatedFrame + 1;
  if (frame == state_->updatedFrame) return;
  state_->updatedFrame = frame;
  state_->beginFrame();
  std::vector<InputEvent> events;
  // Leaves the queue empty for the next frame, and an event pushed during the loop would wait
  // there instead of changing the list being walked.
  events.swap(state_->queue);
  for (const InputEvent& e : events) state_->apply(e);
  state_->buildTouches();
  state_->rampAxes(engine ? engine->time().unscaledDeltaTime() : 0.0f);
}

// The release is queued like other events, so held keys and contacts let go at the next update(),
// not inside this call. Resuming changes nothing.
void InputSystem::applicationPause(bool paused) {
  if (paused) releaseAll();
}

}  // namespace engine
