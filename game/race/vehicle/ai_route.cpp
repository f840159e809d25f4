#include "game/race/vehicle/ai_route.h"

#include "engine/core/registry.h"
#include "engine/core/transform.h"

namespace game {

VELKARO_REGISTER(AIWaypointsContainer) {
  r.field("waypoints", &AIWaypointsContainer::waypoints);
}

VELKARO_REGISTER(AIBrakeZone) {
  r.field("targetSpeed", &AIBrakeZone::targetSpeed);
}

}  // namespace game
