// Scheduler: delayed calls of an operation by name (invoke / cancelInvoke) and the stepwise routines,
// both owned by a behaviour and dropped with it. Delayed calls run on game time and are due no earlier
// than the next frame, even at 0 s: a call made during a frame never runs in that frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Behaviour;
class TimeState;

class Scheduler {
public:
  explicit Scheduler(TimeState& time) : time_(time) {}
  ~Scheduler();

  void invoke(Behaviour& owner, std::string_view operation, float delaySeconds, float repeatSeconds = -1.0f);
  void cancelInvoke(const Behaviour& owner);
  void cancelInvoke(const Behaviour& owner, std::string_view operation);
  bool isInvoking(const Behaviour& owner, std::string_view operation) const;
  std::size_t pendingCalls() const { return liveCalls_; }

  RoutineId startRoutine(Behaviour& owner, Routine routine);
  // A routine awaited by the running one: same owner, runs at once up to its first wait.
  RoutineId startChildRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopRoutines(const Behaviour& owner);
  bool routineRunning(RoutineId id) const;
  std::size_t routineCount() const;

  // Everything the behaviour owns goes (it is being destroyed).
  void dropOwner(const Behaviour& owner);

  // Frame phases.
  void runDue();            // after update: due delayed calls, then routines
  void runAfterFixedStep();
  void runEndOfFrame();
  void clear();

private:
  struct Call {
    std::int64_t dueMicros;
    std::uint64_t sequence;
    std::int64_t frame;
    std::int64_t repeatMicros;  // < 0: once
    Handle owner;
    std::string operation;
    bool cancelled = false;
  };
  struct Entry {
    RoutineId id;
    Handle owner;
    Routine::Handle handle;
    bool killed = false;  // stopped while running: destroyed once it suspends
    bool dead = false;
  };
  static bool later(const Call& a, const Call& b);
  void resumeWhere(bool (Scheduler::*ready)(const RoutineWait&) const);
  void kill(Entry& e);
  Entry* find(RoutineId id) const;
  bool readyInFramePhase(const RoutineWait& w) const;
  bool readyAfterFixedStep(const RoutineWait& w) const;
  bool readyAtEndOfFrame(const RoutineWait& w) const;
  void resume(Entry& e);
  void compactRoutines();

  TimeState& time_;
  std::vector<Call> calls_;  // a min-heap on (due, sequence)
  std::size_t liveCalls_ = 0;
  std::uint64_t nextSequence_ = 0;
  std::vector<std::unique_ptr<Entry>> routines_;
  std::uint64_t nextRoutineId_ = 1;
  std::vector<RoutineId> running_;  // innermost last
  int passDepth_ = 0;
};

}  // namespace engine
