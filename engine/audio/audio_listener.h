// AudioListener: where the game is heard from; put it on the main camera's object and sounds are
// placed and faded relative to that object's position and facing (the latest enabled listener
// counts when there are several; with none, sounds are heard from the world origin).
//
// The listener volume scales everything heard, 0..1 (1 by default). It is process-wide, as the
// game treats it, and registered by name as AudioListener.volume.
#pragma once

#include "engine/core/component.h"

namespace engine {

class AudioListener final : public Behaviour {
  VELKARO_COMPONENT(AudioListener)
public:
  AudioListener() = default;
  AudioListener(const AudioListener& other) = default;

  static float volume();
  static void setVolume(float volume);  // clamped to 0..1

protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
