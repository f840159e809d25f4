// The route the computer drivers (ai_car_controller.h) follow. AIWaypointsContainer holds the
// waypoints in the order of travel; a route is closed, the last leading back to the first. A map
// with several tracks keeps each track's container under its track root and activates only the
// chosen root, so "the first active container" is the route of the race. AIBrakeZone marks a
// trigger volume in which the drivers ease off to its target speed (km/h, 50 by default).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class AIWaypointsContainer : public engine::Component {
  VELKARO_COMPONENT(AIWaypointsContainer)
public:
  AIWaypointsContainer() = default;
  AIWaypointsContainer(const AIWaypointsContainer&) = default;

  std::vector<engine::Ref<engine::Transform>> waypoints;
};

class AIBrakeZone : public engine::Component {
  VELKARO_COMPONENT(AIBrakeZone)
public:
  AIBrakeZone() = default;
  AIBrakeZone(const AIBrakeZone&) = default;

  float targetSpeed = 50;  // km/h
};

// A brake zone: a trigger box of `size` centred at `center` and turned by `rotation`, under `parent`.
engine::GameObject* addBrakeZone(engine::Transform* parent, engine::Vector3 center, engine::Quaternion rotation,
                                 engine::Vector3 size, float targetSpeed);

}  // namespace game
