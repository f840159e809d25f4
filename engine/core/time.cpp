/*
 * Forwards each static call to the clock of whichever engine is current at that moment. No state
 * is kept here, so when another engine becomes current, the same calls read and change that
 * engine's clock.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace engine {

float Time::timeScale() { return Engine::current().time().timeScale(); }
void Time::setTimeScale(float scale) { Engine::current().time().setTimeScale(scale); }
float Time::deltaTime() { return Engine::current().time().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime(); }
float Time::fixedDeltaTime() { return Engine::current().time().fixedDeltaTime(); }
void Time::setFixedDeltaTime(float seconds) { Engine::current().time().setFixedDeltaTime(seconds); }
float Time::time() { return Engine::current().time().time(); }
float Time::unscaledTime() { return Engine::current().time().unscaledTime(); }
float Time::realtimeSinceStartup() { return Engine::current().time().realtimeSinceStartup(); }
float Time::fixedTime() { return Engine::current().time().fixedTime(); }
int Time::frameCount() { return Engine::current().time().frameCount(); }

// A value registered with one function can only be read by name; a second function makes it
// writable. unscaledDeltaTime, realtimeSinceStartup and fixedTime are not registered, so they can
// be reached from C++ only.
VELKARO_REGISTER(Time) {
  r.value("timeScale", &Time::timeScale, &Time::setTimeScale);
  r.value("time", &Time::time);
  r.value("frameCount", &Time::frameCount);
  r.value("deltaTime", &Time::deltaTime);
  r.value("fixedDeltaTime", &Time::fixedDeltaTime, &Time::setFixedDeltaTime);
  r.value("unscaledTime", &Time::unscaledTime);
}


}  // namespace engine
