// UIController: an on-screen driving button (gas, brake, handbrake, steering, nitro). Its `input`
// ramps up while it is pressed, by a finger or the mouse on it or by its action's keys
// (key_bindings.h), at UIButtonSensitivity x 5 per second (full after 1/15 s with the shipped 3),
// and falls at UIButtonGravity per second once let go (from full to 0 in 0.2 s with 5); hidden or
// disabled it reads 0. The nitro button's controller is the car's boost input while `pressing`;
// `needleSpeedControl` marks the speed needle's nitro push after a release.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_events.h"
#include "game/state/process_values.h"

namespace game {

class UIController : public engine::Behaviour, public engine::PointerHandler {
  VELKARO_COMPONENT(UIController)
public:
  UIController() = default;
  UIController(const UIController&) = default;

  // Process-wide values.
  // The button that started last
  VELKARO_PROCESS_VALUE(UIController, engine::Ref<UIController>, instance);

  float input = 0;  // 0..1
  bool pressing = false;
  bool needleSpeedControl = false;
  std::string action;  // the keys that press it too ("gas"); empty: none

  void OnPress(bool press) { pressing = press; }
  // Pressed by a pointer or a key this frame.
  bool held() const;

  engine::PointerEventMask handledPointerEvents() const override;
  void onPointerDown(const engine::PointerEventData&) override { pressing = true; }
  void onPointerUp(const engine::PointerEventData&) override { pressing = false; }

protected:
  void start() override;
  void update() override;
  void onDisable() override;
};

}  // namespace game
