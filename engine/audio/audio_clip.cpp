/*
 * Holds a clip's samples either from the start (create) or behind a maker function that the first
 * samples() call runs (deferred). Both ways end with made_ spent, so later samples() calls just
 * return the stored vector.
 */
#include "engine/audio/audio_clip.h"

#include "engine/core/assert.h"

namespace engine {

AudioClip::AudioClip(std::string name, int frameCount, int channels, int frequency)
    : name_(std::move(name)), frameCount_(frameCount), channels_(channels), frequency_(frequency) {
  VELKARO_ASSERT(channels == 1 || channels == 2, "AudioClip: channels must be 1 (mono) or 2 (stereo)");
  VELKARO_ASSERT(frequency > 0, "AudioClip: give the sample rate in Hz (e.g. 44100)");
}

std::shared_ptr<AudioClip> AudioClip::create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
  // Rounds down: 7 stereo samples give 3 frames, and the resize below cuts them to 6. A channel
  // count of 0 skips the division.
  const int frames = channels > 0 ? int(samples.size()) / channels : 0;
  auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(name), frames, channels, frequency));
  samples.resize(std::size_t(frames) * std::size_t(channels));
  clip->samples_ = std::move(samples);
  // Spends the flag, so samples() skips make_, which is empty here.
  std::call_once(clip->made_, [] {});
  clip->ready_ = true;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::deferred(std::string name, int frameCount, int channels, int frequency,
                                               std::function<std::vector<float>()> make) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip(std::move(name), frameCount, channels, frequency));
  clip->make_ = std::move(make);
  return clip;
}

std::span<const float> AudioClip::samples() const {
  // Concurrent first callers wait here until one has filled samples_; ready_ is set last, so
  // samplesReady() does not turn true before the samples are in place.
  std::call_once(made_, [this] {
    samples_ = make_();
    make_ = nullptr;
    VELKARO_ASSERT(samples_.size() == std::size_t(frameCount_) * std::size_t(channels_),
                   "AudioClip::deferred: make exactly frameCount * channels samples");
    ready_ = true;
  });
  return samples_;
}

bool AudioClip::samplesReady() const { return ready_; }

}  // namespace engine
