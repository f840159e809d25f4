/*
 * Builds the trigger boxes that slow the computer drivers and registers the fields of the route
 * types.
 */
#include "game/race/vehicle/ai_route.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"

namespace game {

engine::GameObject* addBrakeZone(engine::Transform* parent, engine::Vector3 center, engine::Quaternion rotation,
                                 engine::Vector3 size, float targetSpeed) {
  engine::GameObject* go = engine::GameObject::create("Brake Zone", parent);
  go->transform()->setPositionAndRotation(center, rotation);
  // As a trigger the box lets cars through and still reports them, which is what AICarController's
  // onTriggerEnter() and onTriggerExit() wait for.
  go->addComponent<engine::BoxCollider>(size)->setIsTrigger(true);
  go->addComponent<AIBrakeZone>()->targetSpeed = targetSpeed;
  return go;
}

VELKARO_REGISTER(AIWaypointsContainer) {
  r.field("waypoints", &AIWaypointsContainer::waypoints);
}

VELKARO_REGISTER(AIBrakeZone) {
  r.field("targetSpeed", &AIBrakeZone::targetSpeed);
}

}  // namespace game
