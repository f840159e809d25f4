// Input over frames, as a player's keys, mouse, fingers, gamepad and tilt reach the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace engine {
namespace {

// Feeds events to the InputSystem, runs a frame and then reads the static Input functions, as game
// code would. The engine owns the system, and input only refers to it; engine is declared first
// because the reference is made from it.
class InputTest : public ::testing::Test {
protected:
  InputTest() : input(engine.addService(std::make_unique<InputSystem>())) {}
  void frame(double seconds = 1.0 / 60) { engine.frame(seconds); }

  Engine engine;
  InputSystem& input;
};

// What one key reads in a single frame: down and up hold for just the frame of the change, held
// for as long as the key counts as pressed.
struct KeyFrame {
  bool down, held, up;
};
void expectKey(KeyCode key, KeyFrame want, const char* when) {
  EXPECT_EQ(Input::getKeyDown(key), want.down) << when;
  EXPECT_EQ(Input::getKey(key), want.held) << when;
  EXPECT_EQ(Input::getKeyUp(key), want.up) << when;
}

TEST_F(InputTest, KeyIsDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
  input.keyDown("W");
  frame();
  expectKey(KeyCode::W, {true, true, false}, "pressed");
  frame();
  expectKey(KeyCode::W, {false, true, false}, "still held");
  input.keyUp("W");
  frame();
  expectKey(KeyCode::W, {false, false, true}, "released");
  frame();
  expectKey(KeyCode::W, {false, false, false}, "a frame later");
}

TEST_F(InputTest, KeyTappedWithinOneFrameIsSeenDownThenUp) {
  input.keyDown(KeyCode::Escape);
  // Both events arrive before the frame, yet the release is put off to the next one. Otherwise
  // down and up would fall together, and code that asks whether the key is held would miss the
  // tap.
  input.keyUp(KeyCode::Escape);
  frame();
  expectKey(KeyCode::Escape, {true, true, false}, "frame of the tap");
  EXPECT_TRUE(Input::backPressed());
  frame();
  expectKey(KeyCode::Escape, {false, false, true}, "next frame");
  EXPECT_FALSE(Input::backPressed());
}

TEST(KeyNames, EveryKeyIsFoundByItsOwnNameAndLetterCaseDoesNotMatter) {
  // Key codes run from 0 without gaps, so the loop can cast the index. Two keys that shared a name
  // would fail here, since a name leads back to one key only.
  for (int i = 0; i < kKeyCodeCount; ++i) {
    const KeyCode key = KeyCode(i);
    ASSERT_EQ(keyFromName(keyName(key)), key) << keyName(key);
  }
  EXPECT_EQ(keyFromName("left shift"), KeyCode::LeftShift);
  EXPECT_EQ(keyFromName("Up"), KeyCode::UpArrow);
  EXPECT_EQ(keyFromName("Return"), KeyCode::Return);
  // Letter case is ignored but the space is not: "left shift" is found and "LeftShift" is not.
  EXPECT_EQ(keyFromName("LeftShift"), std::nullopt);
  EXPECT_EQ(keyFromName(""), std::nullopt);
}

TEST_F(InputTest, UnknownKeyNameIsRefusedAndReadsNotPressed) {
  EXPECT_FALSE(input.keyDown("Hyper"));
  frame();
  EXPECT_FALSE(Input::getKey("Hyper"));
}

// The left mouse button acts as finger 0. The touch stays in the list for the frame in which it
// ends, so a game can see Ended before the count drops to 0.
TEST_F(InputTest, MouseIsASingleTouchWithPhasesAndMovement) {
  input.pointerDown(100, 50);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  Touch t = Input::getTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(t.position.x, 100);
  EXPECT_FLOAT_EQ(t.position.y, 50);
  EXPECT_TRUE(Input::getMouseButtonDown(0));

  input.pointerMove(110, 40);
  frame();
  t = Input::getTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  // Movement is measured from the frame before: x from 100 to 110 gives 10, and y from 50 to 40
  // gives -10.
  EXPECT_FLOAT_EQ(t.deltaPosition.x, 10);
  EXPECT_FLOAT_EQ(t.deltaPosition.y, -10);
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 110);

  // A frame without events leaves the touch in place, but its phase becomes Stationary and its
  // movement goes back to 0.
  frame();
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
  EXPECT_FLOAT_EQ(Input::getTouch(0).deltaPosition.x, 0);

  input.pointerUp(110, 40);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, HoveringMouseMovesWithoutATouch) {
  input.pointerMove(30, 40);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 40);
  // Hovering makes no touch but still gives a pointer event, marked as not pressed, so widgets can
  // follow the mouse.
  ASSERT_EQ(input.pointerEvents().size(), 1u);
  EXPECT_FALSE(input.pointerEvents()[0].pressed);
}

// Touches spread a fast click over two frames, so a game sees both phases. The pointer events are
// not spread: Down and Up come in the first frame in their order, and the second frame has none.
TEST_F(InputTest, ClickWithinOneFrameIsSeenBeganThenEndedAndKeepsItsOrderForWidgets) {
  input.pointerDown(5, 5);
  input.pointerUp(5, 5);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  ASSERT_EQ(input.pointerEvents().size(), 2u);
  EXPECT_EQ(input.pointerEvents()[0].action, PointerAction::Down);
  EXPECT_EQ(input.pointerEvents()[1].action, PointerAction::Up);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.pointerEvents().empty());
}

TEST_F(InputTest, FingersAreIndependentTouches) {
  input.touchDown(1, {10, 10});
  frame();
  input.touchDown(2, {500, 300});
  input.touchMove(1, {20, 10});
  frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::getTouch(0).fingerId, 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::getTouch(1).fingerId, 2);
  EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
  input.touchUp(1, {20, 10});
  frame();
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Stationary);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // Finger 2 has moved from index 1 to index 0 after finger 1 left, so a touch must be followed by
  // its fingerId and not by its index.
  EXPECT_EQ(Input::getTouch(0).fingerId, 2);
}

TEST_F(InputTest, ReleaseAllLiftsKeysAndCancelsTouches) {
  input.keyDown("Space");
  input.touchDown(1, {10, 10});
  frame();
  input.releaseAll();
  frame();
  EXPECT_TRUE(Input::getKeyUp(KeyCode::Space));
  ASSERT_EQ(Input::touchCount(), 1);
  // A touch that is cut off ends as Canceled, not Ended, so it can be told from a finger that was
  // really lifted; the key has no such state and reads as released.
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
  ASSERT_EQ(input.pointerEvents().size(), 1u);
  EXPECT_EQ(input.pointerEvents()[0].action, PointerAction::Cancel);
}

TEST_F(InputTest, AxesRampFromKeysSnapOnReversalAndTakeTheLargerGamepadValue) {
  input.keyDown("Right");
  frame(0.1);
  // Keys move the axis by 3 a second: 0.1 s gives 0.3. Five more such frames would make 1.8, but
  // the value stops at 1.
  EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f, 1e-5f);
  for (int i = 0; i < 5; ++i) frame(0.1);
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
  input.keyUp("Right");
  input.keyDown("A");
  frame(0.1);
  EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-5f);  // from 0, not from 1
  input.keyUp("A");
  // With no key held the axis runs back from -0.3 and stops at 0 without passing it.
  for (int i = 0; i < 5; ++i) frame(0.1);
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.0f);

  input.connectGamepad(7);
  input.setGamepadAxis(7, GamepadAxis::LeftX, 0.6f);
  input.setGamepadAxis(7, GamepadAxis::LeftY, 0.1f);  // inside the dead zone
  input.setGamepadAxis(7, GamepadAxis::RightTrigger, 1.0f);
  frame();
  // The raw 0.6 reads as 0.5, so a value beyond the dead zone is rescaled and not passed on as it
  // is.
  EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-5f);
  // The stick's 0.1 counts for nothing, so the right trigger alone sets Vertical; Throttle stays
  // at 0 even with that trigger fully pressed.
  EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(Input::getAxis("Throttle"), 0.0f);
  // The axis values go with the gamepad, or Vertical would stay stuck at 1.
  input.disconnectGamepad(7);
  frame();
  EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, TiltLiesFlatByDefaultFollowsTheKeyPairAndTheScriptedValueWins) {
  frame();
  EXPECT_FLOAT_EQ(Input::acceleration().z, -1.0f);
  input.keyDown("E");
  for (int i = 0; i < 5; ++i) frame(0.1);
  const Vector3 tipped = Input::acceleration();
  EXPECT_NEAR(tipped.x, 0.7f, 1e-5f);
  // The reading keeps length 1 while it tips: x takes 0.49 of the squared length, which leaves
  // 0.51 for the other components.
  EXPECT_NEAR(tipped.sqrMagnitude(), 1.0f, 1e-5f);
  input.setTilt({-0.25f, 0.0f, -0.9f});
  frame();
  EXPECT_FLOAT_EQ(Input::acceleration().x, -0.25f);
  // E was never released, so once the scripted value is gone the tilt from the key shows again.
  input.clearTilt();
  frame();
  EXPECT_NEAR(Input::acceleration().x, 0.7f, 1e-5f);
}

// inputString holds just the typed characters, "Qim", with the Backspace not applied. A text field
// needs textEdits, where the four steps keep their order: "Qi", Backspace, "m", Submit. Applied in
// turn they give "Qm". The keyUp adds no step.
TEST_F(InputTest, TypedTextAndEditingKeysKeepTheirOrder) {
  input.typeText("Qi");
  input.keyDown("Backspace");
  input.keyUp("Backspace");
  input.typeText("m");
  input.keyDown("Return");
  frame();
  EXPECT_EQ(Input::inputString(), "Qim");
  const auto& edits = input.textEdits();
  ASSERT_EQ(edits.size(), 4u);
  EXPECT_EQ(edits[0].text, "Qi");
  EXPECT_EQ(edits[1].kind, TextEditKind::Backspace);
  EXPECT_EQ(edits[2].text, "m");
  EXPECT_EQ(edits[3].kind, TextEditKind::Submit);
  frame();
  EXPECT_TRUE(input.textEdits().empty());
}

// Uses no fixture, because the fixture would add the InputSystem. The static functions must still
// answer with resting values when the engine has no such service.
TEST(InputWithoutService, NothingIsPressedAndTheDeviceLiesFlat) {
  Engine engine;
  engine.frame(1.0 / 60);
  EXPECT_FALSE(Input::getKey(KeyCode::Space));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FLOAT_EQ(Input::acceleration().z, -1.0f);
}

// The SDL backend, fed events by hand: window pixels have y down; ours have y up.
class SdlInputTest : public ::testing::Test {
protected:
  SdlInputTest() : input(engine.addService(std::make_unique<InputSystem>(InputBackendKind::Sdl))) {
    // The size is needed to convert positions: mouse y is counted from the top in pixels, and
    // finger positions are fractions of the window.
    input.setScreenSize(1280, 720);
  }
  Engine engine;
  InputSystem& input;
};

TEST_F(SdlInputTest, MouseAndFingersAreFlippedToABottomLeftOrigin) {
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 10;
  click.button.y = 20;
  input.handleSdlEvent(click);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 3;
  finger.tfinger.fingerId = 12345;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  input.handleSdlEvent(finger);
  SDL_Event copyOfFinger = click;  // SDL's mouse copy of the finger must not count twice
  copyOfFinger.button.which = SDL_TOUCH_MOUSEID;
  input.handleSdlEvent(copyOfFinger);
  engine.frame(1.0 / 60);

  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::getTouch(0).fingerId, 0);
  EXPECT_FLOAT_EQ(Input::getTouch(0).position.x, 10);
  // 720 - 20 = 700 for the mouse. The finger lands at 0.5 * 1280 = 640 and (1 - 0.25) * 720 = 540.
  EXPECT_FLOAT_EQ(Input::getTouch(0).position.y, 700);
  // SDL's own finger id, 12345, is not passed on: the finger gets the small id 1, as 0 belongs to
  // the mouse.
  EXPECT_EQ(Input::getTouch(1).fingerId, 1);
  EXPECT_FLOAT_EQ(Input::getTouch(1).position.x, 640);
  EXPECT_FLOAT_EQ(Input::getTouch(1).position.y, 540);
}

TEST_F(SdlInputTest, KeysByKeycodeAndFocusLossReleasesThem) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_LSHIFT;
  input.handleSdlEvent(key);
  engine.frame(1.0 / 60);
  EXPECT_TRUE(Input::getKey("Left Shift"));
  // No key-up event is fed for the Shift key; losing the focus must release it by itself, or it
  // would still read as held.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.handleSdlEvent(focus);
  engine.frame(1.0 / 60);
  EXPECT_TRUE(Input::getKeyUp(KeyCode::LeftShift));
}

}  // namespace
}  // namespace engine
