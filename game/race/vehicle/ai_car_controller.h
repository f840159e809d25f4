// AICarController: the computer driver of an opponent car, beside its CarController. Every
// physics step from the car's release on it heads for the current waypoint of the route
// (ai_route.h), steering along the navigation agent's desired velocity (its child "Navigator"
// proposes a path over the navigation mesh and never moves the car), swerves round what six rays
// see ahead and beside it, eases off in bends and brake zones, reverses when stuck (4 s below
// 5 km/h, forward again at 6 s or 25 km/h), and publishes its progress for the standings:
// wayPointName, the number in the current waypoint's name, and RemainsDistance, the distance to
// the waypoint after it (for the last waypoint, the first: the route is closed, and that distance
// falls as the car closes in on the last one). setEndBool() ends its race.
//
// When the agent is off the navigation mesh (the build failed or has not landed yet, or the car
// left the drivable area), the driver steers straight at its waypoint instead, and says so once;
// so it does, silently, while the agent proposes next to nothing (no path yet).
// A brake zone or speed limit of 0 or less brakes the car to a stop; a waypoint name with no
// number where one belongs keeps the last progress number; each says so once.
//
// Usual values: rays of 20 (the ±25 and ±7 degree pairs) and 3 (±90), a pass radius of 40,
// speed limit 200 km/h when limitSpeed. Speeds are km/h.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "game/race/vehicle/ai_route.h"
#include "game/state/process_values.h"

namespace engine {
class GameObject;
class NavMeshAgent;
class Rigidbody;
}  // namespace engine

namespace game {

class CarController;

namespace rules {

// The progress number in a waypoint's name: the whole name when it is shorter than 4 characters
// ("12"), else the text from the tenth character on ("Waypoint 12"). Names of 4 to 9 characters
// have no place for it.
enum class WaypointNameFault { None, NoNumberPlace, NotANumber };
struct WaypointNumber {
  int value = 0;
  WaypointNameFault fault = WaypointNameFault::None;
};
WaypointNumber waypointNumber(std::string_view name);

// One ray's part of the steering: `weight` for a hit at the car, fading to 0 at the ray's end.
float rayShare(float weight, float hitDistance, float rayLength);

// The route's steering from a direction in the car's space (the agent's desired velocity, of the
// agent's speed 1, or the unit direction to the waypoint).
float routeSteer(engine::Vector3 localDirection);
// steerInput from the route and the rays; reversing mirrors both.
float steer(int direction, bool ignoreWaypointNow, float routeSteering, float rayInput);

struct Pedals {
  float gas = 0, brake = 0;
  bool zoneFault = false;  // a brake zone's target speed of 0 or less: a stop
};
Pedals pedals(float speed, float steerInput, float rayInput, float routeSteering, bool changingGear, bool inBrakeZone,
              float maximumSpeedInBrakeZone);
// The gas under the speed limit (maximumSpeed above 0): full up to 90 % of it, none at the limit.
float limitedGas(float gas, float speed, float maximumSpeed);

// The stuck check after one step: its time and the car's direction (1 forward, -1 reverse).
struct Stuck {
  float resetTime = 0;
  int direction = 1;
};
Stuck stuckStep(Stuck s, float speed, float forwardVelocity, float stepSeconds);

}  // namespace rules

class AICarController : public engine::Behaviour {
  VELKARO_COMPONENT(AICarController)
public:
  AICarController() = default;
  AICarController(const AICarController&) = default;

  engine::Ref<CarController> carController;
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<AIWaypointsContainer> waypointsContainer;
  int currentWaypoint = 0;
  int obstacleLayers = -1;
  int wideRayLength = 20;
  int tightRayLength = 20;
  int sideRayLength = 3;
  float rayInput = 0;
  bool raycasting = false;
  float resetTime = 0;
  float steerInput = 0;
  float gasInput = 0;
  float brakeInput = 0;
  bool limitSpeed = false;
  float maximumSpeed = 200;
  bool smoothedSteer = true;
  float maximumSpeedInBrakeZone = 0;
  bool inBrakeZone = false;
  int lap = 0;
  int totalWaypointPassed = 0;
  int nextWaypointPassRadius = 40;
  bool ignoreWaypointNow = false;
  engine::Ref<engine::NavMeshAgent> navigator;
  engine::Ref<engine::GameObject> navigatorObject;
  float RemainsDistance = 0;
  int wayPointName = 0;
  bool triggercrossed = false;

  // The most recently created driver.
  VELKARO_PROCESS_VALUE(AICarController, engine::Ref<AICarController>, instance);

  // The race is over for this driver: from the next physics step on it does nothing more.
  void setEndBool();

protected:
  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

private:
  bool navigation(CarController& car);
  void readProgressNumber(std::string_view name);
  void rays(const CarController& car);
  void applyInputs(CarController& car, float stepSeconds);

  bool offMeshLogged_ = false, zoneFaultLogged_ = false, limitFaultLogged_ = false;
  std::string badNameLogged_;  // the last waypoint name logged as carrying no number
};

}  // namespace game
