// AICarController: the computer driver of an opponent car, and AIWaypointsContainer, the route it
// follows. For now only what the race's standings and wrong-way check read: the published progress
// of a driver and the ordered waypoints of a route; the driving itself comes with the driver.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace game {

class AICarController : public engine::Behaviour {
  VELKARO_COMPONENT(AICarController)
public:
  AICarController() = default;
  AICarController(const AICarController&) = default;

  float RemainsDistance = 0;  // published: distance to the waypoint after the current one
  int wayPointName = 0;       // published: number parsed from the current waypoint's name
};

class AIWaypointsContainer : public engine::Behaviour {
  VELKARO_COMPONENT(AIWaypointsContainer)
public:
  AIWaypointsContainer() = default;
  AIWaypointsContainer(const AIWaypointsContainer&) = default;

  std::vector<engine::Ref<engine::Transform>> waypoints;  // in driving order
};

}  // namespace game
