/*
 * Copies the shared level to the audio source every frame; without a source nothing happens.
 */
#include "game/menus/myvolume.h"

#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"

namespace game {

void myvolume::update() {
  if (auto* source = getComponent<engine::AudioSource>()) source->setVolume(soundstar);
}

VELKARO_REGISTER(myvolume) {}

}  // namespace game
