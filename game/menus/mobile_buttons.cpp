/*
 * Turns the touch widgets' readings into the inputs of the cars the player controls. A mode number
 * is translated into two steering switches in the shared vehicle settings, and the frame work goes
 * by those switches, not by the number: first the fitting widgets are shown, then the steering
 * sources are summed. The brake's starting place has to be saved before the first update, because
 * two of the modes move the brake away from it.
 */
#include "game/menus/mobile_buttons.h"

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/menus/buttons_script.h"
#include "game/menus/key_bindings.h"
#include "game/menus/ui_controller.h"
#include "game/menus/ui_steering_wheel_controller.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace game {

namespace {

// In g: the sideways share of gravity at that angle, as sin 45 degrees is 0.707.
constexpr float kFullKeyTilt = 0.7f;  // about 45 degrees

engine::GameObject* objectOf(const engine::Ref<UIController>& b) { return b ? b->gameObject() : nullptr; }

engine::GameObject* wheelObject(const engine::Ref<UISteeringWheelController>& w) {
  return w && w->steeringWheelTexture ? w->steeringWheelTexture->gameObject() : nullptr;
}

void show(engine::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// A missing object doesn't count as hidden, so callers skip the work they do when a widget comes
// up.
bool hidden(engine::GameObject* o) { return o && !o->activeSelf(); }

float reading(const engine::Ref<UIController>& b) { return b ? b->input : 0.0f; }

void placeBrake(const engine::Ref<UIController>& brake, engine::Vector2 at) {
  if (auto* rect = brake ? brake->getComponent<engine::RectTransform>() : nullptr) rect->anchoredPosition = at;
}

}  // namespace

// Both keys held cancel out. The clamp holds device and key together within one g: 0.5 from the
// device plus 0.7 from the right key gives 1, not 1.2.
float MobileButtons::tilt() {
  const float keys = float(KeyBindings::held("right")) - float(KeyBindings::held("left"));
  return engine::Mathf::clamp(engine::Input::acceleration().x + keys * kFullKeyTilt, -1, 1);
}

void MobileButtons::start() {
  if (VehicleSettings::instance().controllerType != ControllerType::Mobile) {
    for (const auto* b : {&gasButton, &brakeButton, &leftButton, &rightButton, &handbrakeButton, &NOSButton})
      show(objectOf(*b), false);
    show(wheelObject(steeringWheel), false);
    // Without this the next update would show the widgets again and write to the cars.
    setEnabled(false);
    return;
  }
  // Taken before any update moves the brake. Read later, in tilt mode, it would save b_place as
  // the starting position.
  if (auto* rect = brakeButton ? brakeButton->getComponent<engine::RectTransform>() : nullptr)
    orgBrakeButtonPos = rect->anchoredPosition;
  index = ButtonsScript::indexvalue;
  ChangeController(index);
}

// Modes 0 to 2 leave at most one switch on. The widgets aren't touched here; they follow at the
// next update.
void MobileButtons::ChangeController(int mode) {
  ButtonsScript::indexvalue = mode;
  VehicleSettings& settings = VehicleSettings::instance();
  switch (mode) {
    case 0: settings.useAccelerometerForSteering = false, settings.useSteeringWheelForSteering = false; break;
    case 1: settings.useAccelerometerForSteering = true, settings.useSteeringWheelForSteering = false; break;
    case 2: settings.useAccelerometerForSteering = false, settings.useSteeringWheelForSteering = true; break;
    default: break;  // the switches stay as they were
  }
}

// Takes over the mode last written to ButtonsScript::indexvalue, so a choice made there counts
// only once this is called.
void MobileButtons::changemycontrolok() {
  index = ButtonsScript::indexvalue;
  ChangeController(index);
}

void MobileButtons::update() {
  showWidgets();
  feedCars();
}

// A hidden widget marks the frame in which its mode begins. The brake is moved back only then,
// while tilt mode places it anew every frame. Tilt is tested first and wins if both switches are
// on.
void MobileButtons::showWidgets() {
  const VehicleSettings& settings = VehicleSettings::instance();
  engine::GameObject* wheel = wheelObject(steeringWheel);
  engine::GameObject* left = objectOf(leftButton);
  engine::GameObject* right = objectOf(rightButton);
  if (settings.useAccelerometerForSteering) {
    show(wheel, false);
    show(left, false);
    show(right, false);
    if (b_place) placeBrake(brakeButton, b_place->anchoredPosition);
  } else if (settings.useSteeringWheelForSteering) {
    if (hidden(wheel)) {
      show(wheel, true);
      placeBrake(brakeButton, orgBrakeButtonPos);
    }
    show(left, false);
    show(right, false);
  } else {
    show(wheel, false);
    if (hidden(left)) {
      show(left, true);
      // Shifted from the saved position, not the current one, so repeated mode changes don't add
      // up.
      placeBrake(brakeButton, orgBrakeButtonPos + VC);
    }
    if (hidden(right)) show(right, true);
  }
}

void MobileButtons::feedCars() const {
  const VehicleSettings& settings = VehicleSettings::instance();
  const float wheel = steeringWheel ? steeringWheel->input : 0.0f;
  // Tilt counts only in its own mode; otherwise a device held at an angle would pull on the
  // buttons or the wheel.
  const float tilted = settings.useAccelerometerForSteering ? tilt() * settings.gyroSensitivity : 0.0f;
  const float steer = reading(rightButton) - reading(leftButton) + wheel + tilted;
  // A released button gives 0, raised to 1, which means no boost. A reading of 0.6 gives 1.5, a
  // full press 2.5, and readings up to 0.4 stay at 1.
  const float boost = engine::Mathf::clamp(reading(NOSButton) * 2.5f, 1.0f, 2.5f);
  // Computer drivers fill their own cars' inputs; the controls drive the player's.
  for (CarController* car : engine::findObjectsOfType<CarController>()) {
    // A skipped car keeps the inputs it had; nothing is set to zero here.
    if (!car->canControl || car->AIController) continue;
    car->gasInput = reading(gasButton);
    car->brakeInput = reading(brakeButton);
    car->handbrakeInput = reading(handbrakeButton);
    car->steerInput = steer;
    car->boostInput = boost;
  }
}

VELKARO_REGISTER(MobileButtons) {
  r.field("gasButton", &MobileButtons::gasButton);
  r.field("brakeButton", &MobileButtons::brakeButton);
  r.field("leftButton", &MobileButtons::leftButton);
  r.field("rightButton", &MobileButtons::rightButton);
  r.field("handbrakeButton", &MobileButtons::handbrakeButton);
  r.field("NOSButton", &MobileButtons::NOSButton);
  r.field("steeringWheel", &MobileButtons::steeringWheel);
  r.field("b_place", &MobileButtons::b_place);
  r.field("VC", &MobileButtons::VC);
  r.field("orgBrakeButtonPos", &MobileButtons::orgBrakeButtonPos);
  r.op("ChangeController", &MobileButtons::ChangeController);
  r.op("changemycontrolok", &MobileButtons::changemycontrolok);
}

}  // namespace game
