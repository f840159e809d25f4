#include "game/race/vehicle/car_controller.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/render/drawable.h"
#include "engine/render/particle_system.h"
#include "engine/core/time.h"
#include "game/menus/buttons_script.h"
#include "game/menus/myvolume.h"
#include "game/race/chase_camera.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/vehicle/car_damage.h"
#include "game/race/vehicle/car_wheel.h"
#include "game/race/vehicle/vehicle_rules.h"
#include "game/state/saved_state.h"

namespace game {

// Float bounds, so integer literals read as floats.
static float clamp(float v, float lo, float hi) { return engine::Mathf::clamp(v, lo, hi); }
using engine::Mathf::clamp01;
using engine::Mathf::lerp;
using engine::Quaternion;
using engine::Vector3;

namespace {

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// Set-up ------------------------------------------------------------------------------------

engine::Rigidbody* CarController::rigid() const { return getComponent<engine::Rigidbody>(); }
engine::Transform* CarController::audioSourcesRoot() const { return audioRoot_.get(); }
engine::Transform* CarController::contactParticlesRoot() const { return particleRoot_.get(); }

bool CarController::isPlayer() const { return gameObject()->compareTag("Player"); }

float CarController::soundVol() const {
  auto* engine = engine::Engine::currentOrNull();
  if (!engine || !engine->service<engine::PrefsService>()) return 0.0f;
  return saved::soundVol().get(0.0f);
}

bool CarController::automaticGears() const {
  return VehicleSettings::instance().useAutomaticGear && !semiAutomaticGear;
}

const std::vector<CarWheel*>& CarController::wheels() const {
  wheels_.clear();
  for (const auto& w : allWheelColliders)
    if (CarWheel* wheel = w.get()) wheels_.push_back(wheel);
  return wheels_;
}

void CarController::awake() {
  const VehicleSettings& settings = VehicleSettings::instance();
  if (settings.fixedTimeStep > 0) engine::Time::setFixedDeltaTime(settings.fixedTimeStep);
  canControl = false;
  const int track = ButtonsScript::Levels;
  startRoutine(startHold(track == 7 || track == 8 ? 3.0f : 2.1f));
  invoke("control", 5);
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
  orgSteerAngle = steerAngle;

  auto child = [&](const char* name) {
    auto* go = engine::GameObject::create(name, transform());
    go->setLayer(gameObject()->layer());
    return go->transform();
  };
  audioRoot_ = child("All Audio Sources");
  particleRoot_ = child("All Contact Particles");

  applyBehaviorType(settings.behaviorType);
}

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
  setupSounds();
  if (useDamage) setupDamage();
  if (VehicleSettings::instance().runEngineAtAwake) KillOrStartEngine();
  if (COM)
    if (auto* rb = rigid()) rb->setCenterOfMass(transform()->inverseTransformPoint(COM->position()));
}

void CarController::createWheelCurves() {
  if (totalGears < 1) {
    spdlog::error("You are trying to set your vehicle gear to 0 or below! Why you trying to do this???");
    totalGears = 1;
    return;
  }
  const auto n = std::size_t(totalGears);
  if (defMaxSpeed == maxspeed && gearSpeed.size() == n && engineTorqueCurve.size() == n) return;
  rules::GearTable table = rules::generateGearCurves(maxspeed, totalGears);
  gearSpeed = std::move(table.gearSpeed);
  engineTorqueCurve = std::move(table.torqueCurve);
  currentGear = 0;
  defMaxSpeed = maxspeed;
}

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

engine::Routine CarController::startHold(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  if (auto* rb = rigid()) rb->setIsKinematic(true);
}

void CarController::control() {
  canControl = true;
  GameControllerScript::time_decrement = true;
  if (auto* rb = rigid()) rb->setIsKinematic(false);
  LevelSuccessScript::start_varible = true;
}

void CarController::setflag() { checkpt = false; }

void CarController::ReleaseNitro() {
  if (GameControllerScript::instance) GameControllerScript::instance->onnitroReleaseqev();
}

void CarController::onTriggerEnter(engine::Collider& other) {
  engine::GameObject* go = other.gameObject();
  if (!go) return;
  if (go->name() == "checkPoints") {
    engine::destroy(go);
    if (!checkpt) {
      if (auto* outcome = engine::findObjectOfType<LevelSuccessScript>()) outcome->totalGetCheckPoints += 1;
      invoke("setflag", 1);
      checkpt = true;
    }
  } else if (isPlayer() && go->name() == "nitropickup") {
    engine::destroy(go);
    if (GameControllerScript::instance) GameControllerScript::instance->slider();
    GameControllerScript::nitropickup = true;
  }
}

// Inputs ------------------------------------------------------------------------------------

float CarController::effectiveGas() const {
  if (fuelInput <= 0.25f) return 0;
  if (automaticGears()) {
    if (changingGear || cutGas) return 0;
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

float CarController::effectiveBoost() const {
  const float gauge = GameControllerScript::instance ? GameControllerScript::instance->nitroGauge() : 0.0f;
  return rules::effectiveBoost(boostInput, useNOS, NoS, effectiveGas(), gauge);
}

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
    gearbox(dt);
    clutch(dt);
  }
  turbo(dt);
  wind();
  selfRighting(dt);
  if (useDamage) repairStep(dt);
}

void CarController::gearbox(float dt) {
  (void)dt;
  idleInput = rules::idleThrottle(engineRunning, engineRPM, minEngineRPM);
  const VehicleSettings& settings = VehicleSettings::instance();
  engine::Rigidbody* rb = rigid();
  const float forwardSpeed = rb ? transform()->inverseTransformDirection(rb->velocity()).z : 0.0f;
  if (!AIController && automaticGears()) {
    if (brakeInput > 0.9f && forwardSpeed <= 1 && canGoReverseNow && !changingGear && direction != -1)
      ChangingGear(-1);
    else if (brakeInput < 0.1f && forwardSpeed >= -1 && direction == -1 && !changingGear)
      ChangingGear(0);
  }
  if (settings.useAutomaticGear && !changingGear) {
    const float frontLeftRpm = FrontLeftWheelCollider ? FrontLeftWheelCollider->rpm : 0.0f;
    if (rules::upShiftDue(currentGear, totalGears, speed, gearSpeedAt(currentGear), frontLeftRpm, semiAutomaticGear,
                          direction))
      ChangingGear(currentGear + 1);
    else if (rules::downShiftDue(currentGear, speed, gearSpeedAt(currentGear - 1), direction))
      ChangingGear(currentGear - 1);
  }
  if (reversingSound) {
    if (direction == -1) {
      const float v = soundVol();
      reversingSound->setVolume(v <= 0 ? 0.0f : lerp(0, 1, speed / 60));
      if (!reversingSound->isPlaying()) reversingSound->play();
    } else if (reversingSound->isPlaying()) {
      reversingSound->stop();
    }
  }
}

void CarController::ChangingGear(int gear) { startRoutine(gearChange(gear)); }

engine::Routine CarController::gearChange(int gear) {
  changingGear = true;
  const VehicleSettings& settings = VehicleSettings::instance();
  if (settings.useTelemetry) spdlog::info("Shifted to: {}", gear);
  playRandomClip(settings.gearShiftingClips, soundVol() <= 0 ? 0.0f : settings.maxGearShiftingSoundVolume,
                 "gear-change");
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
  turboBoost = lerp(turboBoost, clamp(30 * std::pow(gas, 10.0f) + 30 * std::pow(rpmShare, 10.0f), 0, 30), dt * 10);
  if (turboSound) {
    if (turboBoost >= 25 && turboBoost < turboSound->volume() * 30 && blowSound && !blowSound->isPlaying())
      playRandomClip(VehicleSettings::instance().blowoutClips, 1, "blow-off");
    turboSound->setVolume(turboBoost / 30);
  }
}

void CarController::wind() {
  if (windSound) windSound->setVolume(rules::windVolume(speed, VehicleSettings::instance().maxWindSoundVolume, soundVol()));
}

void CarController::selfRighting(float dt) {
  engine::Rigidbody* rb = rigid();
  if (!rb || speed >= 5 || rb->isKinematic()) return;
  if (rules::overturned(transform()->eulerAngles().z)) resetTime += dt;
  if (resetTime > 3) {
    transform()->setPositionAndRotation(transform()->position() + Vector3{0, 3, 0}, Quaternion::identity());
    resetTime = 0;
  }
}

void CarController::KillOrStartEngine() {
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
  if (engineSoundIdle && engineClipIdle) engineSoundIdle->playOneShot(engineClipIdle, soundVol());
  co_await engine::WaitForSeconds{1};
  engineRunning = true;
  fuelInput = 1;
  co_await engine::WaitForSeconds{1};
  engineStarting = false;
}

// Physics step ------------------------------------------------------------------------------

void CarController::fixedUpdate() {
  const float dt = engine::Time::deltaTime();
  for (CarWheel* w : wheels()) w->refreshReadings();
  engineStep(dt);
  brakes();
  antiRollBars();
  slideMeasure();
  cutGas = useRevLimiter && rules::revLimiterCut(cutGas, engineRPM, maxEngineRPM);
  nitro(dt);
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
  const bool nitroRule = isPlayer() && GameControllerScript::nitrospeed >= 1;
  speed = finiteOr0(rules::speedFromVelocity(velocity.magnitude(), nitroRule));
  if (nitroRule) rb->addForce(transform()->forward() * 15, engine::ForceMode::Acceleration);
  if (isPlayer()) {
    myvolume::soundstar = rules::engineVolumeValue(speed, maxspeed, soundVol());
    if (GameControllerScript::instance)
      GameControllerScript::instance->topspeed = rules::topSpeedAfter(GameControllerScript::instance->topspeed, speed);
  }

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
  rawEngineRPM = clamp(engine::Mathf::moveTowards(rawEngineRPM, finiteOr0(target), engineInertia * 100), 0,
                       std::max(0.0f, maxEngineRPM * 1.1f));
  engineRPM = finiteOr0(
      lerp(engineRPM, rawEngineRPM, lerp(dt * 5, dt * 50, rules::ratio(rawEngineRPM, maxEngineRPM))));

  const float brakeNow = effectiveBrake();
  const float forwardSpeed = transform()->inverseTransformDirection(velocity).z;
  if (VehicleSettings::instance().autoReverse || (brakeNow < 0.1f && speed < 5))
    canGoReverseNow = true;
  else if (brakeNow > 0 && forwardSpeed > 1)
    canGoReverseNow = false;

  auto drive = [&](const engine::Ref<CarWheel>& w, float share) {
    if (w) wheelTorque(*w, share, dt);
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
      drive(FrontLeftWheelCollider, engineTorque / 2);
      drive(FrontRightWheelCollider, engineTorque / 2);
      drive(RearLeftWheelCollider, engineTorque / 2);
      drive(RearRightWheelCollider, engineTorque / 2);
      break;
    case WheelType::BIASED:
      drive(FrontLeftWheelCollider, engineTorque * (100 - biasedWheelTorque) / 100);
      drive(FrontRightWheelCollider, engineTorque * (100 - biasedWheelTorque) / 100);
      drive(RearLeftWheelCollider, engineTorque * biasedWheelTorque / 100);
      drive(RearRightWheelCollider, engineTorque * biasedWheelTorque / 100);
      break;
  }
  if (applyEngineTorqueToExtraRearWheelColliders)
    for (const auto& w : ExtraRearWheelsCollider) drive(w, engineTorque);
}

void CarController::wheelTorque(CarWheel& w, float share, float dt) {
  if (!w.wheelCollider) return;
  if (TCS) share = rules::tractionControl(share, w.rpm, w.groundHit().forwardSlip, TCSStrength, engineTorque, TCSAct);
  if (speed > maxspeed || !engineRunning) share = 0;
  const float motor = rules::wheelMotorTorque(effectiveGas(), effectiveBoost(), share, clutchInput,
                                              curveAt(w.wheelRPMToSpeed * float(direction)), direction);
  w.wheelCollider->setMotorTorque(finiteOr0(motor));
  engineSound(dt);
}

void CarController::engineSound(float dt) {
  engine::AudioSource* layers[3] = {engineSoundOn.get(), engineSoundOff.get(), engineSoundIdle.get()};
  if (engineRunning) {
    for (auto* s : layers)
      if (s && !s->isPlaying()) s->play();
  } else {
    bool quiet = true;
    for (auto* s : layers)
      if (s) {
        s->setPitch(lerp(s->pitch(), 0, dt * 50));
        quiet = quiet && s->pitch() <= 0.1f;
      }
    if (quiet) {
      for (auto* s : layers)
        if (s) s->stop();
      return;
    }
  }
  const float v = soundVol();
  const float gas = effectiveGas();
  const float pitch = rules::engineSoundPitchTarget(engineRPM, minEngineSoundPitch, maxEngineSoundPitch);
  if (auto* s = layers[0]) s->setVolume(rules::onLayerVolume(gas, v));
  if (auto* s = layers[1])
    s->setVolume(rules::offLayerVolume(gas, layers[2] ? layers[2]->volume() : 0.0f, v));
  if (auto* s = layers[2]) s->setVolume(rules::idleLayerVolume(engineRPM, maxEngineRPM, v));
  for (auto* s : layers)
    if (s) s->setPitch(lerp(s->pitch(), pitch, dt * 50));
}

void CarController::setWheelBrake(CarWheel* w, float torque) {
  if (!w || !w->wheelCollider) return;
  if (ABS && handbrakeInput <= 0.1f) torque = rules::antiLock(torque, w->groundHit().forwardSlip, ABSThreshold, ABSAct);
  w->wheelCollider->setBrakeTorque(finiteOr0(torque));
}

void CarController::brakes() {
  const float b = clamp01(effectiveBrake());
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
  const float front = (tfl - tfr) * antiRollFrontHorizontal, rear = (trl - trr) * antiRollRearHorizontal;
  const float left = (tfl - trl) * antiRollVertical, right = (tfr - trr) * antiRollVertical;
  auto push = [&](CarWheel* w, float force) {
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
  driftAngle = speed > 1 && driftingNow ? s : 0.0f;
  driftingNow = std::fabs(s) > 0.25f;
}

void CarController::nitro(float dt) {
  if (!useNOS) return;
  rules::NitroReservoir r{NoS, NoSRegenerateTime, false};
  r = rules::nitroStep(r, effectiveBoost(), effectiveGas(), NoSConsumption, dt);
  NoS = r.NoS;
  NoSRegenerateTime = r.NoSRegenerateTime;
  if (!NOSSound) return;
  if (r.burning) {
    if (!NOSSound->isPlaying()) NOSSound->play();
  } else if (NOSSound->isPlaying()) {
    NOSSound->stop();
    playRandomClip(VehicleSettings::instance().blowoutClips, 1, "blow-off");
  }
}

void CarController::steering() {
  const float angleNow = rules::frontWheelSteer(steerAngle, steerInput, applyCounterSteering, driftAngle);
  for (CarWheel* w : {FrontLeftWheelCollider.get(), FrontRightWheelCollider.get()})
    if (w && w->wheelCollider) w->wheelCollider->setSteerAngle(finiteOr0(angleNow));
}

void CarController::steerHelper() {
  engine::Rigidbody* rb = rigid();
  if (!rb) return;
  for (CarWheel* w : wheels())
    if (w->groundHit().normal == Vector3::zero()) return;
  const float heading = transform()->eulerAngles().y;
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
  if (v.sqrMagnitude() > 1e-6f)
    angle = -std::asin(clamp(Vector3::dot(Vector3::cross(transform()->forward(), v.normalized()), up), -1, 1));
  angularVelo = Vector3::dot(rb->angularVelocity(), up);
  for (CarWheel* w : {FrontLeftWheelCollider.get(), FrontRightWheelCollider.get()})
    if (w)
      w->tractionHelpedSidewaysStiffness =
          angle * w->steerAngle < 0 ? 1 - clamp01(tractionHelperStrength * std::fabs(angularVelo)) : 1.0f;
}

void CarController::stabilityControl() {
  auto slip = [](const engine::Ref<CarWheel>& w) { return w ? w->groundHit().sidewaysSlip : 0.0f; };
  frontSlip = slip(FrontLeftWheelCollider) + slip(FrontRightWheelCollider);
  rearSlip = slip(RearLeftWheelCollider) + slip(RearRightWheelCollider);
  underSteering = std::fabs(frontSlip) >= ESPThreshold;
  overSteering = std::fabs(rearSlip) >= ESPThreshold && !underSteering;
  ESPAct = underSteering || std::fabs(rearSlip) >= ESPThreshold;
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
  if (type == BehaviorType::Drift)
    w.y += steerInput * float(direction) / 30;
  else if (type == BehaviorType::SemiArcade || type == BehaviorType::Fun)
    w.y = steerInput * lerp(0, 2, speed / 20) * float(direction);
  else
    return;
  rb->setAngularVelocity(w);
}

// Sounds ------------------------------------------------------------------------------------

engine::AudioSource* CarController::makeSource(const char* name, float minDistance, float maxDistance, float volume,
                                               ClipPtr clip, bool loop, bool playNow) {
  engine::Transform* holder = audioRoot_ ? audioRoot_.get() : transform();
  auto* go = engine::GameObject::create(name, holder);
  go->setLayer(gameObject()->layer());
  go->transform()->setPositionAndRotation(transform()->position(), transform()->rotation());
  auto* s = go->addComponent<engine::AudioSource>();
  s->setPlayOnAwake(false);
  s->setSpatialBlend(1);
  s->setMinDistance(minDistance);
  s->setMaxDistance(maxDistance);
  s->setVolume(volume);
  s->setClip(std::move(clip));
  s->setLoop(loop);
  if (playNow) s->play();
  return s;
}

void CarController::setupSounds() {
  const VehicleSettings& st = VehicleSettings::instance();
  engineSoundOn = makeSource("Engine Sound On AudioSource", 5, 100, 0, engineClipOn, true, true);
  engineSoundOff = makeSource("Engine Sound Off AudioSource", 5, 100, 0, engineClipOff, true, true);
  engineSoundIdle = makeSource("Engine Sound Idle AudioSource", 5, 100, 0, engineClipIdle, true, true);
  reversingSound = makeSource("Reverse Sound AudioSource", 5, 10, 0, st.reversingClip, true, false);
  windSound = makeSource("Wind Sound AudioSource", 5, 10, 0, st.windClip, true, true);
  brakeSound = makeSource("Brake Sound AudioSource", 5, 10, 0, st.brakeClip, true, true);
  if (useNOS) NOSSound = makeSource("NOS Sound AudioSource", 5, 10, 1, st.NOSClip, true, false);
  if (useNOS || useTurbo) blowSound = makeSource("NOS Blow", 3, 10, 1, nullptr, false, false);
  if (useTurbo) {
    turboSound = makeSource("Turbo Sound AudioSource", 0.1f, 0.5f, 0, st.turboClip, true, true);
    auto* filter = turboSound->gameObject()->addComponent<engine::AudioHighPassFilter>();
    filter->setCutoffFrequency(10000);
    filter->setHighpassResonanceQ(10);
  }
}

void CarController::playRandomClip(const std::vector<ClipPtr>& clips, float volume, const char* what) {
  if (clips.empty()) {
    engine::logOnce(std::string("vehicle.noClips.") + what, spdlog::level::warn,
                    std::string("the vehicle settings hold no ") + what + " clips: nothing plays");
    return;
  }
  const ClipPtr& clip = clips[std::size_t(random_.range(0, int(clips.size())))];
  if (!clip) return;
  if (std::string_view(what) == "blow-off" && blowSound) {
    blowSound->setClip(clip);
    blowSound->setVolume(volume);
    blowSound->play();
    return;
  }
  engine::AudioSource* s = makeSource("Gear Shifting AudioSource", 5, 20, volume, clip, false, true);
  engine::destroy(s->gameObject(), clip->length() + 0.1f);
}

// Damage ------------------------------------------------------------------------------------

void CarController::setupDamage() {
  if (deformableMeshFilters.empty()) {
    const engine::Transform* skip[] = {FrontLeftWheelTransform.get(), FrontRightWheelTransform.get(),
                                       RearLeftWheelTransform.get(), RearRightWheelTransform.get()};
    for (engine::MeshFilter* mf : gameObject()->getComponentsInChildren<engine::MeshFilter>(true)) {
      bool underWheel = false;
      for (const engine::Transform* t : skip)
        if (t && (mf->transform() == t || mf->transform()->isChildOf(*t))) underWheel = true;
      if (!underWheel) deformableMeshFilters.push_back(mf);
    }
  }
  originalMeshData.clear();
  for (auto& mf : deformableMeshFilters) {
    std::vector<Vector3> vertices;
    if (mf && mf->mesh()) vertices = mf->mesh()->vertices();
    originalMeshData.push_back(std::move(vertices));
  }
  const auto& tmpl = VehicleSettings::instance().contactParticles;
  if (!tmpl) return;
  for (int i = 0; i < maximumContactSparkle; ++i)
    if (auto* go = tmpl->instantiate("Contact Sparkle", particleRoot_ ? particleRoot_.get() : transform())) {
      go->transform()->setPosition(transform()->position());
      contactSparkeList.push_back(go->getComponent<engine::ParticleSystem>());
    }
}

void CarController::onCollisionEnter(const engine::Collision& collision) { handleCollision(collision); }

void CarController::handleCollision(const engine::Collision& collision) {
  if (collision.contacts.empty() || collision.relativeVelocity.magnitude() < minimumCollisionForce) return;
  const engine::ContactPoint& first = collision.contacts[0];
  const engine::GameObject* parentObject = transform()->parent() ? transform()->parent()->gameObject() : nullptr;
  const bool ownPart = !first.thisCollider || first.thisCollider->gameObject() != parentObject;
  if (ownPart) playCrashSound();
  if (useDamage) {
    sparkles(first.point);
    // The engine reports this side's velocity minus the other's; the dent goes the other way, into the body.
    const HitStrength hit = measureHit(-collision.relativeVelocity, transform()->up(), first.normal);
    if (hit.velocity.magnitude() * hit.c >= minimumCollisionForce) {
      sleep = false;
      localVector = transform()->inverseTransformDirection(hit.velocity) * (damageMultiplier / 50);
      const DentParams params{damageRadius, randomizeVertices, maximumDamage};
      for (std::size_t i = 0; i < deformableMeshFilters.size(); ++i) {
        engine::MeshFilter* mf = deformableMeshFilters[i].get();
        if (!mf || !mf->mesh() || i >= originalMeshData.size()) continue;
        std::vector<Vector3> contacts;
        for (const auto& c : collision.contacts) contacts.push_back(mf->transform()->inverseTransformPoint(c.point));
        std::vector<Vector3> vertices = mf->mesh()->vertices();
        dentVertices(vertices, originalMeshData[i], contacts, localVector, hit.c, params, random_);
        mf->mesh()->setVertices(std::move(vertices));
        mf->mesh()->recalculateBounds();
      }
    }
  }
  if (auto* cam = engine::findObjectOfType<ChaseCamera>(); cam && cam->playerCar.get() == transform())
    cam->Collision(collision);
}

void CarController::playCrashSound() {
  const VehicleSettings& st = VehicleSettings::instance();
  if (st.crashClips.empty()) return;
  const ClipPtr& clip = st.crashClips[std::size_t(random_.range(0, int(st.crashClips.size())))];
  if (!clip) return;
  auto* go = engine::GameObject::create("Crash Sound AudioSource", transform());
  go->setLayer(gameObject()->layer());
  auto* s = go->addComponent<engine::AudioSource>();
  s->setPlayOnAwake(false);
  s->setSpatialBlend(1);
  s->setMinDistance(5);
  s->setMaxDistance(20);
  s->setLoop(false);
  s->setClip(clip);
  s->setVolume(soundVol() <= 0 ? 0.0f : st.maxCrashSoundVolume);
  s->play();
  engine::destroy(go, clip->length() + 0.1f);
}

void CarController::sparkles(Vector3 point) {
  std::vector<bool> playing;
  for (auto& ps : contactSparkeList) playing.push_back(ps && ps->isPlaying());
  const int n = sparklesToStart(playing);
  for (int i = 0; i < n; ++i) {
    engine::ParticleSystem* ps = contactSparkeList[std::size_t(i)].get();
    if (!ps) continue;
    ps->transform()->setPosition(point);
    ps->settings().emission = true;
    ps->play();
  }
}

void CarController::repairStep(float dt) {
  if (sleep || !repairNow) return;
  sleep = true;
  for (std::size_t i = 0; i < deformableMeshFilters.size() && i < originalMeshData.size(); ++i) {
    engine::MeshFilter* mf = deformableMeshFilters[i].get();
    if (!mf || !mf->mesh()) continue;
    std::vector<Vector3> vertices = mf->mesh()->vertices();
    if (!repairVertices(vertices, originalMeshData[i], dt, minimumVertDistanceForDamagedMesh)) sleep = false;
    mf->mesh()->setVertices(std::move(vertices));
    mf->mesh()->recalculateNormals();
    mf->mesh()->recalculateBounds();
  }
  if (sleep) repairNow = false;
}

VELKARO_REGISTER(CarController) {
  r.op("control", &CarController::control);
  r.op("setflag", &CarController::setflag);
  r.op("ReleaseNitro", &CarController::ReleaseNitro);
  r.op("KillOrStartEngine", &CarController::KillOrStartEngine);
  r.field("canControl", &CarController::canControl);
  r.field("speed", &CarController::speed);
  r.field("maxspeed", &CarController::maxspeed);
  r.field("direction", &CarController::direction);
  r.field("changingGear", &CarController::changingGear);
  r.field("gasInput", &CarController::gasInput);
  r.field("brakeInput", &CarController::brakeInput);
  r.field("steerInput", &CarController::steerInput);
  r.field("handbrakeInput", &CarController::handbrakeInput);
  r.field("boostInput", &CarController::boostInput);
  r.field("useNOS", &CarController::useNOS);
  r.field("NoS", &CarController::NoS);
  r.field("AIController", &CarController::AIController);
  r.field("currentGear", &CarController::currentGear);
  r.field("engineRPM", &CarController::engineRPM);
  r.field("engineRunning", &CarController::engineRunning);
  r.field("repairNow", &CarController::repairNow);
}

}  // namespace game
