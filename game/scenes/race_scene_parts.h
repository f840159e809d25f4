// Small components the race scenes wire their content with: the speedometer readout, the
// time-bonus gates and the countdown display. The race's rules live in game/race; these only
// connect the scene's objects to them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/math/vector.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

// The player's speed (the car's `speed`, km/h) as a number and a needle of a filled ring.
class Speedometer : public engine::Behaviour {
  VELKARO_COMPONENT(Speedometer)
public:
  Speedometer() = default;
  Speedometer(const Speedometer&) = default;
  engine::Ref<engine::Text> readout;
  engine::Ref<engine::Image> ring;
  float fullScale = 240;  // km/h of a full ring

protected:
  void lateUpdate() override;
};

// A trigger across the road: the first time the player's car (a collider whose top-level object
// is tagged "Player") enters it, it calls its bindings (GameControllerScript.add_time).
class TimeBonusGate : public engine::Behaviour {
  VELKARO_COMPONENT(TimeBonusGate)
public:
  TimeBonusGate() = default;
  TimeBonusGate(const TimeBonusGate&) = default;
  engine::Callbacks onPlayerEnter;
  bool used = false;

protected:
  void onTriggerEnter(engine::Collider& other) override;
};

// The start countdown's content: while shown it counts "3", "2", "1" a second each, then "GO!"
// for half a second, and calls its bindings when it has run (the countdown's end).
class CountdownDisplay : public engine::Behaviour {
  VELKARO_COMPONENT(CountdownDisplay)
public:
  CountdownDisplay() = default;
  CountdownDisplay(const CountdownDisplay&) = default;
  engine::Ref<engine::Text> digits;
  engine::Callbacks onEnd;
  float shown = 0;  // seconds shown so far

protected:
  void onEnable() override { shown = 0; }
  void update() override;
};

// Drives a traffic car along the heading it was activated with at a steady speed.
class TrafficCruise : public engine::Behaviour {
  VELKARO_COMPONENT(TrafficCruise)
public:
  TrafficCruise() = default;
  TrafficCruise(const TrafficCruise&) = default;
  float targetSpeed = 60;  // km/h

protected:
  void start() override;
  void fixedUpdate() override;

private:
  engine::Vector3 heading_{0, 0, 1};
};

}  // namespace game
