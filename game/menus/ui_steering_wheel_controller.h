// UISteeringWheelController: the on-screen steering wheel. A finger (or the mouse) on the wheel
// turns it as it circles the centre, up to 270 degrees either way; a touch within 5 units of the
// centre holds it; released, it springs back 20 degrees a frame. `input` is the turn over the full
// lock (135 degrees: 0.5), rounded to two decimals. Runs only while the vehicle settings steer with
// the wheel; its image is `steeringWheelTexture`, on the wheel's own object. On a keyboard the
// steering keys turn it (keyboardTurnSpeed degrees a second) while no finger holds it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace engine

namespace game {

class UISteeringWheelController : public engine::Behaviour {
  VELKARO_COMPONENT(UISteeringWheelController)
public:
  UISteeringWheelController() = default;
  UISteeringWheelController(const UISteeringWheelController&) = default;

  engine::Ref<engine::Image> steeringWheelTexture;
  float input = 0;               // -1..1
  float steeringWheelAngle = 0;  // degrees, positive to the right
  float steeringWheelMaximumsteerAngle = 270;
  float steeringWheelResetPosSpeed = 20;  // degrees per frame
  float steeringWheelCenterDeadZoneRadius = 5;
  engine::Ref<engine::RectTransform> steeringWheelRect;
  engine::Ref<engine::CanvasGroup> steeringWheelCanvasGroup;
  float steeringWheelTempAngle = 0, steeringWheelNewAngle = 0;
  bool steeringWheelPressed = false;
  engine::Vector2 steeringWheelCenter, steeringWheelTouchPos;
  float keyboardTurnSpeed = 1080;  // degrees a second while a steering key is held

  bool isSteeringWheelPressed() const { return steeringWheelPressed; }

protected:
  void update() override;
  void onDisable() override;

private:
  void bindTouches();
  void turn();
  float touchAngle() const;
};

}  // namespace game
