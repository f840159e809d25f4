/*
 * Simulates one car, from pedal inputs to wheel torques. Each frame update() reads the keyboard
 * for a car without an AI driver, decides gear changes and moves the clutch; each physics step
 * fixedUpdate() turns the inputs into engine speed, motor and brake torque, steering and stability
 * corrections. The engine and the brakes take the pedals through effectiveGas() and
 * effectiveBrake(), which swap them in automatic reverse and cut the gas during an automatic
 * shift. awake() has to gather the wheels before the first step. Race rules, sounds and damage are
 * handed to hooks_, sounds_ and damage_.
 */
#include "game/race/vehicle/car_controller.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "game/race/vehicle/car_wheel.h"
#include "game/race/vehicle/vehicle_rules.h"

namespace game {

using engine::Mathf::clamp;
using engine::Mathf::clamp01;
using engine::Mathf::lerp;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Guards the values passed to the physics engine and the engine speeds, which are blended from
// their own last value: one NaN there would stay for good.
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// Set-up ------------------------------------------------------------------------------------

// Kept while it is still this object's live body: the lookup walks the components with a cast each,
// and the steps ask for the body a dozen times a step.
engine::Rigidbody* CarController::rigid() const {
  engine::Rigidbody* rb = rigid_.get();
  if (!rb || rb->destroyPending() || rb->gameObject() != gameObject()) rigid_ = rb = getComponent<engine::Rigidbody>();
  return rb;
}
engine::Transform* CarController::audioSourcesRoot() const { return sounds_.holder(); }
engine::Transform* CarController::contactParticlesRoot() const { return damage_.holder(); }

// Both the shared setting and the car's own flag have to agree. When this is false the pedals are
// not swapped in reverse and a shift does not cut the gas.
bool CarController::automaticGears() const {
  return VehicleSettings::instance().useAutomaticGear && !semiAutomaticGear;
}

// Refills and returns one shared buffer, dropping wheels that no longer exist. The next call
// overwrites it, so use the result at once and do not call wheels() again inside a loop over it.
const std::vector<CarWheel*>& CarController::wheels() const {
  wheels_.clear();
  for (const auto& w : allWheelColliders)
    if (CarWheel* wheel = w.get()) wheels_.push_back(wheel);
  return wheels_;
}

void CarController::awake() {
  const VehicleSettings& settings = VehicleSettings::instance();
  // The physics step belongs to the whole engine, so each car that wakes sets it for all.
  if (settings.fixedTimeStep > 0) engine::Time::setFixedDeltaTime(settings.fixedTimeStep);
  hooks_.created(*this);
  if (auto* rb = rigid()) {
    rb->setMaxAngularVelocity(settings.maxAngularVelocity);
    rb->setDrag(0.05f);
    rb->setAngularDrag(0.5f);
  }

  allWheelColliders.clear();
  for (CarWheel* w : gameObject()->getComponentsInChildren<CarWheel>(true)) allWheelColliders.push_back(w);
  auto model = [](const engine::Ref<CarWheel>& w, const engine::Ref<engine::Transform>& t) {
    if (w && t) w->wheelModel = t;
  };
  model(FrontLeftWheelCollider, FrontLeftWheelTransform);
  model(FrontRightWheelCollider, FrontRightWheelTransform);
  model(RearLeftWheelCollider, RearLeftWheelTransform);
  model(RearRightWheelCollider, RearRightWheelTransform);
  for (std::size_t i = 0; i < ExtraRearWheelsCollider.size() && i < ExtraRearWheelsTransform.size(); ++i)
    model(ExtraRearWheelsCollider[i], ExtraRearWheelsTransform[i]);
  // steeringLock() recomputes steerAngle from this copy on each step. Taken after the first step,
  // it could hold an already reduced angle.
  orgSteerAngle = steerAngle;

  sounds_.createHolder(*this);
  damage_.createHolder(*this);

  applyBehaviorType(settings.behaviorType);
}

// Numbers are raised or clamped, not replaced: under Racing an anti-roll value of 8000 becomes
// 10000 while 12000 stays. The old values are not kept, so a later call with another type builds
// on the changed ones and does not restore the car's own.
void CarController::applyBehaviorType(BehaviorType type) {
  auto atLeast = [](float& x, float a) { x = std::max(x, a); };
  auto aidsOff = [&] { ABS = TCS = ESP = steeringHelper = tractionHelper = false; };
  switch (type) {
    case BehaviorType::Simulator:
      atLeast(antiRollFrontHorizontal, 2500);
      atLeast(antiRollRearHorizontal, 2500);
      break;
    case BehaviorType::Racing:
    case BehaviorType::SemiArcade:
      if (type == BehaviorType::SemiArcade) ABS = TCS = ESP = false;
      steeringHelper = tractionHelper = true;
      steerHelperStrength = clamp(steerHelperStrength, 0.25f, 1);
      tractionHelperStrength = clamp(tractionHelperStrength, 0.25f, 1);
      atLeast(antiRollFrontHorizontal, 10000);
      atLeast(antiRollRearHorizontal, 10000);
      break;
    case BehaviorType::Drift:
      aidsOff();
      highspeedsteerAngle = clamp(highspeedsteerAngle, 40, 50);
      highspeedsteerAngleAtspeed = clamp(highspeedsteerAngleAtspeed, 100, maxspeed);
      applyCounterSteering = true;
      atLeast(engineTorque, 5000);
      atLeast(antiRollFrontHorizontal, 3500);
      atLeast(antiRollRearHorizontal, 3500);
      gearShiftingDelay = clamp(gearShiftingDelay, 0, 0.15f);
      break;
    case BehaviorType::Fun:
      aidsOff();
      highspeedsteerAngle = clamp(highspeedsteerAngle, 30, 50);
      highspeedsteerAngleAtspeed = clamp(highspeedsteerAngleAtspeed, 100, maxspeed);
      atLeast(antiRollFrontHorizontal, 50000);
      atLeast(antiRollRearHorizontal, 50000);
      gearShiftingDelay = clamp(gearShiftingDelay, 0, 0.1f);
      break;
    case BehaviorType::Custom: break;
  }
}

void CarController::start() {
  if (autoGenerateGearCurves) createWheelCurves();
  sounds_.setUp(*this);
  if (useDamage) damage_.setUp(*this);
  if (VehicleSettings::instance().runEngineAtAwake) KillOrStartEngine();
  if (COM)
    if (auto* rb = rigid()) rb->setCenterOfMass(transform()->inverseTransformPoint(COM->position()));
}

// Called on every physics step as well as at the start, so a change of maxspeed or totalGears at
// run time is picked up by itself.
void CarController::createWheelCurves() {
  if (totalGears < 1) {
    spdlog::error("You are trying to set your vehicle gear to 0 or below! Why you trying to do this???");
    totalGears = 1;
    return;
  }
  const auto n = std::size_t(totalGears);
  // The early return makes the call on each step cheap. defMaxSpeed holds the top speed the
  // present table was made for.
  if (defMaxSpeed == maxspeed && gearSpeed.size() == n && engineTorqueCurve.size() == n) return;
  rules::GearTable table = rules::generateGearCurves(maxspeed, totalGears);
  gearSpeed = std::move(table.gearSpeed);
  engineTorqueCurve = std::move(table.torqueCurve);
  // An old gear index may lie beyond a shorter table, so the car starts again in first.
  currentGear = 0;
  defMaxSpeed = maxspeed;
}

// The clamp lets gearbox() ask for the gear below first: gear -1 gives the speed of gear 0. An
// empty table has no entry to clamp to and gives 0.
float CarController::gearSpeedAt(int gear) const {
  if (gearSpeed.empty()) return 0;
  return gearSpeed[std::size_t(std::clamp(gear, 0, int(gearSpeed.size()) - 1))];
}
float CarController::currentGearSpeed() const { return gearSpeedAt(currentGear); }

float CarController::curveAt(float wheelSpeed) const {
  if (engineTorqueCurve.empty()) return 0;
  const int g = std::clamp(currentGear, 0, int(engineTorqueCurve.size()) - 1);
  return engineTorqueCurve[std::size_t(g)].evaluate(wheelSpeed);
}

// Race hooks --------------------------------------------------------------------------------

void CarController::control() { hooks_.release(*this); }
void CarController::setflag() { checkpt = false; }

void CarController::ReleaseNitro() { hooks_.releaseNitro(); }

void CarController::onTriggerEnter(engine::Collider& other) { hooks_.triggerEntered(*this, other); }

// Inputs ------------------------------------------------------------------------------------

float CarController::effectiveGas() const {
  if (fuelInput <= 0.25f) return 0;
  if (automaticGears()) {
    if (changingGear || cutGas) return 0;
    // In reverse the brake pedal drives and the gas pedal brakes; effectiveBrake() makes the
    // opposite swap. An AI driver relies on this when it puts its gas on brakeInput.
    if (direction == -1) return clamp01(brakeInput);
  }
  return clamp01(gasInput);
}

float CarController::effectiveBrake() const {
  if (automaticGears()) {
    if (cutGas) return 0;
    if (direction == -1) return clamp01(gasInput);
  }
  return clamp01(brakeInput);
}

float CarController::effectiveBoost() const { return hooks_.effectiveBoost(*this, effectiveGas()); }

void CarController::readKeyboard() {
  const float vertical = engine::Input::getAxis("Vertical");
  gasInput = clamp01(vertical);
  brakeInput = clamp01(-vertical);
  steerInput = clamp(engine::Input::getAxis("Horizontal"), -1, 1);
  handbrakeInput =
      engine::Input::getKey(engine::KeyCode::Space) || engine::Input::getKey(engine::KeyCode::GamepadA) ? 1.0f : 0.0f;
  boostInput = engine::Input::getKey(engine::KeyCode::LeftShift) || engine::Input::getKey(engine::KeyCode::GamepadX)
                   ? 2.5f
                   : 1.0f;
  if (engine::Input::getKeyDown(engine::KeyCode::I)) KillOrStartEngine();
}

// Frame -------------------------------------------------------------------------------------

void CarController::update() {
  const float dt = engine::Time::deltaTime();
  if (canControl) {
    if (VehicleSettings::instance().controllerType == ControllerType::Keyboard && !AIController) readKeyboard();
    gearbox();
    clutch(dt);
  }
  turbo(dt);
  sounds_.wind(*this);
  selfRighting(dt);
  if (useDamage) damage_.repairStep(*this, dt);
}

void CarController::gearbox() {
  idleInput = rules::idleThrottle(engineRunning, engineRPM, minEngineRPM);
  const VehicleSettings& settings = VehicleSettings::instance();
  engine::Rigidbody* rb = rigid();
  const float forwardSpeed = rb ? transform()->inverseTransformDirection(rb->velocity()).z : 0.0f;
  // An AI car is left out because its driver sets direction itself.
  if (!AIController && automaticGears()) {
    // Reverse needs a nearly full brake, almost no forward motion and canGoReverseNow from
    // engineStep(). Going forward again needs the brake nearly released, and the gap between 0.9
    // and 0.1 keeps a half-pressed pedal from shifting back and forth.
    if (brakeInput > 0.9f && forwardSpeed <= 1 && canGoReverseNow && !changingGear && direction != -1)
      ChangingGear(-1);
    else if (brakeInput < 0.1f && forwardSpeed >= -1 && direction == -1 && !changingGear)
      ChangingGear(0);
  }
  // One shift at a time: two gearChange() routines side by side would both write currentGear and
  // direction, and the later to finish would win.
  if (settings.useAutomaticGear && !changingGear) {
    const float frontLeftRpm = FrontLeftWheelCollider ? FrontLeftWheelCollider->rpm : 0.0f;
    if (rules::upShiftDue(currentGear, totalGears, speed, gearSpeedAt(currentGear), frontLeftRpm, semiAutomaticGear,
                          direction))
      ChangingGear(currentGear + 1);
    else if (rules::downShiftDue(currentGear, speed, gearSpeedAt(currentGear - 1), direction))
      ChangingGear(currentGear - 1);
  }
  sounds_.reversing(*this);
}

void CarController::ChangingGear(int gear) { startRoutine(gearChange(gear)); }

// Gear -1 is the code for reverse, which uses table entry 0 with direction -1. Gear and direction
// change after the delay; until then the old ones hold and changingGear is set. Any other gear
// number makes the direction 1, also for a car that was reversing.
engine::Routine CarController::gearChange(int gear) {
  changingGear = true;
  if (VehicleSettings::instance().useTelemetry) spdlog::info("Shifted to: {}", gear);
  sounds_.gearChange(*this);
  co_await engine::WaitForSeconds{gearShiftingDelay};
  if (gear == -1) {
    currentGear = 0;
    direction = -1;
  } else {
    currentGear = std::clamp(gear, 0, std::max(0, totalGears - 1));
    direction = 1;
  }
  changingGear = false;
}

void CarController::clutch(float dt) {
  float rearMean = 0;
  if (RearLeftWheelCollider && RearRightWheelCollider)
    rearMean = (RearLeftWheelCollider->wheelRPMToSpeed + RearRightWheelCollider->wheelRPMToSpeed) * 0.5f;
  clutchInput = rules::clutchStep(clutchInput, speed, effectiveGas(), rearMean, changingGear, cutGas, handbrakeInput, dt);
}

void CarController::turbo(float dt) {
  if (!useTurbo) return;
  const float gas = effectiveGas();
  const float rpmShare = rules::ratio(engineRPM, maxEngineRPM);
  // The tenth powers keep the boost near zero until the gas or the engine speed is almost full:
  // 0.8 gives 30 * 0.107 = 3.2, while 1 gives 30. Either one alone can reach the limit.
  turboBoost = lerp(turboBoost, clamp(30 * std::pow(gas, 10.0f) + 30 * std::pow(rpmShare, 10.0f), 0, 30), dt * 10);
  sounds_.turbo(*this);
}

void CarController::selfRighting(float dt) {
  engine::Rigidbody* rb = rigid();
  if (!rb || speed >= 5 || rb->isKinematic()) return;
  // Overturned time adds up and is cleared by the flip, not by coming upright, so short tips at
  // low speed count together.
  if (rules::overturned(transform()->eulerAngles().z)) resetTime += dt;
  if (resetTime > 3) {
    // The lift of 3 gives the car room to turn over above the ground. Identity gives up its
    // heading along with the roll, so it comes down facing the world's forward axis.
    transform()->setPositionAndRotation(transform()->position() + Vector3{0, 3, 0}, Quaternion::identity());
    resetTime = 0;
  }
}

void CarController::KillOrStartEngine() {
  // A press during the two seconds of startEngine() is ignored, so no second start routine can run
  // beside the first.
  if (engineStarting) return;
  if (engineRunning) {
    fuelInput = 0;
    engineRunning = false;
  } else {
    startRoutine(startEngine());
  }
}

engine::Routine CarController::startEngine() {
  engineStarting = true;
  engineRunning = false;
  sounds_.engineStart(*this);
  co_await engine::WaitForSeconds{1};
  engineRunning = true;
  fuelInput = 1;
  co_await engine::WaitForSeconds{1};
  engineStarting = false;
}

// Physics step ------------------------------------------------------------------------------

void CarController::fixedUpdate() {
  const float dt = engine::Time::deltaTime();
  // Comes first because the torque, slip and helper steps below work from the wheels' speed and
  // ground contact.
  for (CarWheel* w : wheels()) w->refreshReadings();
  // The order counts. engineStep() works with the cutGas of the step before; brakes() must come
  // before stabilityControl(), which can overwrite its front torques; slideMeasure() must come
  // before steering(), which uses driftAngle.
  engineStep(dt);
  brakes();
  antiRollBars();
  slideMeasure();
  cutGas = useRevLimiter && rules::revLimiterCut(cutGas, engineRPM, maxEngineRPM);
  if (useNOS) sounds_.nitro(*this, hooks_.nitroStep(*this, dt));
  steering();
  if (steeringHelper) steerHelper();
  if (tractionHelper) tractionHelperStep();
  if (ESP) stabilityControl();
  createWheelCurves();
  yawAssist();
}

void CarController::engineStep(float dt) {
  engine::Rigidbody* rb = rigid();
  if (!rb) return;
  const Vector3 velocity = rb->velocity();
  const float soundVol = soundVolume();
  hooks_.speedStep(*this, *rb, velocity, soundVol);

  // Starts from orgSteerAngle, not from the last steerAngle, or the reduction would build up step
  // after step.
  steerAngle = rules::steeringLock(orgSteerAngle, highspeedsteerAngle, speed, highspeedsteerAngleAtspeed);
  if (SteeringWheel) {
    const float front = FrontLeftWheelCollider ? FrontLeftWheelCollider->steerAngle : 0.0f;
    SteeringWheel->setRotation(transform()->rotation() * Quaternion::euler(20, 0, -6 * front));
  }

  const float gas = effectiveGas();
  sleepingRigid = velocity.magnitude() < 0.01f && std::fabs(steerInput) < 0.01f && std::fabs(gas) < 0.01f &&
                  rb->angularVelocity().magnitude() < 0.01f;

  float rearSum = 0;
  if (RearLeftWheelCollider) rearSum += RearLeftWheelCollider->wheelRPMToSpeed;
  if (RearRightWheelCollider) rearSum += RearRightWheelCollider->wheelRPMToSpeed;
  const float target = rules::engineRpmTarget(maxEngineRPM, clutchInput, rearSum, direction, currentGearSpeed(),
                                              idleInput, gas, fuelInput);
  // The raw speed moves by at most engineInertia * 100 per step, not per second, so a different
  // physics step changes how fast the engine revs. It may overshoot the maximum by a tenth: 7000
  // allows 7700.
  rawEngineRPM = clamp(engine::Mathf::moveTowards(rawEngineRPM, finiteOr0(target), engineInertia * 100), 0,
                       std::max(0.0f, maxEngineRPM * 1.1f));
  // engineRPM follows faster the higher the revs: at a step of 0.02 s it closes 0.1 of the gap
  // when the raw speed is near 0 and all of it at maxEngineRPM.
  engineRPM = finiteOr0(
      lerp(engineRPM, rawEngineRPM, lerp(dt * 5, dt * 50, rules::ratio(rawEngineRPM, maxEngineRPM))));

  const float brakeNow = effectiveBrake();
  const float forwardSpeed = transform()->inverseTransformDirection(velocity).z;
  // Without autoReverse, braking to a stop does not lead into reverse: braking above a forward
  // speed of 1 clears the flag, and it stays clear at standstill until the brake is let go below
  // 0.1. Between these cases the flag keeps its value.
  if (VehicleSettings::instance().autoReverse || (brakeNow < 0.1f && speed < 5))
    canGoReverseNow = true;
  else if (brakeNow > 0 && forwardSpeed > 1)
    canGoReverseNow = false;

  const TorqueStep step{gas, hooks_.effectiveBoost(*this, gas), soundVol, dt};
  auto drive = [&](const engine::Ref<CarWheel>& w, float share) {
    if (w) wheelTorque(*w, share, step);
  };
  switch (_wheelTypeChoise) {
    case WheelType::FWD:
      drive(FrontLeftWheelCollider, engineTorque);
      drive(FrontRightWheelCollider, engineTorque);
      break;
    case WheelType::RWD:
      drive(RearLeftWheelCollider, engineTorque);
      drive(RearRightWheelCollider, engineTorque);
      break;
    case WheelType::AWD:
      // Half to each of four wheels sums to the same 2 * engineTorque that the two driven wheels
      // of FWD or RWD get.
      drive(FrontLeftWheelCollider, engineTorque / 2);
      drive(FrontRightWheelCollider, engineTorque / 2);
      drive(RearLeftWheelCollider, engineTorque / 2);
      drive(RearRightWheelCollider, engineTorque / 2);
      break;
    case WheelType::BIASED:
      // A bias of 60 gives each front wheel 40 % and each rear wheel 60 % of engineTorque; 50
      // equals AWD.
      drive(FrontLeftWheelCollider, engineTorque * (100 - biasedWheelTorque) / 100);
      drive(FrontRightWheelCollider, engineTorque * (100 - biasedWheelTorque) / 100);
      drive(RearLeftWheelCollider, engineTorque * biasedWheelTorque / 100);
      drive(RearRightWheelCollider, engineTorque * biasedWheelTorque / 100);
      break;
  }
  if (applyEngineTorqueToExtraRearWheelColliders)
    for (const auto& w : ExtraRearWheelsCollider) drive(w, engineTorque);
}

void CarController::wheelTorque(CarWheel& w, float share, const TorqueStep& step) {
  if (!w.wheelCollider) return;
  if (TCS) share = rules::tractionControl(share, w.rpm, w.groundHit().forwardSlip, TCSStrength, engineTorque, TCSAct);
  if (speed > maxspeed || !engineRunning) share = 0;
  // Wheel speed is multiplied by direction so that a wheel turning backwards in reverse looks up
  // the curve with a positive speed.
  const float motor = rules::wheelMotorTorque(step.gas, step.boost, share, clutchInput,
                                              curveAt(w.wheelRPMToSpeed * float(direction)), direction);
  w.wheelCollider->setMotorTorque(finiteOr0(motor));
  sounds_.engineStep(*this, step.gas, step.soundVol, step.seconds);
}

void CarController::setWheelBrake(CarWheel* w, float torque) {
  if (!w || !w->wheelCollider) return;
  // ABS stands aside while the handbrake is pulled, so the rear wheels can lock and slide. The
  // torque from stability control also passes through here and gets the same treatment.
  if (ABS && handbrakeInput <= 0.1f) torque = rules::antiLock(torque, w->groundHit().forwardSlip, ABSThreshold, ABSAct);
  w->wheelCollider->setBrakeTorque(finiteOr0(torque));
}

void CarController::brakes() {
  const float b = clamp01(effectiveBrake());
  // The foot brake puts half as much on the rear: with brake 3000 and a pedal of 0.5, each front
  // wheel gets 1500 and each rear wheel 750. Past 0.1 the handbrake takes over and sets the rear
  // wheels alone, at 1.5 times brake when fully pulled.
  if (handbrakeInput <= 0.1f) {
    setWheelBrake(FrontLeftWheelCollider.get(), brake * b);
    setWheelBrake(FrontRightWheelCollider.get(), brake * b);
    setWheelBrake(RearLeftWheelCollider.get(), brake * b * 0.5f);
    setWheelBrake(RearRightWheelCollider.get(), brake * b * 0.5f);
    for (const auto& w : ExtraRearWheelsCollider) setWheelBrake(w.get(), brake * b * 0.5f);
  } else {
    setWheelBrake(RearLeftWheelCollider.get(), brake * 1.5f * handbrakeInput);
    setWheelBrake(RearRightWheelCollider.get(), brake * 1.5f * handbrakeInput);
    for (const auto& w : ExtraRearWheelsCollider) setWheelBrake(w.get(), brake * 1.5f * handbrakeInput);
  }
}

void CarController::antiRollBars() {
  engine::Rigidbody* rb = rigid();
  if (!rb) return;
  CarWheel* fl = FrontLeftWheelCollider.get();
  CarWheel* fr = FrontRightWheelCollider.get();
  CarWheel* rl = RearLeftWheelCollider.get();
  CarWheel* rr = RearRightWheelCollider.get();
  if (!fl || !fr || !rl || !rr) return;
  // Net force along each wheel's up axis from the four bars.
  const float tfl = fl->suspensionTravel(), tfr = fr->suspensionTravel(), trl = rl->suspensionTravel(),
              trr = rr->suspensionTravel();
  // In each pair the wheel with more travel is pushed down and its partner up by the same force.
  // Front travels of 0.8 and 0.6 with antiRollFrontHorizontal 10000 and antiRollVertical 0 give
  // -2000 on the left and 2000 on the right.
  const float front = (tfl - tfr) * antiRollFrontHorizontal, rear = (trl - trr) * antiRollRearHorizontal;
  const float left = (tfl - trl) * antiRollVertical, right = (tfr - trr) * antiRollVertical;
  auto push = [&](CarWheel* w, float force) {
    // A wheel in the air gets no force. With all four grounded and their up axes parallel the
    // forces add up to zero, so the bars turn the body without lifting it.
    if (w->isGrounded && std::isfinite(force) && force != 0)
      rb->addForceAtPosition(w->transform()->up() * force, w->transform()->position());
  };
  push(fl, -front - left);
  push(fr, front - right);
  push(rl, -rear + left);
  push(rr, rear + right);
}

void CarController::slideMeasure() {
  const float s = RearRightWheelCollider ? RearRightWheelCollider->groundHit().sidewaysSlip : 0.0f;
  // Uses driftingNow from the step before, since that is updated on the next line: driftAngle
  // starts to follow the slip one step after it passes 0.25.
  driftAngle = speed > 1 && driftingNow ? s : 0.0f;
  driftingNow = std::fabs(s) > 0.25f;
}

void CarController::steering() {
  const float angleNow = rules::frontWheelSteer(steerAngle, steerInput, applyCounterSteering, driftAngle);
  for (CarWheel* w : {FrontLeftWheelCollider.get(), FrontRightWheelCollider.get()})
    if (w && w->wheelCollider) w->wheelCollider->setSteerAngle(finiteOr0(angleNow));
}

void CarController::steerHelper() {
  engine::Rigidbody* rb = rigid();
  if (!rb) return;
  // One wheel off the ground ends the help. oldRotation then keeps the heading from before the
  // jump, and the 10 degree test below throws out the turn made in the air if it is large.
  for (CarWheel* w : wheels())
    if (w->groundHit().normal == Vector3::zero()) return;
  const float heading = transform()->eulerAngles().y;
  // deltaAngle handles the wrap: from 359 to 2 degrees is a turn of 3. With a strength of 0.25 the
  // velocity then turns by 0.75 degrees after the nose.
  const float turned = engine::Mathf::deltaAngle(oldRotation, heading);
  if (std::fabs(turned) < 10)
    rb->setVelocity(Quaternion::angleAxis(turned * steerHelperStrength, Vector3::up()) * rb->velocity());
  oldRotation = heading;
}

void CarController::tractionHelperStep() {
  engine::Rigidbody* rb = rigid();
  if (!rb) return;
  const Vector3 up = transform()->up();
  Vector3 v = rb->velocity();
  v -= up * Vector3::dot(up, v);
  angle = 0;
  // A car standing still has no direction of motion and keeps the angle at 0. The clamp stops
  // rounding from giving asin a value just over 1, which would yield NaN.
  if (v.sqrMagnitude() > 1e-6f)
    angle = -std::asin(clamp(Vector3::dot(Vector3::cross(transform()->forward(), v.normalized()), up), -1, 1));
  angularVelo = Vector3::dot(rb->angularVelocity(), up);
  // Front sideways grip is lowered when the slide angle and the wheel angle have opposite signs:
  // strength 0.1 with a yaw rate of 2 gives 0.8. Otherwise it goes back to 1, so no reduction
  // lingers.
  for (CarWheel* w : {FrontLeftWheelCollider.get(), FrontRightWheelCollider.get()})
    if (w)
      w->tractionHelpedSidewaysStiffness =
          angle * w->steerAngle < 0 ? 1 - clamp01(tractionHelperStrength * std::fabs(angularVelo)) : 1.0f;
}

void CarController::stabilityControl() {
  auto slip = [](const engine::Ref<CarWheel>& w) { return w ? w->groundHit().sidewaysSlip : 0.0f; };
  frontSlip = slip(FrontLeftWheelCollider) + slip(FrontRightWheelCollider);
  rearSlip = slip(RearLeftWheelCollider) + slip(RearRightWheelCollider);
  // Front slip takes precedence in the two flags: when both axles slip, underSteering is set and
  // overSteering is not. ESPAct is set in either case.
  underSteering = std::fabs(frontSlip) >= ESPThreshold;
  overSteering = std::fabs(rearSlip) >= ESPThreshold && !underSteering;
  ESPAct = underSteering || std::fabs(rearSlip) >= ESPThreshold;
  // The brake goes to one side, chosen by the sign of rearSlip: 0.5 asks for brake * ESPStrength *
  // 0.5 on the front right and 0 on the front left, in place of what brakes() set there.
  if (std::fabs(frontSlip) >= ESPThreshold && std::fabs(rearSlip) >= ESPThreshold) {
    setWheelBrake(FrontLeftWheelCollider.get(), brake * ESPStrength * std::max(-rearSlip, 0.0f));
    setWheelBrake(FrontRightWheelCollider.get(), brake * ESPStrength * std::max(rearSlip, 0.0f));
  }
}

void CarController::yawAssist() {
  engine::Rigidbody* rb = rigid();
  if (!rb || !RearLeftWheelCollider || !RearLeftWheelCollider->isGrounded) return;
  const BehaviorType type = VehicleSettings::instance().behaviorType;
  Vector3 w = rb->angularVelocity();
  // Drift adds to the yaw rate on each step, so the turn builds up while the steering is held and
  // depends on the step length. SemiArcade and Fun replace the rate: at a speed of 10 with half
  // steering it becomes 0.5, and centred steering stops the turn at once. The other behaviours
  // leave the body alone.
  if (type == BehaviorType::Drift)
    w.y += steerInput * float(direction) / 30;
  else if (type == BehaviorType::SemiArcade || type == BehaviorType::Fun)
    w.y = steerInput * lerp(0, 2, speed / 20) * float(direction);
  else
    return;
  rb->setAngularVelocity(w);
}

// Damage ------------------------------------------------------------------------------------

void CarController::onCollisionEnter(const engine::Collision& collision) { handleCollision(collision); }
void CarController::handleCollision(const engine::Collision& collision) { damage_.collision(*this, collision); }

VELKARO_REGISTER(CarController) {
  r.field("sleepingRigid", &CarController::sleepingRigid);
  r.field("AIController", &CarController::AIController);
  r.field("FrontLeftWheelCollider", &CarController::FrontLeftWheelCollider);
  r.field("FrontRightWheelCollider", &CarController::FrontRightWheelCollider);
  r.field("RearLeftWheelCollider", &CarController::RearLeftWheelCollider);
  r.field("RearRightWheelCollider", &CarController::RearRightWheelCollider);
  r.field("ExtraRearWheelsCollider", &CarController::ExtraRearWheelsCollider);
  r.field("applyEngineTorqueToExtraRearWheelColliders", &CarController::applyEngineTorqueToExtraRearWheelColliders);
  r.field("_wheelTypeChoise", &CarController::_wheelTypeChoise);
  r.field("biasedWheelTorque", &CarController::biasedWheelTorque);
  r.field("COM", &CarController::COM);
  r.field("canControl", &CarController::canControl);
  r.field("engineRunning", &CarController::engineRunning);
  r.field("semiAutomaticGear", &CarController::semiAutomaticGear);
  r.field("canGoReverseNow", &CarController::canGoReverseNow);
  r.field("engineTorqueCurve", &CarController::engineTorqueCurve);
  r.field("gearSpeed", &CarController::gearSpeed);
  r.field("engineTorque", &CarController::engineTorque);
  r.field("maxEngineRPM", &CarController::maxEngineRPM);
  r.field("minEngineRPM", &CarController::minEngineRPM);
  r.field("engineInertia", &CarController::engineInertia);
  r.field("useRevLimiter", &CarController::useRevLimiter);
  r.field("steerAngle", &CarController::steerAngle);
  r.field("highspeedsteerAngle", &CarController::highspeedsteerAngle);
  r.field("highspeedsteerAngleAtspeed", &CarController::highspeedsteerAngleAtspeed);
  r.field("speed", &CarController::speed);
  r.field("brake", &CarController::brake);
  r.field("maxspeed", &CarController::maxspeed);
  r.field("defMaxSpeed", &CarController::defMaxSpeed);
  r.field("resetTime", &CarController::resetTime);
  r.field("orgSteerAngle", &CarController::orgSteerAngle);
  r.field("fuelInput", &CarController::fuelInput);
  // Counted from 0: first gear is 0, and reverse also shows 0, with direction -1 to tell them
  // apart.
  r.field("currentGear", &CarController::currentGear);
  r.field("totalGears", &CarController::totalGears);
  r.field("gearShiftingDelay", &CarController::gearShiftingDelay);
  r.field("changingGear", &CarController::changingGear);
  r.field("direction", &CarController::direction);
  r.field("autoGenerateGearCurves", &CarController::autoGenerateGearCurves);
  r.field("engineStarting", &CarController::engineStarting);
  r.field("gasInput", &CarController::gasInput);
  r.field("brakeInput", &CarController::brakeInput);
  r.field("steerInput", &CarController::steerInput);
  r.field("handbrakeInput", &CarController::handbrakeInput);
  r.field("boostInput", &CarController::boostInput);
  r.field("clutchInput", &CarController::clutchInput);
  r.field("cutGas", &CarController::cutGas);
  r.field("idleInput", &CarController::idleInput);
  r.field("engineRPM", &CarController::engineRPM);
  r.field("rawEngineRPM", &CarController::rawEngineRPM);
  r.field("antiRollFrontHorizontal", &CarController::antiRollFrontHorizontal);
  r.field("antiRollRearHorizontal", &CarController::antiRollRearHorizontal);
  r.field("antiRollVertical", &CarController::antiRollVertical);
  r.field("ABS", &CarController::ABS);
  r.field("TCS", &CarController::TCS);
  r.field("ESP", &CarController::ESP);
  r.field("steeringHelper", &CarController::steeringHelper);
  r.field("tractionHelper", &CarController::tractionHelper);
  r.field("ABSAct", &CarController::ABSAct);
  r.field("TCSAct", &CarController::TCSAct);
  r.field("ESPAct", &CarController::ESPAct);
  r.field("ABSThreshold", &CarController::ABSThreshold);
  r.field("TCSStrength", &CarController::TCSStrength);
  r.field("ESPThreshold", &CarController::ESPThreshold);
  r.field("ESPStrength", &CarController::ESPStrength);
  r.field("steerHelperStrength", &CarController::steerHelperStrength);
  r.field("tractionHelperStrength", &CarController::tractionHelperStrength);
  r.field("oldRotation", &CarController::oldRotation);
  r.field("overSteering", &CarController::overSteering);
  r.field("underSteering", &CarController::underSteering);
  r.field("driftAngle", &CarController::driftAngle);
  r.field("driftingNow", &CarController::driftingNow);
  r.field("applyCounterSteering", &CarController::applyCounterSteering);
  r.field("frontCamber", &CarController::frontCamber);
  r.field("rearCamber", &CarController::rearCamber);
  r.field("frontSlip", &CarController::frontSlip);
  r.field("rearSlip", &CarController::rearSlip);
  r.field("angle", &CarController::angle);
  r.field("angularVelo", &CarController::angularVelo);
  r.field("turboBoost", &CarController::turboBoost);
  r.field("useTurbo", &CarController::useTurbo);
  r.field("allWheelColliders", &CarController::allWheelColliders);
  r.field("FrontLeftWheelTransform", &CarController::FrontLeftWheelTransform);
  r.field("FrontRightWheelTransform", &CarController::FrontRightWheelTransform);
  r.field("RearLeftWheelTransform", &CarController::RearLeftWheelTransform);
  r.field("RearRightWheelTransform", &CarController::RearRightWheelTransform);
  r.field("ExtraRearWheelsTransform", &CarController::ExtraRearWheelsTransform);
  r.field("useNOS", &CarController::useNOS);
  r.field("NoS", &CarController::NoS);
  r.field("NoSConsumption", &CarController::NoSConsumption);
  r.field("NoSRegenerateTime", &CarController::NoSRegenerateTime);
  r.field("checkpt", &CarController::checkpt);
  r.field("useDamage", &CarController::useDamage);
  r.field("deformableMeshFilters", &CarController::deformableMeshFilters);
  r.field("randomizeVertices", &CarController::randomizeVertices);
  r.field("damageRadius", &CarController::damageRadius);
  r.field("minimumVertDistanceForDamagedMesh", &CarController::minimumVertDistanceForDamagedMesh);
  r.field("originalMeshData", &CarController::originalMeshData);
  r.field("sleep", &CarController::sleep);
  r.field("maximumDamage", &CarController::maximumDamage);
  r.field("minimumCollisionForce", &CarController::minimumCollisionForce);
  r.field("damageMultiplier", &CarController::damageMultiplier);
  r.field("maximumContactSparkle", &CarController::maximumContactSparkle);
  r.field("contactSparkeList", &CarController::contactSparkeList);
  r.field("repairNow", &CarController::repairNow);
  r.field("localVector", &CarController::localVector);
  r.field("engineClipOn", &CarController::engineClipOn);
  r.field("engineClipOff", &CarController::engineClipOff);
  r.field("engineClipIdle", &CarController::engineClipIdle);
  r.field("engineSoundOn", &CarController::engineSoundOn);
  r.field("engineSoundOff", &CarController::engineSoundOff);
  r.field("engineSoundIdle", &CarController::engineSoundIdle);
  r.field("reversingSound", &CarController::reversingSound);
  r.field("windSound", &CarController::windSound);
  r.field("brakeSound", &CarController::brakeSound);
  r.field("NOSSound", &CarController::NOSSound);
  r.field("blowSound", &CarController::blowSound);
  r.field("turboSound", &CarController::turboSound);
  r.field("minEngineSoundPitch", &CarController::minEngineSoundPitch);
  r.field("maxEngineSoundPitch", &CarController::maxEngineSoundPitch);
  r.op("control", &CarController::control);
  r.op("setflag", &CarController::setflag);
  r.op("ReleaseNitro", &CarController::ReleaseNitro);
  r.op("KillOrStartEngine", &CarController::KillOrStartEngine);
  // A call starts the shift and returns; currentGear and direction change gearShiftingDelay
  // seconds later.
  r.op("ChangingGear", &CarController::ChangingGear);
}

}  // namespace game
