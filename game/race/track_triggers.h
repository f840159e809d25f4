// Track triggers: small components on cars and trigger zones that each change one thing when a
// collider touches them. HitMiss counts near misses (at most one per zone every 1.5 s of game
// time), stop_point freezes a car's position `delaytime` seconds (1 by default) after it enters a
// "stop" zone, EleminationScript removes the car whose entry into the zone is number `DeleteCar`,
// carPositionScript records the number of the last "car Position" zone, COLIDE does nothing.
// Tags and names are compared exactly, case included.
//
// What a race scene gives them:
// - HitMiss: trigger zones beside the player's car (children of it, so they ride along and go
//   with it), named "nearmiss" or "farmiss"; every collider object of an opponent or a traffic
//   car is tagged "Enemy", since the zone reads the collider's own object.
// - stop_point: on a car's top-level object with a Rigidbody; zones tagged "stop".
// - EleminationScript: a trigger zone across the track with `DeleteCar` set; cars are top-level
//   objects tagged "Player" or "Enemy". Every collider counts, the triggers a car carries too (the
//   player's near-miss zones): keep those on a layer that ignores the zone's layer, or count them
//   in `DeleteCar`. It can remove the player's car: whatever holds the car holds it as a Ref and
//   goes on when it reads null.
// - carPositionScript: on a car; zones tagged "car Position" named by a whole number.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

// A zone or trigger named by a whole decimal number ("40", "-3"), or nothing for any other name.
std::optional<int> zoneNumber(std::string_view name);

class HitMiss : public engine::Behaviour {
  VELKARO_COMPONENT(HitMiss)
public:
  HitMiss() = default;
  HitMiss(const HitMiss&) = default;

  bool nearcheckFlag = false;  // a near miss has just been counted: the zone is locked out

  void increment();            // counts one near miss unless locked out
  void updatenearcheckFlag();  // the lock-out is over

protected:
  void awake() override;
  void onTriggerEnter(engine::Collider& other) override;
};

class stop_point : public engine::Behaviour {
  VELKARO_COMPONENT(stop_point)
public:
  stop_point() = default;
  stop_point(const stop_point&) = default;

  float delaytime = 1;  // seconds between entering a "stop" zone and freezing

protected:
  void onTriggerEnter(engine::Collider& other) override;

private:
  engine::Routine delay_time();
};

class EleminationScript : public engine::Behaviour {
  VELKARO_COMPONENT(EleminationScript)
public:
  EleminationScript() = default;
  EleminationScript(const EleminationScript&) = default;

  int DeleteCar = 0;  // the number of the car entry that is removed
  int cars = 0;       // car entries counted so far (one per collider that enters)

protected:
  void onTriggerEnter(engine::Collider& other) override;
};

class carPositionScript : public engine::Behaviour {
  VELKARO_COMPONENT(carPositionScript)
public:
  carPositionScript() = default;
  carPositionScript(const carPositionScript&) = default;

  int Position = 0;  // number of the last "car Position" zone entered

protected:
  void onTriggerEnter(engine::Collider& other) override;
};

class COLIDE : public engine::Behaviour {
  VELKARO_COMPONENT(COLIDE)
public:
  COLIDE() = default;
  COLIDE(const COLIDE&) = default;
};

}  // namespace game
