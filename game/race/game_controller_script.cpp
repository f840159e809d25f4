#include "game/race/game_controller_script.h"

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/ui/slider.h"
#include "game/race/vehicle/car_controller.h"

namespace game {

int GameControllerScript::whichlevel = 0;
engine::Ref<GameControllerScript> GameControllerScript::instance;
float GameControllerScript::timeLeft = 120.0f;
bool GameControllerScript::time_decrement = false;
bool GameControllerScript::nitropickup = false;
float GameControllerScript::nitrospeed = 0.0f;

void GameControllerScript::resetProcessWideValues() {
  whichlevel = 0;
  instance = {};
  timeLeft = 120.0f;
  time_decrement = false;
  nitropickup = false;
  nitrospeed = 0.0f;
}

float GameControllerScript::nitroGauge() const { return slidergo ? slidergo->value : 0.0f; }

void GameControllerScript::slider() {
  if (slidergo) slidergo->value = 100;
}

void GameControllerScript::onnitroReleaseqev() {
  if (engine::GameObject* car = engine::findWithTag("Player"))
    if (auto* controller = car->getComponent<CarController>()) controller->speed += 70;
}

VELKARO_REGISTER(GameControllerScript) {
  r.value("whichlevel", &GameControllerScript::whichlevel);
  r.value("instance", &GameControllerScript::instance);
  r.value("timeLeft", &GameControllerScript::timeLeft);
  r.value("time_decrement", &GameControllerScript::time_decrement);
  r.value("nitropickup", &GameControllerScript::nitropickup);
  r.value("nitrospeed", &GameControllerScript::nitrospeed);
  r.field("topspeed", &GameControllerScript::topspeed);
  r.op("slider", &GameControllerScript::slider);
  r.op("onnitroReleaseqev", &GameControllerScript::onnitroReleaseqev);
}

}  // namespace game
