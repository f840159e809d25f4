// The on-screen driving controls: the buttons' ramps, the steering wheel, and how the touch input
// follows the control mode and feeds the player's car.
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "game/menus/buttons_script.h"
#include "game/menus/mobile_buttons.h"
#include "game/menus/ui_controller.h"
#include "game/menus/ui_steering_wheel_controller.h"
#include "game/race/vehicle/car_controller.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

// Scene 2 holds a full set of controls beside a car, wired by hand as the scene would do it. The
// builder fills controls and car during the load, so a test calls startRace() before it touches
// either, and calling it again gives new objects with no leftover input. VehicleSettings is a
// shared instance that outlives a load, so switches set in one race are still there when the next
// one starts.
class TouchControlsTest : public MenuWorld {
protected:
  TouchControlsTest() {
    VehicleSettings::instance().controllerType = ControllerType::Mobile;
    content[2] = [this] {
      auto button = [this](const char* name, engine::Vector2 at, const char* action) {
        engine::GameObject* o = widget(name, at, {120, 120});
        o->addComponent<engine::Image>();
        auto* c = o->addComponent<UIController>();
        c->action = action;
        return c;
      };
      engine::GameObject* root = engine::GameObject::create("Controls");
      controls = root->addComponent<MobileButtons>();
      controls->gasButton = button("Gas", {1100, 40}, "gas");
      controls->brakeButton = button("Brake", {960, 40}, "brake");
      controls->leftButton = button("Left", {40, 40}, "left");
      controls->rightButton = button("Right", {200, 40}, "right");
      controls->handbrakeButton = button("Handbrake", {960, 200}, "handbrake");
      controls->NOSButton = button("Nitro", {1100, 200}, "nitro");
      // VC is an offset and b_place a position: in mode 0 the brake moves from x 960 to 860, while
      // in mode 1 it takes the place of the left button, which that mode hides.
      controls->VC = {-100, 0};
      controls->b_place = widget("Brake Place", {40, 40}, {120, 120})->getComponent<engine::RectTransform>();
      // The wheel: its image centred at (200, 200), on a group; its controller beside it.
      engine::GameObject* wheel = widget("Wheel", {200, 200}, {200, 200});
      // With the pivot in the middle, the position (200, 200) is also the point the wheel turns
      // about.
      wheel->getComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
      wheel->addComponent<engine::CanvasGroup>();
      auto* image = wheel->addComponent<engine::Image>();
      wheel->addComponent<engine::EventTrigger>();
      auto* steering = root->addComponent<UISteeringWheelController>();
      steering->steeringWheelTexture = image;
      controls->steeringWheel = steering;
      // Hidden at first, so that each mode's showing of them can be seen.
      for (auto* o : {controls->leftButton->gameObject(), controls->rightButton->gameObject(), wheel}) o->setActive(false);
      // The player's car, taking input.
      car = engine::GameObject::create("Player")->addComponent<CarController>();
    };
  }
  UISteeringWheelController& wheel() { return *controls->steeringWheel; }
  void startRace(int mode) {
    // The mode is set before the load, so the controls find it when they start. The car exists
    // only after the load, so its canControl follows.
    ButtonsScript::indexvalue = mode;
    load(2);
    car->canControl = true;
    frame();
  }

  MobileButtons* controls = nullptr;
  CarController* car = nullptr;
};

TEST_F(TouchControlsTest, AButtonRampsToFullIn1Over15SecondsAndFallsToZeroInATenthOfTwo) {
  startRace(0);
  UIController& gas = *controls->gasButton;
  gas.OnPress(true);
  // Pressing fills at 15 per second, so 1/30 s gives 0.5. Releasing empties at 5 per second, so
  // 0.1 s takes off 0.5.
  engine.frame(1.0 / 30);
  EXPECT_NEAR(gas.input, 0.5f, 1e-4f);
  engine.frame(1.0 / 30);
  EXPECT_NEAR(gas.input, 1, 1e-4f) << "full after 1/15 s";
  gas.OnPress(false);
  engine.frame(0.1);
  EXPECT_NEAR(gas.input, 0.5f, 1e-4f);
  engine.frame(0.1);
  EXPECT_EQ(gas.input, 0) << "empty 0.2 s after the release";
  // The gas key presses the same button.
  input->keyDown(engine::KeyCode::W);
  engine.frame(1.0 / 15);
  EXPECT_NEAR(gas.input, 1, 1e-4f);
  input->keyUp(engine::KeyCode::W);
  frame();
  // A finger on the button presses it through the event system.
  input->pointerDown(1160, 100);
  frame();
  EXPECT_TRUE(gas.pressing);
  input->pointerUp(1160, 100);
  frame();
  EXPECT_FALSE(gas.pressing);
  // The value is set by hand and no frame runs before the check, so hiding the button itself must
  // clear it.
  gas.input = 0.7f;
  gas.gameObject()->setActive(false);
  EXPECT_EQ(gas.input, 0) << "a hidden button reads 0";
}

TEST_F(TouchControlsTest, TheWheelTurnsWithTheFingerAroundItsCentreUpToTheStop) {
  startRace(2);
  frame();
  ASSERT_TRUE(wheel().steeringWheelRect);
  EXPECT_EQ(wheel().steeringWheelCenter, (engine::Vector2{200, 200}));
  // From the top, a quarter turn to the right, then on round the bottom and up the left side.
  const float r = 80;
  auto at = [&](float degrees) {
    const float a = degrees * engine::Mathf::kDeg2Rad;
    // Sine and cosine are swapped against the usual form, so 0 degrees is the top and angles grow
    // clockwise: 90 gives (280, 200).
    return engine::Vector2{200 + r * std::sin(a), 200 + r * std::cos(a)};
  };
  input->touchDown(1, at(0));
  frame();
  ASSERT_TRUE(wheel().steeringWheelPressed);
  float angle = 0;
  // The finger goes round in small steps because the wheel has to add up the turn from frame to
  // frame. A single direction could not tell 270 degrees to the right from 90 to the left.
  for (float a = 5; a <= 135; a += 5) {
    input->touchMove(1, at(a));
    frame();
    angle = a;
  }
  EXPECT_NEAR(wheel().steeringWheelAngle, angle, 0.5f);
  EXPECT_FLOAT_EQ(wheel().input, 0.5f) << "135 degrees is half the lock";
  EXPECT_NEAR(wheel().steeringWheelRect->rotation, -135, 0.5f);
  // The finger ends at 400 degrees, 130 past the stop, and the wheel must not follow it there.
  for (float a = 140; a <= 400; a += 5) {
    input->touchMove(1, at(a));
    frame();
  }
  EXPECT_EQ(wheel().steeringWheelAngle, 270) << "held at the stop";
  EXPECT_EQ(wheel().input, 1);
  // Within the dead zone the wheel holds.
  input->touchMove(1, {202, 198});
  frame();
  input->touchMove(1, {198, 203});
  frame();
  EXPECT_EQ(wheel().steeringWheelAngle, 270);
  input->touchUp(1, {198, 203});
  frame();
  EXPECT_FALSE(wheel().steeringWheelPressed);
}

TEST_F(TouchControlsTest, AReleasedWheelAtFullLockComesBackIn14FramesWhateverTheirLength) {
  // Frames five times as long must give the same count, so the return is a fixed turn per frame
  // and not a speed. At an even pace, 270 degrees in 14 frames is between 19.3 and 20.8 a frame.
  for (double frameTime : {0.02, 0.1}) {
    startRace(2);
    frame();
    wheel().steeringWheelAngle = -270;
    int frames = 0;
    // The limit of 100 ends the loop if the wheel never settles on exactly 0.
    while (wheel().steeringWheelAngle != 0 && frames < 100) {
      engine.frame(frameTime);
      ++frames;
    }
    EXPECT_EQ(frames, 14) << frameTime;
    engine.frame(frameTime);
    EXPECT_EQ(wheel().input, 0);
  }
}

TEST_F(TouchControlsTest, TheModeSetsTheSteeringSwitchesAndTheWidgetsShown) {
  struct Case {
    int mode;
    bool tilt, wheel, buttons;
    engine::Vector2 brake;
  };
  const Case cases[] = {
      {0, false, false, true, {860, 40}},  // beside the steering buttons: shifted by VC
      {1, true, false, false, {40, 40}},   // at b_place
      {2, false, true, false, {960, 40}},  // where it started
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Reloading puts the brake back at (960, 40), so the offsets of two modes cannot add up.
    startRace(c.mode);
    frame();
    const VehicleSettings& s = VehicleSettings::instance();
    EXPECT_EQ(s.useAccelerometerForSteering, c.tilt);
    EXPECT_EQ(s.useSteeringWheelForSteering, c.wheel);
    EXPECT_EQ(controls->leftButton->gameObject()->activeSelf(), c.buttons);
    EXPECT_EQ(controls->rightButton->gameObject()->activeSelf(), c.buttons);
    EXPECT_EQ(wheel().steeringWheelTexture->gameObject()->activeSelf(), c.wheel);
    EXPECT_EQ(controls->brakeButton->getComponent<engine::RectTransform>()->anchoredPosition, c.brake);
  }
  // A stored mode of 7 leaves the switches as they were.
  VehicleSettings::instance().useSteeringWheelForSteering = true;
  startRace(7);
  EXPECT_TRUE(VehicleSettings::instance().useSteeringWheelForSteering);
  EXPECT_FALSE(VehicleSettings::instance().useAccelerometerForSteering);
  EXPECT_EQ(ButtonsScript::indexvalue, 7);
}

TEST_F(TouchControlsTest, TheCarTakesPedalsSteeringAndBoostFromTheControls) {
  startRace(0);
  controls->gasButton->OnPress(true);
  controls->rightButton->OnPress(true);
  controls->NOSButton->OnPress(true);
  // 0.1 s is longer than the 1/15 s ramp, so the three pressed buttons are full. Boost runs from 1
  // to 2.5 with the button, hence 2.5 here.
  step(0.1f);
  EXPECT_EQ(car->gasInput, 1);
  EXPECT_EQ(car->brakeInput, 0);
  EXPECT_EQ(car->steerInput, 1);
  EXPECT_FLOAT_EQ(car->boostInput, 2.5f);
  controls->NOSButton->OnPress(false);
  controls->rightButton->OnPress(false);
  controls->leftButton->OnPress(true);
  // Both directions change at once: within 0.3 s the right button has emptied and the left has
  // filled, so the steering swings from 1 to -1.
  step(0.3f);
  EXPECT_EQ(car->steerInput, -1);
  EXPECT_FLOAT_EQ(car->boostInput, 1.0f) << "no nitro boosts nothing: 1..2.5";
  car->canControl = false;
  controls->gasButton->OnPress(false);
  // The gas button is empty after 0.2 s, so a car still listening would read 0 by now.
  step(0.4f);
  EXPECT_EQ(car->gasInput, 1) << "a car that takes no input keeps its own";

  // Tilt: the device's sideways acceleration times the sensitivity; the steering keys tip it.
  startRace(1);
  input->setTilt({0.35f, -0.9f, 0});
  frame();
  EXPECT_NEAR(car->steerInput, 0.35f * 1.5f, 1e-4f);
  input->clearTilt();
  input->keyDown(engine::KeyCode::LeftArrow);
  frame();
  // This comes to -1.05, so tilt steering is not cut off at -1 on its way to the car.
  EXPECT_NEAR(car->steerInput, -0.7f * 1.5f, 1e-4f);
  input->keyUp(engine::KeyCode::LeftArrow);
}

TEST_F(TouchControlsTest, TheSteeringKeysTurnTheWheelInTheWheelMode) {
  startRace(2);
  frame();
  input->keyDown(engine::KeyCode::D);
  step(0.2f);
  // The key turns the wheel at 1080 degrees per second: 0.2 s gives 216, and the stop at 270 is
  // reached after 0.25 s.
  EXPECT_NEAR(wheel().steeringWheelAngle, 216, 0.5f);
  step(0.1f);
  EXPECT_EQ(wheel().steeringWheelAngle, 270);
  EXPECT_EQ(car->steerInput, 1);
  input->keyUp(engine::KeyCode::D);
  step(0.3f);
  EXPECT_EQ(wheel().steeringWheelAngle, 0) << "springs back like a released finger";
}

TEST_F(TouchControlsTest, WithoutTheMobileControllerTheControlsHideAndStop) {
  // This replaces the fixture's setting and has to come before the load, since the controls decide
  // at their start whether to run.
  VehicleSettings::instance().controllerType = ControllerType::Keyboard;
  startRace(0);
  EXPECT_FALSE(controls->enabled());
  EXPECT_FALSE(controls->gasButton->gameObject()->activeSelf());
  EXPECT_FALSE(wheel().steeringWheelTexture->gameObject()->activeSelf());
}

}  // namespace
}  // namespace game::testing
