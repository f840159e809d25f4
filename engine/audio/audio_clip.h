// AudioClip: a sound as float samples (-1..1), mono or stereo (interleaved), at a sample rate
// (44100 Hz for the built-in clips). Immutable once made, so engines and sources share it freely.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
  // channels is 1 or 2 and frequency above 0; a trailing partial frame is dropped.
  static std::shared_ptr<AudioClip> create(std::string name, std::vector<float> samples, int channels,
                                           int frequency);

  const std::string& name() const { return name_; }
  std::span<const float> samples() const { return samples_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int frameCount() const { return int(samples_.size()) / channels_; }
  float length() const { return float(frameCount()) / float(frequency_); }

private:
  AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);

  std::string name_;
  std::vector<float> samples_;
  int channels_;
  int frequency_;
};

}  // namespace engine
