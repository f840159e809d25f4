// Small components the race scenes wire their content with: the speedometer readout and the
// time-bonus gates. The race's rules live in game/race; these only
// connect the scene's objects to them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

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

}  // namespace game
