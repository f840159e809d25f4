// GameControllerScript: the race controller of a race scene: clock, speed readout, nitro and the race's shared values.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace engine {
class Slider;
class Text;
}

namespace game {

class GameControllerScript : public engine::Behaviour {
  VELKARO_COMPONENT(GameControllerScript)
public:
  GameControllerScript() = default;
  GameControllerScript(const GameControllerScript&) = default;

  // Process-wide values.
  // Race mode: 1 classic, 2 elimination, 3 checkpoint, 4 duel
  VELKARO_PROCESS_VALUE(GameControllerScript, int, whichlevel, 0);
  // The race controller of the current race scene
  VELKARO_PROCESS_VALUE(GameControllerScript, engine::Ref<GameControllerScript>, instance);
  VELKARO_PROCESS_VALUE(GameControllerScript, float, timeLeft, 120.0f);  // race clock, seconds
  VELKARO_PROCESS_VALUE(GameControllerScript, bool, time_decrement, false);  // the clock counts
  VELKARO_PROCESS_VALUE(GameControllerScript, bool, nitropickup, false);  // a nitro pick-up was collected
  VELKARO_PROCESS_VALUE(GameControllerScript, float, nitrospeed, 0.0f);  // nitro build-up

  // Read and called by the cars (their race hooks).
  float topspeed = 0;  // latest speed at or above 100 km/h
  engine::Ref<engine::Slider> slidergo;  // the nitro gauge, 0..100
  float nitroGauge() const;  // 0 without a gauge
  void slider();  // a nitro pick-up fills the gauge
  void onnitroReleaseqev();  // the nitro button's release

  // Read by the standings' pause statistics.
  engine::Ref<engine::Text> topspeedText;  // top-speed readout at pause
  void showMaxSpeedftn();                  // the top speed, rounded, followed by "   km/h"
};

}  // namespace game
