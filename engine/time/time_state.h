// TimeState: the clock of one engine. The time scale, scaled and unscaled frame time, the fixed
// step (0.02 s by default; game code may change it while running), the frame count and the time
// since start. Kept in integer microseconds so long runs do not drift and equal inputs give equal
// frames. It uses nothing of the engine: the engine owns one and drives it; game code reads it
// through the Time facade (engine/core/time.h).
//
// At time scale 0 no fixed step runs and game time stands still; unscaled time goes on.
#pragma once

#include <cstdint>

namespace engine {

class TimeState {
public:
  TimeState(std::int64_t fixedStepMicros, int maxStepsPerFrame, std::int64_t maximumDeltaMicros);

  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale);  // negative or non-finite values are refused (logged)
  float fixedDeltaTime() const { return float(fixedStepMicros_) * 1e-6f; }
  void setFixedDeltaTime(float seconds);

  // Inside a fixed step these read the fixed step length and the fixed-step clock.
  float deltaTime() const;
  float time() const;
  float unscaledDeltaTime() const { return float(unscaledDeltaMicros_) * 1e-6f; }
  float unscaledTime() const { return float(double(unscaledMicros_) * 1e-6); }
  float realtimeSinceStartup() const { return unscaledTime(); }
  float fixedTime() const { return float(double(fixedMicros_) * 1e-6); }
  int frameCount() const { return int(frameCount_); }
  bool inFixedStep() const { return inFixedStep_; }

  std::int64_t timeMicros() const { return timeMicros_; }
  std::int64_t unscaledMicros() const { return unscaledMicros_; }
  std::int64_t frameIndex() const { return frameCount_; }
  std::int64_t fixedStepIndex() const { return fixedStepCount_; }

  // Frame loop (the engine calls these).
  void beginFrame(std::int64_t realMicros);
  bool beginFixedStep();  // false when no further step is due this frame
  void endFixedStep() { inFixedStep_ = false; }

private:
  float timeScale_ = 1.0f;
  std::int64_t fixedStepMicros_;
  int maxStepsPerFrame_;
  std::int64_t maximumDeltaMicros_;
  std::int64_t deltaMicros_ = 0;
  std::int64_t unscaledDeltaMicros_ = 0;
  std::int64_t timeMicros_ = 0;
  std::int64_t unscaledMicros_ = 0;
  std::int64_t fixedMicros_ = 0;
  std::int64_t accumulatorMicros_ = 0;
  std::int64_t frameCount_ = 0;
  std::int64_t fixedStepCount_ = 0;
  int stepsThisFrame_ = 0;
  bool inFixedStep_ = false;
  double scaledRemainder_ = 0.0;  // sub-microsecond carry of scaled time
};

}  // namespace engine
