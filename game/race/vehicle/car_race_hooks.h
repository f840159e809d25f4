// CarRaceHooks: the race's behaviour inside every CarController. It holds the cars still through
// the start countdown (frozen from 2.1 s, 3 s on tracks 7 and 8, all released at 5 s, which starts
// the race clock), counts checkpoints (once per second at most) and collects nitro pick-ups on
// trigger contact, applies the nitro reservoir (0..100, refilling 3 s after its last use), reads
// the speed (km/h; 5 instead of 3.6 per unit/s under the race's nitro rule), and publishes the
// player car's engine volume and top speed. Its state is the car's own members (canControl,
// checkpt, NoS ...). The rules are plain functions in rules::, so they can be checked without a scene.
#pragma once

#include <string_view>

#include "engine/math/vector.h"
#include "engine/core/routine.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class CarController;

namespace rules {

// Seconds after creation at which the car's body freezes for the countdown.
float startHoldSeconds(int track);

enum class TriggerHook { None, Checkpoint, NitroPickup };
// What touching an object of that name does to the car.
TriggerHook triggerHook(std::string_view objectName, bool playerCar);

// The boost the simulation applies: the raw input only with a usable reservoir and a full gauge.
float effectiveBoost(float boostInput, bool useNOS, float NoS, float gas, float nitroGauge);

struct NitroReservoir {
  float NoS = 100;
  float NoSRegenerateTime = 0;
  bool burning = false;  // the nitro sound should play this step
};
NitroReservoir nitroStep(NitroReservoir r, float boost, float gas, float NoSConsumption, float stepSeconds);

// km/h from the body's speed in units/s; the nitro rule reads 5 instead of 3.6.
float speedFromVelocity(float velocityMagnitude, bool nitroRule);
// The engine-sound level the player car publishes.
float engineVolumeValue(float speed, float maxspeed, float soundVol);
// The race's top-speed reading: the latest speed at or above 100.
float topSpeedAfter(float topspeed, float speed);

}  // namespace rules

class CarRaceHooks {
public:
  // At the car's creation: the start hold and the release at 5 s.
  void created(CarController& car);
  // The release (the car's control()).
  void release(CarController& car);
  void triggerEntered(CarController& car, engine::Collider& other);
  // The nitro button: the race controller's nitro release.
  void releaseNitro();
  float effectiveBoost(const CarController& car, float gas) const;
  // The speed rule, then the player car's engine volume and top speed; first in each engine step,
  // with the body's velocity as the step found it.
  void speedStep(CarController& car, engine::Rigidbody& body, engine::Vector3 velocity, float soundVol);
  // One step of the reservoir; true while the nitro burns.
  bool nitroStep(CarController& car, float stepSeconds);

private:
  static engine::Routine startHold(CarController& car, float seconds);
};

}  // namespace game
