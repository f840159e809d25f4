/*
 * Copies the car's speed from the running race to the HUD each frame, and turns the player's first
 * entry into a gate into a single callback. With no race, car or controller the speed reads as 0.
 */
#include "game/scenes/race_scene_parts.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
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
  // Reversing shows 0 instead of a negative speed.
  const float kmh = controller ? std::fmax(0.0f, controller->speed) : 0.0f;
  // Adding 0.5 rounds to the nearest whole number: 87.6 shows as 88.
  if (readout) readout->text = std::to_string(int(kmh + 0.5f));
  if (ring) ring->fillAmount = std::fmin(1.0f, kmh / fullScale);
}

void TimeBonusGate::onTriggerEnter(engine::Collider& other) {
  if (used || !other.transform()->root()->gameObject()->compareTag("Player")) return;
  // Set before the callbacks run, so an entry raised meanwhile finds the gate spent.
  used = true;
  onPlayerEnter.invoke();
}

VELKARO_REGISTER(Speedometer) {
  r.field("readout", &Speedometer::readout);
  r.field("ring", &Speedometer::ring);
  r.field("fullScale", &Speedometer::fullScale);
}
VELKARO_REGISTER(TimeBonusGate) { r.field("used", &TimeBonusGate::used); }

}  // namespace game
