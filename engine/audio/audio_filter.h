// AudioHighPassFilter: a high-pass filter on the sound of the AudioSource on the same object.
// Defaults: cut-off 5000 Hz, resonance Q 1. Heard through the device's EFX high-pass where it has
// one (at a 10000 Hz cut-off: -2 dB at 8 kHz, -17 dB at 3 kHz, -36 dB at 1 kHz); EFX has no
// resonance, so the Q is only kept for whoever reads it. The null backend keeps both values.
#pragma once

#include "engine/core/component.h"

namespace engine {

class AudioHighPassFilter final : public Behaviour {
  VELKARO_COMPONENT(AudioHighPassFilter)
public:
  AudioHighPassFilter() = default;
  AudioHighPassFilter(const AudioHighPassFilter& other) = default;

  float cutoffFrequency() const { return cutoffFrequency_; }
  void setCutoffFrequency(float hz);  // 10..22000 Hz
  float highpassResonanceQ() const { return highpassResonanceQ_; }
  void setHighpassResonanceQ(float q);  // 1..10

private:
  float cutoffFrequency_ = 5000.0f;
  float highpassResonanceQ_ = 1.0f;
};

}  // namespace engine
