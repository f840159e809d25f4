// RaceKeys: the race's own keys (key_bindings.h): pause presses the pause button while it is shown
// and pressable and the race is neither paused nor decided, camera cycles the chase camera's
// views, and rescue puts the player's car back on the road: at the last waypoint of its route it
// passed (where it started, before the first), upright, heading for the next waypoint, at rest.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

class RaceKeys : public engine::Behaviour {
  VELKARO_COMPONENT(RaceKeys)
public:
  RaceKeys() = default;
  RaceKeys(const RaceKeys&) = default;

  engine::Ref<engine::Button> pauseButton;
  engine::Vector3 startPosition;  // the player's car at the race's first frame
  engine::Quaternion startRotation = engine::Quaternion::identity();

  // Puts the player's car back on the road (the rescue key's work).
  void Rescue();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
