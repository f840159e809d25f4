/*
 * Turns race events into changes on a car: rules:: holds the arithmetic and the choices, and the
 * CarRaceHooks methods copy the car's members in, call a rule and write the result back. created()
 * schedules the freeze and the later release; trigger contacts, the speed reading and the
 * reservoir then work independently of each other. Results for the rest of the race go out through
 * GameControllerScript, LevelSuccessScript and myvolume, and a missing GameControllerScript
 * instance is tolerated wherever it is used.
 */
#include "game/race/vehicle/car_race_hooks.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/menus/buttons_script.h"
#include "game/menus/myvolume.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/vehicle_rules.h"

namespace game {

namespace rules {

float startHoldSeconds(int track) { return track == 7 || track == 8 ? 3.0f : 2.1f; }

TriggerHook triggerHook(std::string_view objectName, bool playerCar) {
  if (objectName == "checkPoints") return TriggerHook::Checkpoint;
  if (playerCar && objectName == "nitropickup") return TriggerHook::NitroPickup;
  return TriggerHook::None;
}

// Gives the neutral boost of 1 unless all four conditions hold. nitroStep burns only above 1.5, so
// a gauge below 1 or a reservoir at 5 or less also ends the burn.
float effectiveBoost(float boostInput, bool useNOS, float NoS, float gas, float nitroGauge) {
  return (useNOS && NoS > 5 && gas >= 0.5f && nitroGauge >= 1) ? boostInput : 1.0f;
}

NitroReservoir nitroStep(NitroReservoir r, float boost, float gas, float NoSConsumption, float stepSeconds) {
  if (boost > 1.5f && gas >= 0.8f && r.NoS > 5) {
    r.NoS -= NoSConsumption * stepSeconds;
    r.NoSRegenerateTime = 0;
    r.burning = true;
  } else {
    // The timer is tested before this step is added to it. With a consumption of 30 and a step of
    // 0.02 s, a burning step takes 0.6 and a refilling step gives back 0.4.
    if (r.NoS < 100 && r.NoSRegenerateTime > 3) r.NoS = std::fmin(100.0f, r.NoS + NoSConsumption / 1.5f * stepSeconds);
    r.NoSRegenerateTime += stepSeconds;
    r.burning = false;
  }
  return r;
}

float speedFromVelocity(float velocityMagnitude, bool nitroRule) {
  return velocityMagnitude * (nitroRule ? 5.0f : 3.6f);
}

float engineVolumeValue(float speed, float maxspeed, float soundVol) {
  return soundVol > 0 ? ratio(speed, maxspeed) : soundVol;
}

// This is not a maximum: 150 followed by 120 leaves 120, and a following 90 still leaves 120.
float topSpeedAfter(float topspeed, float speed) { return speed >= 100 ? speed : topspeed; }

}  // namespace rules

void CarRaceHooks::created(CarController& car) {
  car.canControl = false;
  car.startRoutine(startHold(car, rules::startHoldSeconds(ButtonsScript::Levels)));
  // This delay must stay longer than both holds. A freeze that came after the release would leave
  // the body kinematic.
  car.invoke("control", 5);
}

engine::Routine CarRaceHooks::startHold(CarController& car, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  if (auto* rb = car.rigid()) rb->setIsKinematic(true);
}

void CarRaceHooks::release(CarController& car) {
  car.canControl = true;
  GameControllerScript::time_decrement = true;
  if (auto* rb = car.rigid()) rb->setIsKinematic(false);
  LevelSuccessScript::start_varible = true;
}

void CarRaceHooks::triggerEntered(CarController& car, engine::Collider& other) {
  engine::GameObject* go = other.gameObject();
  if (!go) return;
  switch (rules::triggerHook(go->name(), car.gameObject()->compareTag("Player"))) {
    case rules::TriggerHook::Checkpoint:
      engine::destroy(go);
      // While checkpt is set, a further checkpoint object is still removed but adds nothing to the
      // total.
      if (!car.checkpt) {
        if (auto* outcome = engine::findObjectOfType<LevelSuccessScript>()) outcome->totalGetCheckPoints += 1;
        car.invoke("setflag", 1);
        car.checkpt = true;
      }
      break;
    case rules::TriggerHook::NitroPickup:
      engine::destroy(go);
      if (GameControllerScript::instance) GameControllerScript::instance->slider();
      GameControllerScript::nitropickup = true;
      break;
    case rules::TriggerHook::None: break;
  }
}

void CarRaceHooks::releaseNitro() {
  if (GameControllerScript::instance) GameControllerScript::instance->onnitroReleaseqev();
}

float CarRaceHooks::effectiveBoost(const CarController& car, float gas) const {
  // Without a race controller the gauge reads 0, which fails the rule's test, so the boost is 1.
  const float gauge = GameControllerScript::instance ? GameControllerScript::instance->nitroGauge() : 0.0f;
  return rules::effectiveBoost(car.boostInput, car.useNOS, car.NoS, gas, gauge);
}

void CarRaceHooks::speedStep(CarController& car, engine::Rigidbody& body, engine::Vector3 velocity, float soundVol) {
  const bool player = car.gameObject()->compareTag("Player");
  const bool nitroRule = player && GameControllerScript::nitrospeed >= 1;
  // At 20 units/s this reads 72, or 100 under the nitro rule, which is just enough for
  // topSpeedAfter to record it.
  const float speed = rules::speedFromVelocity(velocity.magnitude(), nitroRule);
  car.speed = std::isfinite(speed) ? speed : 0.0f;
  if (nitroRule) body.addForce(car.transform()->forward() * 15, engine::ForceMode::Acceleration);
  // The readings below are shared by the whole race, so other cars must not overwrite them.
  if (!player) return;
  myvolume::soundstar = rules::engineVolumeValue(car.speed, car.maxspeed, soundVol);
  if (GameControllerScript::instance)
    GameControllerScript::instance->topspeed = rules::topSpeedAfter(GameControllerScript::instance->topspeed, car.speed);
}

bool CarRaceHooks::nitroStep(CarController& car, float dt) {
  const float gas = car.effectiveGas();
  rules::NitroReservoir r{car.NoS, car.NoSRegenerateTime, false};
  r = rules::nitroStep(r, effectiveBoost(car, gas), gas, car.NoSConsumption, dt);
  car.NoS = r.NoS;
  car.NoSRegenerateTime = r.NoSRegenerateTime;
  return r.burning;
}

}  // namespace game
