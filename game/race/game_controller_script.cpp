#include "game/race/game_controller_script.h"

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/math/mathf.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/race/vehicle/car_controller.h"

namespace game {

float GameControllerScript::nitroGauge() const { return slidergo ? slidergo->value : 0.0f; }

void GameControllerScript::slider() {
  if (slidergo) slidergo->value = 100;
}

void GameControllerScript::onnitroReleaseqev() {
  if (engine::GameObject* car = engine::findWithTag("Player"))
    if (auto* controller = car->getComponent<CarController>()) controller->speed += 70;
}

void GameControllerScript::showMaxSpeedftn() {
  topspeed = engine::Mathf::roundHalfEven(topspeed);
  if (topspeedText) topspeedText->text = std::to_string(int(topspeed)) + "   km/h";
}

VELKARO_REGISTER(GameControllerScript) {
  r.field("topspeed", &GameControllerScript::topspeed);
  r.field("slidergo", &GameControllerScript::slidergo);
  r.op("slider", &GameControllerScript::slider);
  r.op("onnitroReleaseqev", &GameControllerScript::onnitroReleaseqev);
  r.field("topspeedText", &GameControllerScript::topspeedText);
  r.op("showMaxSpeedftn", &GameControllerScript::showMaxSpeedftn);
}

}  // namespace game
