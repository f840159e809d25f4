// AudioClip: a sound as float samples (-1..1), mono or stereo (interleaved), at a sample rate
// (44100 Hz for the built-in clips). Immutable once made, so engines and sources share it freely.
// A deferred clip knows its name and length from the start and makes its samples on their first
// request (synthesised clips, which a run without a sound device never asks for).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
  // channels is 1 or 2 and frequency above 0; a trailing partial frame is dropped.
  static std::shared_ptr<AudioClip> create(std::string name, std::vector<float> samples, int channels,
                                           int frequency);
  // `make` returns frameCount * channels samples, on the first call of samples().
  static std::shared_ptr<AudioClip> deferred(std::string name, int frameCount, int channels, int frequency,
                                             std::function<std::vector<float>()> make);

  const std::string& name() const { return name_; }
  std::span<const float> samples() const;
  // Whether the samples are made yet (a deferred clip's first samples() makes them).
  bool samplesReady() const;
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int frameCount() const { return frameCount_; }
  float length() const { return float(frameCount()) / float(frequency_); }

private:
  AudioClip(std::string name, int frameCount, int channels, int frequency);

  std::string name_;
  int frameCount_;
  int channels_;
  int frequency_;
  mutable std::once_flag made_;
  mutable std::atomic<bool> ready_{false};
  mutable std::function<std::vector<float>()> make_;
  mutable std::vector<float> samples_;
};

}  // namespace engine
