// UIController: an on-screen driving button (gas, brake, handbrake, steering, nitro). The nitro
// button's controller is the car's boost input while `pressing`; `needleSpeedControl` marks the
// speed needle's nitro push after a release.
#pragma once

#include "engine/core/component.h"

namespace game {

class UIController : public engine::Behaviour {
  VELKARO_COMPONENT(UIController)
public:
  UIController() = default;
  UIController(const UIController&) = default;

  float input = 0;  // 0..1
  bool pressing = false;
  bool needleSpeedControl = false;
};

}  // namespace game
