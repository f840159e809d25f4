// GameControllerScript: the race controller of a race scene: clock, speed readout, nitro and the race's shared values.
// Holds the process-wide values it owns (class-wide members, never saved; reset only as the game says).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Slider;
}

namespace game {

class GameControllerScript : public engine::Behaviour {
  VELKARO_COMPONENT(GameControllerScript)
public:
  GameControllerScript() = default;
  GameControllerScript(const GameControllerScript&) = default;

  // Process-wide values.
  static int whichlevel;  // race mode: 1 classic, 2 elimination, 3 checkpoint, 4 duel
  static engine::Ref<GameControllerScript> instance;  // the race controller of the current race scene
  static float timeLeft;  // race clock, seconds
  static bool time_decrement;  // the clock counts
  static bool nitropickup;  // a nitro pick-up was collected
  static float nitrospeed;  // nitro build-up

  // Back to the values a new process starts with.
  static void resetProcessWideValues();

  // Read and called by the cars (their race hooks).
  float topspeed = 0;  // latest speed at or above 100 km/h
  engine::Ref<engine::Slider> slidergo;  // the nitro gauge, 0..100
  float nitroGauge() const;  // 0 without a gauge
  void slider();  // a nitro pick-up fills the gauge
  void onnitroReleaseqev();  // the nitro button's release
};

}  // namespace game
