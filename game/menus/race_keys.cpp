/*
 * Checks three key bindings each frame. Pause and camera are handed to the button and the chase
 * camera that do the work; the rescue is worked out here. It takes a place and a facing from the
 * car's route, or the pose saved at the start, finds the ground there, moves the car and stops it.
 * That pose has to be saved before the car drives off.
 */
#include "game/menus/race_keys.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/selectable.h"
#include "game/menus/buttons_script.h"
#include "game/menus/key_bindings.h"
#include "game/race/chase_camera.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/race/wrong_path.h"

namespace game {

namespace {

engine::GameObject* playerCar() { return engine::findWithTag("Player"); }

// Facing from `from` towards `to` on the level, or `otherwise` when they stand on one spot.
engine::Quaternion heading(engine::Vector3 from, engine::Vector3 to, engine::Quaternion otherwise) {
  const float dx = to.x - from.x, dz = to.z - from.z;
  // Points this close give no usable direction.
  if (std::fabs(dx) + std::fabs(dz) < 1e-3f) return otherwise;
  // With x first, atan2 measures the turn from the z axis: dx = 1, dz = 0 gives 90 degrees, and
  // straight along z gives 0. Leaving the height out keeps the car upright on slopes.
  return engine::Quaternion::euler(0, std::atan2(dx, dz) * engine::Mathf::kRad2Deg, 0);
}

// The road under a point: the ground a ray from above meets (cars left out), else the point.
engine::Vector3 onTheGround(engine::Vector3 at) {
  // Sets the car slightly above the surface rather than into it.
  const engine::Vector3 lift{0, 0.4f, 0};
  // The ray starts 20 above the point and reaches 60 down, so it meets ground as far as 40 below.
  // The mask leaves out the vehicle layer, and the tag test below also passes over parts of the
  // player's car on other layers.
  for (const engine::RaycastHit& h : engine::Physics::raycastAll(at + engine::Vector3{0, 20, 0}, {0, -1, 0}, 60,
                                                                 engine::kDefaultRaycastLayers & ~VehicleSettings::instance().vehicleLayer,
                                                                 engine::QueryTriggers::Ignore))
    if (!h.root() || !h.root()->compareTag("Player")) return h.point + lift;
  return at + lift;
}

}  // namespace

void RaceKeys::start() {
  if (engine::GameObject* car = playerCar()) {
    startPosition = car->transform()->position();
    startRotation = car->transform()->rotation();
  }
}

void RaceKeys::update() {
  // Once paused or decided the panel's own buttons lead on; a second pause would freeze it again.
  const ButtonsScript* handler = ButtonsScript::instance.get();
  // With no handler the race counts as running, and the key works.
  const bool settled = handler && (handler->pauseboolqev || handler->compeleteboolqev || handler->failboolqev);
  // Goes through the button itself, so the key does just what a tap would.
  if (KeyBindings::pressed("pause") && !settled && pauseButton && pauseButton->isActiveAndEnabled() &&
      pauseButton->isInteractable())
    pauseButton->press();
  if (KeyBindings::pressed("camera"))
    if (auto* chase = engine::findObjectOfType<ChaseCamera>()) chase->ChangeCamera();
  if (KeyBindings::pressed("rescue")) Rescue();
}

void RaceKeys::Rescue() {
  engine::GameObject* car = playerCar();
  if (!car) return;
  // Stays in use when the car has no route or hasn't passed a waypoint yet.
  engine::Vector3 at = startPosition;
  engine::Quaternion facing = startRotation;
  const wrongPath* route = car->getComponent<wrongPath>();
  if (route && route->waypointsContainer) {
    const auto& points = route->waypointsContainer->waypoints;
    const int next = route->currentWaypoint;
    // currentWaypoint is the one ahead, so the last one passed is one less: with next = 3 the car
    // is put at point 2, facing point 3. The size test and the null test guard against a shortened
    // list and empty entries.
    if (next > 0 && next - 1 < int(points.size()) && points[std::size_t(next - 1)]) {
      at = points[std::size_t(next - 1)]->position();
      facing = next < int(points.size()) && points[std::size_t(next)]
                   ? heading(at, points[std::size_t(next)]->position(), facing)
                   : heading(points[std::size_t(next - 1)]->position(), at, facing);
    } else if (!points.empty() && points[0]) {
      // Keeps the starting place but turns the car towards the first waypoint.
      facing = heading(at, points[0]->position(), facing);
    }
  }
  car->transform()->setPositionAndRotation(onTheGround(at), facing);
  // Moving the car doesn't take away its speed; without this it would drive or spin on from the
  // new place.
  if (auto* body = car->getComponent<engine::Rigidbody>()) {
    body->setVelocity({});
    body->setAngularVelocity({});
  }
}

VELKARO_REGISTER(RaceKeys) {
  r.field("pauseButton", &RaceKeys::pauseButton);
  r.field("startPosition", &RaceKeys::startPosition);
  r.field("startRotation", &RaceKeys::startRotation);
  r.op("Rescue", &RaceKeys::Rescue);
}

}  // namespace game
