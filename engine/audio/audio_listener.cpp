#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/registry.h"

namespace engine {

namespace {
// The game sets it as a class-wide value and expects it to outlive scenes and engines.
float listenerVolume = 1.0f;

AudioSystem* audioSystemOrNull() {
  Engine* engine = Engine::currentOrNull();
  return engine ? engine->service<AudioSystem>() : nullptr;
}
}  // namespace

float AudioListener::volume() { return listenerVolume; }
void AudioListener::setVolume(float volume) {
  listenerVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioListener::onEnable() {
  if (AudioSystem* system = audioSystemOrNull()) system->listenerEnabled(*this, true);
}

void AudioListener::onDisable() {
  if (AudioSystem* system = audioSystemOrNull()) system->listenerEnabled(*this, false);
}

VELKARO_REGISTER(AudioListener) { r.value("volume", &AudioListener::volume, &AudioListener::setVolume); }

}  // namespace engine
