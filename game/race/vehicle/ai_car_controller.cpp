/*
 * Turns a waypoint route into the pedals and steering of one car, one physics step at a time.
 * fixedUpdate() calls navigation() for the wanted steering, gas and brake, then rays() to measure
 * obstacles, then applyInputs() to hand the result to the CarController, and last the stuck check,
 * which may flip the car's direction. Because rays() runs after navigation(), the swerve used in a
 * step was measured in the step before. The functions in rules hold the arithmetic and touch no
 * component; car.direction is written both here and by the CarController.
 */
#include "game/race/vehicle/ai_car_controller.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/race/vehicle/ai_route.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/car_wheel.h"

namespace game {

using engine::Mathf::clamp;
using engine::Mathf::clamp01;
using engine::Mathf::lerp;
using engine::Quaternion;
using engine::Vector3;

namespace rules {

WaypointNumber waypointNumber(std::string_view name) {
  if (name.size() >= 4 && name.size() < 10) return {0, WaypointNameFault::NoNumberPlace};
  std::string_view text = name.size() < 4 ? name : name.substr(9);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // from_chars takes a minus sign but no plus, so "+7" would fail without this.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The test on end rejects trailing text such as "12b", and a number too large for int comes back
  // as an error; both give value 0 with a fault.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {0, WaypointNameFault::NotANumber};
  return {value, WaypointNameFault::None};
}

float rayShare(float weight, float hitDistance, float rayLength) { return lerp(weight, 0, hitDistance / rayLength); }

float routeSteer(Vector3 localDirection) { return clamp(localDirection.x * 1.5f, -1, 1); }

// With route 0.4 and rays -0.3 the car steers 0.1 forward and -0.1 in reverse. A strong obstacle
// drops the route term only while driving forward; in reverse both terms stay in.
float steer(int direction, bool ignoreWaypointNow, float routeSteering, float rayInput) {
  float s;
  if (direction == 1)
    s = ignoreWaypointNow ? rayInput : routeSteering + rayInput;
  else
    s = -routeSteering - rayInput;
  return clamp(s, -1, 1);
}

Pedals pedals(float speed, float steerInput, float rayInput, float routeSteering, bool changingGear, bool inBrakeZone,
              float zoneSpeed) {
  Pedals p;
  if (inBrakeZone && !(zoneSpeed > 0)) {
    p.brake = 1;
    p.zoneFault = true;
    return p;
  }
  // Outside a zone the brake follows the steering from 25 km/h on: 0.8 of lock brakes 0.2. In a
  // zone of 50 it grows with the excess, so 75 gives 0.5 and 100 gives 1.
  if (!inBrakeZone)
    p.brake = speed >= 25 ? lerp(0, 0.25f, std::fabs(steerInput)) : 0.0f;
  else
    p.brake = lerp(0, 1, (speed - zoneSpeed) / zoneSpeed);
  // A shift cuts the gas whatever else holds. In a zone of 50 the gas falls from 1 at standstill
  // to 0 at 50, just where the brake begins. Elsewhere, from 10 km/h on, a full route steer costs
  // 0.2.
  if (changingGear)
    p.gas = 0;
  else if (!inBrakeZone)
    p.gas = speed < 10 ? 1.0f : clamp(1 + std::fabs(rayInput) / 5 - std::fabs(routeSteering) / 5, 0.5f, 1);
  else
    p.gas = lerp(1, 0, speed / zoneSpeed);
  return p;
}

// With a limit of 200 the inner lerp gives 1 at 180 and 0.5 at 190, so 190 halves the gas. The
// caller must rule out a limit of 0, which would divide by zero.
float limitedGas(float gas, float speed, float maximumSpeed) {
  return gas * clamp01(lerp(10, 0, speed / maximumSpeed));
}

// The time is not cleared when the car starts to move: short stops add up until it reaches 25 km/h
// or the total reaches 6 s. Reversing faster than 5 km/h also stops the count, so a car that backs
// away freely keeps reversing until 25 km/h.
Stuck stuckStep(Stuck s, float speed, float forwardVelocity, float stepSeconds) {
  if (speed <= 5 && forwardVelocity < 1) s.resetTime += stepSeconds;
  // Repeated on every step past 4 s: a gear change finishing in the CarController sets direction
  // to 1, and this puts the reverse back.
  if (s.resetTime >= 4) s.direction = -1;
  if (s.resetTime < 6 && speed < 25) return s;
  s.direction = 1;
  s.resetTime = 0;
  return s;
}

}  // namespace rules

void AICarController::awake() {
  instance = this;
  triggercrossed = false;
}

void AICarController::start() {
  carController = getComponent<CarController>();
  rigid = getComponent<engine::Rigidbody>();
  // Makes the CarController skip the keyboard and its own choice of reverse, leaving that to the
  // stuck check here.
  if (carController) carController->AIController = true;
  waypointsContainer = engine::findObjectOfType<AIWaypointsContainer>();

  engine::GameObject* holder = engine::GameObject::create("Navigator");
  holder->transform()->setParent(transform(), false);
  holder->transform()->setLocalPosition({});
  auto* agent = holder->addComponent<engine::NavMeshAgent>();
  agent->radius = 2.0f;
  agent->speed = 1.0f;
  agent->height = 1.1f;
  agent->avoidancePriority = 99;
  // The agent walks its own holder at its own speed, so the crowd sees every car as a slow walker
  // at its front axle (where the driver puts it back each frame); the car moves by its wheels.
  agent->updatePosition = true;
  agent->updateRotation = false;
  navigatorObject = holder;
  navigator = agent;
}

void AICarController::update() {
  if (!navigatorObject || !carController || !carController->FrontLeftWheelCollider) return;
  const Vector3 wheel = carController->FrontLeftWheelCollider->transform()->localPosition();
  navigatorObject->transform()->setLocalPosition({0, wheel.y, wheel.z});
}

void AICarController::fixedUpdate() {
  CarController* car = carController.get();
  // After setEndBool() the inputs written last stay in the car, since this driver stops writing
  // without clearing them.
  if (!car || !car->canControl || triggercrossed) return;
  const float dt = engine::Time::deltaTime();
  if (!navigation(*car)) return;
  rays(*car);
  applyInputs(*car, dt);

  const float forward = rigid ? transform()->inverseTransformDirection(rigid->velocity()).z : 0.0f;
  const rules::Stuck stuck = rules::stuckStep({resetTime, car->direction}, car->speed, forward, dt);
  resetTime = stuck.resetTime;
  car->direction = stuck.direction;
}

bool AICarController::navigation(CarController& car) {
  if (!waypointsContainer) {
    spdlog::error("Waypoints Container Couldn't Found!");
    setEnabled(false);
    return false;
  }
  const auto& waypoints = waypointsContainer->waypoints;
  if (waypoints.empty()) {
    spdlog::error("Waypoints Container Doesn't Have Any Waypoints!");
    setEnabled(false);
    return false;
  }
  const int count = int(waypoints.size());
  currentWaypoint = std::clamp(currentWaypoint, 0, count - 1);
  engine::Transform* waypoint = waypoints[std::size_t(currentWaypoint)].get();
  if (!waypoint) return true;  // a waypoint destroyed under the route: the car carries on as it was
  const Vector3 position = transform()->position();
  const Vector3 target = waypoint->position();
  // The target is moved to the car's own height, so a height difference does not count in the pass
  // test: a waypoint 30 units off and 30 above measures 30, not 42.
  const Vector3 localTarget = transform()->inverseTransformPoint({target.x, position.y, target.z});

  engine::NavMeshAgent* agent = navigator.get();
  const bool onMesh = agent && agent->isOnNavMesh();
  // A proposal well below the agent's speed is none: no path yet, or the crowd holds it back.
  const Vector3 desired = onMesh ? agent->desiredVelocity() : Vector3{};
  float route;
  if (onMesh && desired.magnitude() >= 0.25f * agent->speed) {
    route = rules::routeSteer(transform()->inverseTransformDirection(desired));
  } else {
    if (!onMesh && !offMeshLogged_)
      spdlog::warn("{}: the navigator is off the navigation mesh; steering straight for the waypoints",
                   gameObject()->name());
    offMeshLogged_ = offMeshLogged_ || !onMesh;
    route = rules::routeSteer(localTarget.normalized());
  }

  // Read before the pass test below may move on, so the number and RemainsDistance belong to the
  // same current waypoint for the whole step.
  readProgressNumber(waypoint->gameObject()->name());

  // Asked again only when it changes or the agent lost its way: a new request replans the path.
  if (onMesh && (agent->destination() != target || (!agent->hasPath() && !agent->pathPending())))
    agent->setDestination(target);

  steerInput = rules::steer(car.direction, ignoreWaypointNow, route, rayInput);
  const rules::Pedals p = rules::pedals(car.speed, steerInput, rayInput, route, car.changingGear, inBrakeZone,
                                        maximumSpeedInBrakeZone);
  if (p.zoneFault && !zoneFaultLogged_)
    spdlog::warn("{}: a brake zone's target speed of {} km/h; braking to a stop", gameObject()->name(),
                 maximumSpeedInBrakeZone);
  zoneFaultLogged_ = zoneFaultLogged_ || p.zoneFault;
  brakeInput = p.brake;
  gasInput = p.gas;

  const engine::Transform* next = waypoints[std::size_t((currentWaypoint + 1) % count)].get();
  if (next) RemainsDistance = Vector3::distance(position, next->position());

  // At most one waypoint is passed per step. On a route of 12, passing index 11 brings back index
  // 0 and adds a lap.
  if (localTarget.magnitude() < float(nextWaypointPassRadius)) {
    currentWaypoint += 1;
    totalWaypointPassed += 1;
    if (currentWaypoint >= count) {
      currentWaypoint = 0;
      lap += 1;
    }
  }
  return true;
}

void AICarController::readProgressNumber(std::string_view name) {
  const rules::WaypointNumber n = rules::waypointNumber(name);
  if (n.fault == rules::WaypointNameFault::None) {
    wayPointName = n.value;
    return;
  }
  if (badNameLogged_ == name) return;
  badNameLogged_ = name;
  spdlog::warn("{}: the waypoint name \"{}\" carries no progress number{}; keeping {}", gameObject()->name(), name,
               n.fault == rules::WaypointNameFault::NoNumberPlace ? " (4 to 9 characters)" : "", wayPointName);
}

void AICarController::rays(const CarController& car) {
  const Vector3 at = transform()->position();
  const float height = car.FrontLeftWheelCollider ? car.FrontLeftWheelCollider->transform()->position().y : at.y;
  const Vector3 origin{at.x, height, at.z};
  const Vector3 forward = transform()->forward(), up = transform()->up();
  auto turned = [&](float degrees) { return Quaternion::angleAxis(degrees, up) * forward; };
  struct Look {
    float degrees;
    int length;
    float weight;
  };
  // Each pair carries opposite weights, so a hit turns the car away from its side and equal hits
  // on both sides cancel. The wide pair weighs half as much as the others.
  const Look looks[] = {{25, wideRayLength, -0.5f}, {-25, wideRayLength, 0.5f}, {7, tightRayLength, -1},
                        {-7, tightRayLength, 1},     {90, sideRayLength, -1},    {-90, sideRayLength, 1}};
  constexpr std::size_t kLooks = std::size(looks);
  engine::RayQuery queries[kLooks];
  for (std::size_t k = 0; k < kLooks; ++k) queries[k] = {origin, turned(looks[k].degrees), float(looks[k].length)};
  // The nearest solid hit that is not part of this car; triggers are seen through.
  engine::RaycastHit hits[kLooks];
  raycasting = engine::Physics::raycastFan(queries, hits, obstacleLayers, engine::QueryTriggers::Ignore, rigid.get()) > 0;
  float sum = 0;
  for (std::size_t k = 0; k < kLooks; ++k)
    if (hits[k].collider) sum += rules::rayShare(looks[k].weight, hits[k].distance, float(looks[k].length));
  rayInput = raycasting ? sum : 0.0f;
  // A single tight ray hit at 5 of 20 gives 0.75 and takes over from the route; at 12 it gives 0.4
  // and is just added. One wide ray alone tops out at 0.5 and does not get there.
  ignoreWaypointNow = raycasting && std::fabs(rayInput) > 0.5f;
}

void AICarController::applyInputs(CarController& car, float dt) {
  const bool forward = car.direction == 1;
  if (forward && limitSpeed && !(maximumSpeed > 0)) {
    if (!limitFaultLogged_)
      spdlog::warn("{}: a speed limit of {} km/h; braking to a stop", gameObject()->name(), maximumSpeed);
    limitFaultLogged_ = true;
    car.gasInput = 0;
    car.brakeInput = 1;
  } else if (forward) {
    car.gasInput = limitSpeed ? rules::limitedGas(gasInput, car.speed, maximumSpeed) : gasInput;
    car.brakeInput = brakeInput;
  } else {
    car.gasInput = 0;
    car.brakeInput = gasInput;  // the car reverses on its brake channel
  }
  // Smoothing closes a share of the gap per step: at a step of 0.02 s that is 0.4, so a jump from
  // 0 to 1 goes 0.4, 0.64, 0.78.
  car.steerInput = smoothedSteer ? lerp(car.steerInput, steerInput, dt * 20) : steerInput;
}

void AICarController::setEndBool() { triggercrossed = true; }

void AICarController::onTriggerEnter(engine::Collider& other) {
  if (const auto* zone = other.getComponent<AIBrakeZone>()) {
    inBrakeZone = true;
    maximumSpeedInBrakeZone = zone->targetSpeed;
  }
}

void AICarController::onTriggerExit(engine::Collider& other) {
  if (other.getComponent<AIBrakeZone>()) {
    inBrakeZone = false;
    // pedals() does not look at the zone speed once inBrakeZone is false, so the 0 here does not
    // count as a zone fault.
    maximumSpeedInBrakeZone = 0;
  }
}

VELKARO_REGISTER(AICarController) {
  r.field("carController", &AICarController::carController);
  r.field("rigid", &AICarController::rigid);
  r.field("waypointsContainer", &AICarController::waypointsContainer);
  r.field("currentWaypoint", &AICarController::currentWaypoint);
  r.field("obstacleLayers", &AICarController::obstacleLayers);
  r.field("wideRayLength", &AICarController::wideRayLength);
  r.field("tightRayLength", &AICarController::tightRayLength);
  r.field("sideRayLength", &AICarController::sideRayLength);
  r.field("rayInput", &AICarController::rayInput);
  r.field("raycasting", &AICarController::raycasting);
  r.field("resetTime", &AICarController::resetTime);
  r.field("steerInput", &AICarController::steerInput);
  r.field("gasInput", &AICarController::gasInput);
  r.field("brakeInput", &AICarController::brakeInput);
  r.field("limitSpeed", &AICarController::limitSpeed);
  r.field("maximumSpeed", &AICarController::maximumSpeed);
  r.field("smoothedSteer", &AICarController::smoothedSteer);
  r.field("maximumSpeedInBrakeZone", &AICarController::maximumSpeedInBrakeZone);
  r.field("inBrakeZone", &AICarController::inBrakeZone);
  r.field("lap", &AICarController::lap);
  r.field("totalWaypointPassed", &AICarController::totalWaypointPassed);
  r.field("nextWaypointPassRadius", &AICarController::nextWaypointPassRadius);
  r.field("ignoreWaypointNow", &AICarController::ignoreWaypointNow);
  r.field("navigator", &AICarController::navigator);
  r.field("navigatorObject", &AICarController::navigatorObject);
  r.field("RemainsDistance", &AICarController::RemainsDistance);
  r.field("wayPointName", &AICarController::wayPointName);
  r.field("triggercrossed", &AICarController::triggercrossed);
  r.op("setEndBool", &AICarController::setEndBool);
}

}  // namespace game
