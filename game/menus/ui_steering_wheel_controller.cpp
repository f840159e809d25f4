/*
 * Turns drags around an on-screen wheel, or the steering keys, into a steering value. The event
 * handlers just store the touch state; update binds them once, refreshes the wheel's centre and
 * then calls turn, which does the work in one place per frame. There the wheel angle is changed by
 * touch, keys or spring-back, and the image's rotation and `input` are derived from it.
 */
#include "game/menus/ui_steering_wheel_controller.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/menus/key_bindings.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace game {

using engine::Mathf::clamp;

float UISteeringWheelController::touchAngle() const {
  return engine::Vector2::angle({0, 1}, steeringWheelTouchPos - steeringWheelCenter);
}

void UISteeringWheelController::bindTouches() {
  engine::GameObject* wheel = steeringWheelTexture->gameObject();
  steeringWheelRect = wheel->getComponent<engine::RectTransform>();
  steeringWheelCanvasGroup = wheel->getComponent<engine::CanvasGroup>();
  auto* trigger = wheel->getComponent<engine::EventTrigger>();
  if (!trigger) trigger = wheel->addComponent<engine::EventTrigger>();
  // The handlers hold the wheel by handle: the trigger may outlive this component.
  engine::Ref<UISteeringWheelController> self = this;
  trigger->addHandler(engine::EventTriggerType::PointerDown, [self](const engine::PointerEventData& e) {
    if (!self) return;
    self->steeringWheelPressed = true;
    self->steeringWheelTouchPos = e.position;
    // The angle at the grab becomes the base that turn() measures from, so the wheel does not jump
    // to the finger.
    self->steeringWheelTempAngle = self->touchAngle();
  });
  trigger->addHandler(engine::EventTriggerType::Drag, [self](const engine::PointerEventData& e) {
    if (self) self->steeringWheelTouchPos = e.position;
  });
  trigger->addHandler(engine::EventTriggerType::PointerUp, [self](const engine::PointerEventData&) {
    if (self) self->steeringWheelPressed = false;
  });
}

void UISteeringWheelController::update() {
  if (!VehicleSettings::instance().useSteeringWheelForSteering) return;
  // The rect found by bindTouches doubles as the sign that binding is done; later frames then do
  // not add the handlers a second time.
  if (!steeringWheelRect && steeringWheelTexture) bindTouches();
  engine::GameObject* wheel = steeringWheelTexture ? steeringWheelTexture->gameObject() : nullptr;
  if (!steeringWheelCanvasGroup || !steeringWheelRect) {
    if (wheel) wheel->setActive(false);
    return;
  }
  if (!wheel->activeSelf()) wheel->setActive(true);
  // The centre follows the layout, so a resized window keeps the wheel turning about its middle.
  if (auto frame = engine::screenFrameOf(*wheel)) steeringWheelCenter = frame->origin;
  // Has to follow the refresh of the centre, since the touch angle and the dead zone are both
  // measured from it.
  turn();
}

void UISteeringWheelController::turn() {
  const float lock = steeringWheelMaximumsteerAngle;
  // Both keys held cancel out to 0, which lets the wheel spring back as if neither were held.
  const float keys = float(KeyBindings::held("right")) - float(KeyBindings::held("left"));
  if (!steeringWheelPressed && keys != 0) {
    steeringWheelAngle = clamp(steeringWheelAngle + keys * keyboardTurnSpeed * engine::Time::deltaTime(), -lock, lock);
  } else if (!steeringWheelPressed) {
    if (steeringWheelAngle != 0) {
      // A remainder smaller than one step is set to 0, because a full step would overshoot and the
      // wheel would swing about the middle. With a step of 20, an angle of 50 goes to 30, 10 and
      // then 0.
      if (std::fabs(steeringWheelAngle) < steeringWheelResetPosSpeed) {
        steeringWheelAngle = 0;
        return;
      }
      steeringWheelAngle -= std::copysign(steeringWheelResetPosSpeed, steeringWheelAngle);
    }
  } else {
    steeringWheelNewAngle = touchAngle();
    if ((steeringWheelTouchPos - steeringWheelCenter).magnitude() > steeringWheelCenterDeadZoneRadius) {
      const float d = steeringWheelNewAngle - steeringWheelTempAngle;
      // Turning clockwise, the angle from straight up grows on the right and shrinks on the left,
      // so the sign depends on the side. On the right, 30 to 50 adds 20; on the left, 50 to 30
      // gives d = -20, and subtracting it adds 20 too.
      if (steeringWheelTouchPos.x > steeringWheelCenter.x) steeringWheelAngle += d;
      else steeringWheelAngle -= d;
    }
    steeringWheelAngle = clamp(steeringWheelAngle, -lock, lock);
    // The base moves on even inside the dead zone, where tiny movements swing the angle widely;
    // otherwise that whole swing would be applied at once on leaving it.
    steeringWheelTempAngle = steeringWheelNewAngle;
  }
  steeringWheelRect->rotation = -steeringWheelAngle;
  // At 100 degrees of a 270 lock this is 37.04, rounded to 37, so 0.37. The lock must stay above
  // 0, as it is the divisor.
  input = engine::Mathf::roundHalfEven(steeringWheelAngle / lock * 100) / 100;
}

// The wheel angle is kept, so after enabling again the wheel springs back from where it stood.
void UISteeringWheelController::onDisable() {
  input = 0;
  steeringWheelPressed = false;
}

VELKARO_REGISTER(UISteeringWheelController) {
  r.field("steeringWheelTexture", &UISteeringWheelController::steeringWheelTexture);
  r.field("input", &UISteeringWheelController::input);
  r.field("steeringWheelAngle", &UISteeringWheelController::steeringWheelAngle);
  r.field("steeringWheelMaximumsteerAngle", &UISteeringWheelController::steeringWheelMaximumsteerAngle);
  r.field("steeringWheelResetPosSpeed", &UISteeringWheelController::steeringWheelResetPosSpeed);
  r.field("steeringWheelCenterDeadZoneRadius", &UISteeringWheelController::steeringWheelCenterDeadZoneRadius);
  r.field("steeringWheelRect", &UISteeringWheelController::steeringWheelRect);
  r.field("steeringWheelCanvasGroup", &UISteeringWheelController::steeringWheelCanvasGroup);
  r.field("steeringWheelTempAngle", &UISteeringWheelController::steeringWheelTempAngle);
  r.field("steeringWheelNewAngle", &UISteeringWheelController::steeringWheelNewAngle);
  r.field("steeringWheelPressed", &UISteeringWheelController::steeringWheelPressed);
  r.field("steeringWheelCenter", &UISteeringWheelController::steeringWheelCenter);
  r.field("steeringWheelTouchPos", &UISteeringWheelController::steeringWheelTouchPos);
  r.field("keyboardTurnSpeed", &UISteeringWheelController::keyboardTurnSpeed);
  r.op("isSteeringWheelPressed", &UISteeringWheelController::isSteeringWheelPressed);
}

}  // namespace game
