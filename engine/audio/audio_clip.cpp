#include "engine/audio/audio_clip.h"

#include "engine/core/assert.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), frequency_(frequency) {}

std::shared_ptr<AudioClip> AudioClip::create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
  VELKARO_ASSERT(channels == 1 || channels == 2, "AudioClip::create: channels must be 1 (mono) or 2 (stereo)");
  VELKARO_ASSERT(frequency > 0, "AudioClip::create: give the sample rate in Hz (e.g. 44100)");
  samples.resize(samples.size() - samples.size() % std::size_t(channels));
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), channels, frequency));
}

}  // namespace engine
