/*
 * Clamps finite filter settings into their ranges and keeps the previous value when given NaN or
 * infinity.
 */
#include "engine/audio/audio_filter.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioHighPassFilter::setCutoffFrequency(float hz) {
  cutoffFrequency_ = std::isfinite(hz) ? std::clamp(hz, 10.0f, 22000.0f) : cutoffFrequency_;
}

void AudioHighPassFilter::setHighpassResonanceQ(float q) {
  highpassResonanceQ_ = std::isfinite(q) ? std::clamp(q, 1.0f, 10.0f) : highpassResonanceQ_;
}

}  // namespace engine
