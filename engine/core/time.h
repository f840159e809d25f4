// Time: game code's view of the current engine's clock (engine/time/time_state.h): the time scale,
// frame and fixed step lengths (0.02 s by default), game and real time, the frame count. Readable
// by name as Time.timeScale, Time.time, Time.frameCount, Time.deltaTime, Time.fixedDeltaTime and
// Time.unscaledTime; the time scale and the fixed step are writable too.
#pragma once

#include "engine/time/time_state.h"

namespace engine {

struct Time {
  static float timeScale();
  static void setTimeScale(float scale);
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float seconds);
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float fixedTime();
  static int frameCount();
};

}  // namespace engine
