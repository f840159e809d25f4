/*
 * Keeps a source's settings and forwards playback to the current engine's AudioSystem, which holds
 * the voices and their state. The setters here store a cleaned value, and the system reads it when
 * it starts or updates voices. Without an engine or the service, playback calls do nothing and
 * queries return 0 or false.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/registry.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

// Looks the service up on every call, so no pointer is kept past its engine.
AudioSystem* audioSystem() {
  Engine* engine = Engine::currentOrNull();
  AudioSystem* system = engine ? engine->service<AudioSystem>() : nullptr;
  if (!system) logOnce("audio.nosystem", spdlog::level::warn, "audio: no AudioSystem service; sources stay silent");
  return system;
}

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

AudioSource::~AudioSource() = default;

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves playback alone. For another clip, stop() also ends the
  // one-shots and clears a start time set earlier, so call setTime() after setClip().
  if (clip == clip_) return;
  stop();
  clip_ = std::move(clip);
}

// std::clamp lets NaN through, so a value that is not finite becomes 0 first: a NaN volume is
// silence.
void AudioSource::setVolume(float volume) { volume_ = std::clamp(finiteOr(volume, 0.0f), 0.0f, 1.0f); }
void AudioSource::setSpatialBlend(float blend) { spatialBlend_ = std::clamp(finiteOr(blend, 0.0f), 0.0f, 1.0f); }
void AudioSource::setMinDistance(float distance) { minDistance_ = std::max(finiteOr(distance, 0.0f), 0.0f); }
void AudioSource::setMaxDistance(float distance) { maxDistance_ = std::max(finiteOr(distance, 0.0f), 0.0f); }

float AudioSource::time() const {
  AudioSystem* system = audioSystem();
  return system ? system->time(*this) : 0.0f;
}

void AudioSource::setTime(float seconds) {
  if (AudioSystem* system = audioSystem()) system->setTime(*this, seconds);
}

void AudioSource::play() {
  if (!clip_) return;
  if (!isActiveAndEnabled()) {
    logOnce("audio.disabledplay", spdlog::level::warn, "audio: play() on a disabled AudioSource does nothing");
    return;
  }
  if (AudioSystem* system = audioSystem()) system->play(*this);
}

void AudioSource::stop() {
  if (AudioSystem* system = audioSystem()) system->stop(*this);
}

void AudioSource::pause() {
  if (AudioSystem* system = audioSystem()) system->setPaused(*this, true);
}

void AudioSource::unPause() {
  if (AudioSystem* system = audioSystem()) system->setPaused(*this, false);
}

bool AudioSource::isPlaying() const {
  AudioSystem* system = audioSystem();
  return system && system->isPlaying(*this);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip || !isActiveAndEnabled()) return;
  if (AudioSystem* system = audioSystem()) system->playOneShot(*this, std::move(clip), finiteOr(volumeScale, 0.0f));
}

void AudioSource::onEnable() {
  if (playOnAwake_) play();
}

void AudioSource::onDisable() {
  // Bypasses audioSystem(), so disabling a source where there is no service logs no warning.
  if (Engine* engine = Engine::currentOrNull())
    if (AudioSystem* system = engine->service<AudioSystem>()) system->stop(*this);
}

void AudioSource::onDestroy() {
  // Unlike stop(), release() also erases the system's record of this source.
  if (Engine* engine = Engine::currentOrNull())
    if (AudioSystem* system = engine->service<AudioSystem>()) system->release(*this);
}

VELKARO_REGISTER(AudioSource) {
  r.op("play", &AudioSource::play);
  r.op("stop", &AudioSource::stop);
  r.op("pause", &AudioSource::pause);
  r.op("unPause", &AudioSource::unPause);
}

}  // namespace engine
