/*
 * Turns the real time of each frame into scaled game time and a run of fixed steps. beginFrame()
 * advances the clocks and the accumulator; the frame loop then calls beginFixedStep() until it
 * returns false, with endFixedStep() after each step so that deltaTime() and time() go back to
 * frame values.
 */
#include "engine/time/time_state.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

namespace engine {

// The lower bound on the step also keeps the modulo in beginFixedStep() from dividing by zero.
TimeState::TimeState(std::int64_t fixedStepMicros, int maxStepsPerFrame, std::int64_t maximumDeltaMicros)
    : fixedStepMicros_(std::max<std::int64_t>(fixedStepMicros, 100)),
      maxStepsPerFrame_(std::max(maxStepsPerFrame, 1)),
      maximumDeltaMicros_(std::max<std::int64_t>(maximumDeltaMicros, 1)) {}

void TimeState::setTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0.0f) {
    spdlog::warn("time scale {} refused: it must be a finite number of at least 0", scale);
    return;
  }
  timeScale_ = scale;
}

void TimeState::setFixedDeltaTime(float seconds) {
  if (!std::isfinite(seconds) || seconds < 1e-4f) {
    spdlog::warn("fixed step {} s refused: it must be at least 0.0001 s", seconds);
    return;
  }
  fixedStepMicros_ = std::llround(double(seconds) * 1e6);
}

float TimeState::deltaTime() const {
  return inFixedStep_ ? fixedDeltaTime() : float(deltaMicros_) * 1e-6f;
}

float TimeState::time() const { return float(double(inFixedStep_ ? fixedMicros_ : timeMicros_) * 1e-6); }

void TimeState::beginFrame(std::int64_t realMicros) {
  realMicros = std::max<std::int64_t>(realMicros, 0);
  ++frameCount_;
  // Real time runs on whatever the frame took; game time counts a long frame as the maximum.
  unscaledDeltaMicros_ = realMicros;
  unscaledMicros_ += realMicros;
  // At scale 0.5 a frame of 16,667 microseconds gives 8,333.5: 8,333 count now and 0.5 is carried,
  // so the next such frame gives 8,334.
  double scaled = double(std::min(realMicros, maximumDeltaMicros_)) * double(timeScale_) + scaledRemainder_;
  deltaMicros_ = std::int64_t(std::floor(scaled));
  scaledRemainder_ = scaled - double(deltaMicros_);
  timeMicros_ += deltaMicros_;
  accumulatorMicros_ += deltaMicros_;
  stepsThisFrame_ = 0;
}

bool TimeState::beginFixedStep() {
  if (accumulatorMicros_ < fixedStepMicros_) return false;
  // With 130,000 microseconds left and a step of 20,000, 10,000 stay for later frames.
  if (stepsThisFrame_ >= maxStepsPerFrame_) {
    // Too far behind: drop the backlog rather than spiral.
    accumulatorMicros_ %= fixedStepMicros_;
    return false;
  }
  accumulatorMicros_ -= fixedStepMicros_;
  fixedMicros_ += fixedStepMicros_;
  ++fixedStepCount_;
  ++stepsThisFrame_;
  inFixedStep_ = true;
  return true;
}

}  // namespace engine
