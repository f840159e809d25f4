// Shared by the audio tests: test tones and a single-frequency level meter.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::testing {

inline std::shared_ptr<AudioClip> sineClip(double hz, double seconds, int rate = 48000, const char* name = "tone") {
  std::vector<float> samples(std::size_t(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = float(0.5 * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
  return AudioClip::create(name, std::move(samples), 1, rate);
}

// Amplitude of the `hz` component (Goertzel over a Hann window), for a sine of amplitude A ~ A.
inline double toneLevel(std::span<const float> x, double hz, int rate) {
  const double w = 2.0 * std::numbers::pi * hz / rate, coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
  const std::size_t n = x.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1));
    windowSum += hann;
    const double s = x[i] * hann + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

inline double rms(std::span<const float> x) {
  double sum = 0.0;
  for (float s : x) sum += double(s) * s;
  return x.empty() ? 0.0 : std::sqrt(sum / double(x.size()));
}

inline float peak(std::span<const float> x) {
  float top = 0.0f;
  for (float s : x) top = std::max(top, std::abs(s));
  return top;
}

}  // namespace engine::testing
