/*
 * Tracks the player's progress along the waypoints and decides from the distance to the current
 * one whether to show the warning. Each update first judges the distance stored by the previous
 * update, then measures a new one and moves on if the waypoint is near enough. Touching the
 * waypoint's trigger moves on as well.
 */
#include "game/race/wrong_path.h"

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/ui/graphic.h"
#include "game/race/vehicle/ai_car_controller.h"

namespace game {

void wrongPath::awake() {
  if (!waypointsContainer) waypointsContainer = engine::findObjectOfType<AIWaypointsContainer>();
}

engine::Transform* wrongPath::currentTarget() const {
  if (!waypointsContainer || currentWaypoint < 0) return nullptr;
  const auto& list = waypointsContainer->waypoints;
  // The index may equal the list's size once the route is finished, hence the bound check before
  // the access.
  return std::size_t(currentWaypoint) < list.size() ? list[std::size_t(currentWaypoint)].get() : nullptr;
}

void wrongPath::advance() {
  currentWaypoint += 1;
  totalWaypointPassed += 1;
}

void wrongPath::show(bool wrong) {
  if (wrongway) wrongway->text = wrong ? "Wrong Way!" : "";
}

// Diff is the distance to beat, againDiff the one last recorded while approaching. With both at
// 300, readings of 290 and 285 lower againDiff only; 288 then sets Diff to 285, and 291 exceeds it
// and warns. One rising reading is thus not enough after an approach.
void wrongPath::wrongwayCheck() {
  const float d = WrongWayCounter;
  if (d <= 100) {
    show(false);
    return;
  }
  if (d > Diff) {
    againDiff = d;
    Diff = d;
    show(true);
  } else {
    show(false);
  }
  if (againDiff <= d)
    Diff = againDiff;
  else
    againDiff = d;
}

void wrongPath::update() {
  // The track's route is active from the race's first frame on; at creation it may not have been.
  if (!waypointsContainer) waypointsContainer = engine::findObjectOfType<AIWaypointsContainer>();
  engine::Transform* target = currentTarget();
  if (!target) {
    // Past the last waypoint the index is not moved on: there is nothing left to head for.
    show(false);
    return;
  }
  wrongwayCheck();
  const engine::Vector3 car = transform()->position();
  const engine::Vector3 w = target->position();
  WrongWayCounter = transform()->inverseTransformPoint({w.x, car.y, w.z}).magnitude();
  if (WrongWayCounter < float(nextWaypointPassRadius)) {
    // The next waypoint has its own distances, so the comparison starts again from 0.
    Diff = 0;
    advance();
  }
}

void wrongPath::onTriggerEnter(engine::Collider& other) {
  engine::Transform* target = currentTarget();
  // Compared by name, so waypoints need distinct names for a touch to count for the right one.
  if (target && other.gameObject()->name() == target->gameObject()->name()) advance();
}

// The message does not outlive the car that shows it.
void wrongPath::onDisable() { show(false); }

VELKARO_REGISTER(wrongPath) {
  r.field("waypointsContainer", &wrongPath::waypointsContainer);
  r.field("currentWaypoint", &wrongPath::currentWaypoint);
  r.field("totalWaypointPassed", &wrongPath::totalWaypointPassed);
  r.field("nextWaypointPassRadius", &wrongPath::nextWaypointPassRadius);
  r.field("WrongWayCounter", &wrongPath::WrongWayCounter);
  r.field("Diff", &wrongPath::Diff);
  r.field("againDiff", &wrongPath::againDiff);
  r.field("wrongway", &wrongPath::wrongway);
  r.op("wrongwayCheck", &wrongPath::wrongwayCheck);
}

}  // namespace game
