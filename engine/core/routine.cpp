/*
 * Turns the objects a routine awaits into RoutineWait records, which the awaiter stores in the
 * promise when the coroutine suspends. Each record is stamped with the current frame and fixed
 * step, and timed waits also get a due time on the game or the unscaled clock.
 */
#include "engine/core/routine.h"

#include <cmath>
#include <exception>

#include <spdlog/spdlog.h>

#include "engine/core/engine.h"
#include "engine/core/scheduler.h"
#include "engine/time/time_state.h"

namespace engine {

namespace {
// Rounds to whole microseconds, so 0.25 gives 250000. Negative, infinite and NaN durations become
// 0, which also keeps llround away from values it cannot represent.
std::int64_t micros(float seconds) {
  return std::isfinite(seconds) && seconds > 0.0f ? std::llround(double(seconds) * 1e6) : 0;
}
RoutineWait waitFrom(RoutineWait::Kind kind) {
  TimeState& t = Engine::current().time();
  RoutineWait w;
  w.kind = kind;
  w.frame = t.frameIndex();
  w.fixedStep = t.fixedStepIndex();
  return w;
}
}  // namespace

RoutineWait makeWait(const WaitForSeconds& s) {
  RoutineWait w = waitFrom(RoutineWait::Kind::GameTime);
  w.dueMicros = Engine::current().time().timeMicros() + micros(s.seconds);
  return w;
}
RoutineWait makeWait(const WaitForSecondsRealtime& s) {
  RoutineWait w = waitFrom(RoutineWait::Kind::RealTime);
  w.dueMicros = Engine::current().time().unscaledMicros() + micros(s.seconds);
  return w;
}
RoutineWait makeWait(NextFrame) { return waitFrom(RoutineWait::Kind::NextFrame); }
RoutineWait makeWait(EndOfFrame) { return waitFrom(RoutineWait::Kind::EndOfFrame); }
RoutineWait makeWait(NextFixedStep) { return waitFrom(RoutineWait::Kind::FixedStep); }
RoutineWait makeWait(WaitUntil u) {
  RoutineWait w = waitFrom(RoutineWait::Kind::Condition);
  w.condition = std::move(u.condition);
  return w;
}
RoutineWait makeWait(WaitWhile u) {
  RoutineWait w = waitFrom(RoutineWait::Kind::Condition);
  w.condition = std::move(u.condition);
  // Shares the Condition kind with WaitUntil; this flag is the only thing that tells the two
  // apart.
  w.conditionNegated = true;
  return w;
}
RoutineWait makeChildWait(Routine&& child) {
  RoutineWait w = waitFrom(RoutineWait::Kind::Child);
  // Ownership of the child moves to the scheduler, and the parent's wait keeps only its id.
  w.child = Engine::current().scheduler().startChildRoutine(std::move(child));
  return w;
}

// Runs while the exception is being handled, so the bare throw can rethrow it to find its type.
// Nothing escapes: the coroutine goes on to its final suspend, as after a normal return.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    spdlog::error("a routine ended with an exception: {}", e.what());
  } catch (...) {
    spdlog::error("a routine ended with an unknown exception");
  }
}

}  // namespace engine
