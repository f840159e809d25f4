// MobileButtons: the race's on-screen driving controls, following the control mode (0 buttons,
// 1 tilt, 2 wheel) through the vehicle settings' two steering switches. Every frame it shows the
// widgets of the mode (tilt: no wheel and no steering buttons, the brake at `b_place`; wheel: the
// wheel, the brake where it started; buttons: the steering buttons, the brake shifted by `VC`)
// and feeds every car that takes the player's input: gas, brake and handbrake from their buttons,
// steering = right - left + wheel + tilt, boost = nitro x 2.5 within 1..2.5. Works only with the
// Mobile controller type; otherwise it hides its buttons and switches itself off.
//
// On a keyboard the steering keys steer in every mode: they press the steering buttons, turn the
// wheel, or tip the device (as far as 45 degrees), whichever the mode shows.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "game/state/process_values.h"

namespace engine {
class RectTransform;
}

namespace game {

class UIController;
class UISteeringWheelController;

class MobileButtons : public engine::Behaviour {
  VELKARO_COMPONENT(MobileButtons)
public:
  MobileButtons() = default;
  MobileButtons(const MobileButtons&) = default;

  // Process-wide values.
  VELKARO_PROCESS_VALUE(MobileButtons, int, index, 0);  // the control mode the controls apply

  engine::Ref<UIController> gasButton, brakeButton, leftButton, rightButton, handbrakeButton, NOSButton;
  engine::Ref<UISteeringWheelController> steeringWheel;
  engine::Ref<engine::RectTransform> b_place;  // where the brake goes when tilting steers
  engine::Vector2 VC;                          // the brake's shift beside the steering buttons
  engine::Vector2 orgBrakeButtonPos;

  void ChangeController(int mode);
  void changemycontrolok();

  // The sideways tilt this frame, in g: the device's, or the steering keys' (+-0.7).
  static float tilt();

protected:
  void start() override;
  void update() override;

private:
  void showWidgets();
  void feedCars() const;
};

}  // namespace game
