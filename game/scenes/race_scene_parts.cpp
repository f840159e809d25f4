#include "game/scenes/race_scene_parts.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/ui/graphic.h"
#include "game/race/game_controller_script.h"
#include "game/race/vehicle/car_controller.h"

namespace game {

void Speedometer::lateUpdate() {
  const GameControllerScript* race = GameControllerScript::instance.get();
  const engine::GameObject* car = race ? race->Car.get() : nullptr;
  const CarController* controller = car ? car->getComponent<CarController>() : nullptr;
  const float kmh = controller ? std::fmax(0.0f, controller->speed) : 0.0f;
  if (readout) readout->text = std::to_string(int(kmh + 0.5f));
  if (ring) ring->fillAmount = std::fmin(1.0f, kmh / fullScale);
}

void TimeBonusGate::onTriggerEnter(engine::Collider& other) {
  if (used || !other.transform()->root()->gameObject()->compareTag("Player")) return;
  used = true;
  onPlayerEnter.invoke();
}

void CountdownDisplay::update() {
  const float before = shown;
  shown += engine::Time::deltaTime();
  if (digits) digits->text = shown < 3 ? std::to_string(3 - int(shown)) : "GO!";
  if (before < 3.5f && shown >= 3.5f) onEnd.invoke();
}

void TrafficCruise::start() { heading_ = transform()->forward(); }

void TrafficCruise::fixedUpdate() {
  CarController* car = getComponent<CarController>();
  if (!car || !car->canControl) return;
  car->gasInput = car->speed < targetSpeed ? 0.7f : 0.0f;
  // Steer back onto the heading: the sideways part of the heading in the car's frame.
  const engine::Vector3 local = transform()->inverseTransformDirection(heading_);
  car->steerInput = std::fmax(-1.0f, std::fmin(1.0f, local.x * 3));
}

VELKARO_REGISTER(TrafficCruise) { r.field("targetSpeed", &TrafficCruise::targetSpeed); }
VELKARO_REGISTER(Speedometer) {
  r.field("readout", &Speedometer::readout);
  r.field("ring", &Speedometer::ring);
  r.field("fullScale", &Speedometer::fullScale);
}
VELKARO_REGISTER(TimeBonusGate) { r.field("used", &TimeBonusGate::used); }
VELKARO_REGISTER(CountdownDisplay) { r.field("shown", &CountdownDisplay::shown); }

}  // namespace game
