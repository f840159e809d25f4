/*
 * Runs delayed calls from a heap and coroutines from a list, each tied to its owner by a handle.
 * runDue() makes the due calls and then resumes routines whose wait is over; the other two phases
 * only resume routines. Cancelling a call or stopping a routine flags its entry, which is popped
 * or compacted later, so a loop in progress keeps its place. A routine's entry outlives its
 * coroutine until no pass and no routine is running.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/time/time_state.h"

namespace engine {

namespace {
std::int64_t toMicros(float seconds) {
  // Negative, infinite and NaN delays count as 0; 0.25 s gives 250000.
  return std::isfinite(seconds) && seconds > 0.0f ? std::llround(double(seconds) * 1e6) : 0;
}
std::string qualifiedName(const Behaviour& b, std::string_view operation) {
  std::string name(b.typeName());
  name += '.';
  name += operation;
  return name;
}
}  // namespace

Scheduler::~Scheduler() { clear(); }

bool Scheduler::later(const Call& a, const Call& b) {
  // The standard heap functions keep the largest element in front, so the comparison is reversed
  // to bring the earliest call there. Equal times run in the order they were queued.
  return a.dueMicros != b.dueMicros ? a.dueMicros > b.dueMicros : a.sequence > b.sequence;
}

void Scheduler::invoke(Behaviour& owner, std::string_view operation, float delaySeconds, float repeatSeconds) {
  std::string name = qualifiedName(owner, operation);
  if (!registry().findOperation(name)) {
    spdlog::error("delayed call of {}: no such operation is registered", name);
    return;
  }
  // A negative repeat means once, while 0 repeats every frame.
  Call c{time_.timeMicros() + toMicros(delaySeconds), nextSequence_++, time_.frameIndex(),
         repeatSeconds >= 0.0f ? toMicros(repeatSeconds) : -1, owner.handle(), std::string(operation)};
  calls_.push_back(std::move(c));
  std::push_heap(calls_.begin(), calls_.end(), later);
  ++liveCalls_;
}

void Scheduler::cancelInvoke(const Behaviour& owner) {
  for (Call& c : calls_)
    if (!c.cancelled && c.owner == owner.handle()) {
      // Taking the call out of the middle would break the heap order, so it stays until it reaches
      // the front. The live count drops now.
      c.cancelled = true;
      --liveCalls_;
    }
}

void Scheduler::cancelInvoke(const Behaviour& owner, std::string_view operation) {
  for (Call& c : calls_)
    if (!c.cancelled && c.owner == owner.handle() && c.operation == operation) {
      c.cancelled = true;
      --liveCalls_;
    }
}

bool Scheduler::isInvoking(const Behaviour& owner, std::string_view operation) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return !c.cancelled && c.owner == owner.handle() && c.operation == operation;
  });
}

void Scheduler::runDue() {
  const std::int64_t now = time_.timeMicros();
  const std::int64_t frame = time_.frameIndex();
  while (!calls_.empty()) {
    const Call& top = calls_.front();
    // A cancelled call in front is dropped whatever its due time. A call made this frame with no
    // delay is already due, and the frame test holds it back.
    if (!top.cancelled && (top.dueMicros > now || top.frame >= frame)) break;
    std::pop_heap(calls_.begin(), calls_.end(), later);
    // Moved out before it runs, because the operation may queue more calls and reallocate calls_.
    Call call = std::move(calls_.back());
    calls_.pop_back();
    if (call.cancelled) continue;
    --liveCalls_;
    auto* owner = static_cast<Behaviour*>(resolveHandle(call.owner));
    if (!owner || owner->destroyPending()) continue;
    if (call.repeatMicros >= 0) {
      // The repeat is queued before the call is made, so the operation can cancel it. It counts
      // from the due time, not from now: due at 1.00 s and repeating every 0.50 s, it is next due
      // at 1.50 s even if it ran at 1.02 s.
      Call again = call;
      again.dueMicros = call.dueMicros + call.repeatMicros;
      again.frame = frame;
      again.sequence = nextSequence_++;
      calls_.push_back(std::move(again));
      std::push_heap(calls_.begin(), calls_.end(), later);
      ++liveCalls_;
    }
    // Built before the call, so the log line below does not need an owner that the operation may
    // have destroyed.
    std::string name = qualifiedName(*owner, call.operation);
    CallResult r = callOperation(name, owner, {});
    if (!r.ok) spdlog::error("delayed call of {}: {}", name, r.error);
  }
  resumeWhere(&Scheduler::readyInFramePhase);
}

void Scheduler::runAfterFixedStep() { resumeWhere(&Scheduler::readyAfterFixedStep); }
void Scheduler::runEndOfFrame() { resumeWhere(&Scheduler::readyAtEndOfFrame); }

RoutineId Scheduler::startRoutine(Behaviour& owner, Routine routine) {
  // The entry takes over the coroutine and must destroy it from here on.
  Routine::Handle h = routine.release();
  if (!h) return {};
  auto entry = std::make_unique<Entry>();
  entry->id = RoutineId{nextRoutineId_++};
  entry->owner = owner.handle();
  entry->handle = h;
  // Entries sit behind unique_ptr, so this reference survives when the body starts more routines
  // and the vector grows.
  Entry& e = *entry;
  routines_.push_back(std::move(entry));
  RoutineId id = e.id;
  // The body runs at once up to its first wait, so the returned id may belong to a routine that
  // has already ended.
  resume(e);
  return id;
}

RoutineId Scheduler::startChildRoutine(Routine routine) {
  VELKARO_ASSERT(!running_.empty(), "co_await of a routine only works inside a running routine");
  Entry* parent = find(running_.back());
  auto* owner = parent ? static_cast<Behaviour*>(resolveHandle(parent->owner)) : nullptr;
  if (!owner) return {};
  return startRoutine(*owner, std::move(routine));
}

Scheduler::Entry* Scheduler::find(RoutineId id) const {
  for (const auto& e : routines_)
    if (e->id == id && !e->dead) return e.get();
  return nullptr;
}

bool Scheduler::routineRunning(RoutineId id) const { return find(id) != nullptr; }

std::size_t Scheduler::routineCount() const {
  return std::size_t(std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->dead; }));
}

void Scheduler::kill(Entry& e) {
  if (e.dead) return;
  // A coroutine must not be destroyed while it executes. running_ also lists the outer routines
  // that are in the middle of starting another.
  if (std::find(running_.begin(), running_.end(), e.id) != running_.end()) {
    e.killed = true;  // destroyed when it next suspends
    return;
  }
  if (e.handle) e.handle.destroy();
  e.handle = {};
  e.dead = true;
}

void Scheduler::stopRoutine(RoutineId id) {
  if (Entry* e = find(id)) kill(*e);
}

void Scheduler::stopRoutines(const Behaviour& owner) {
  for (std::size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i]->owner == owner.handle()) kill(*routines_[i]);
}

void Scheduler::dropOwner(const Behaviour& owner) {
  cancelInvoke(owner);
  stopRoutines(owner);
}

void Scheduler::resume(Entry& e) {
  if (e.dead || e.killed) return;
  running_.push_back(e.id);
  e.handle.resume();
  running_.pop_back();
  // Control is back, so the coroutine is suspended at a wait or at its end and may be destroyed.
  if (e.killed || e.handle.done()) {
    e.handle.destroy();
    e.handle = {};
    e.dead = true;
  }
}

bool Scheduler::readyInFramePhase(const RoutineWait& w) const {
  using K = RoutineWait::Kind;
  // A wait begun in frame 7 is ready in frame 8 at the earliest, even for 0 seconds.
  const bool laterFrame = w.frame < time_.frameIndex();
  switch (w.kind) {
    case K::GameTime: return laterFrame && time_.timeMicros() >= w.dueMicros;
    case K::RealTime: return laterFrame && time_.unscaledMicros() >= w.dueMicros;
    case K::NextFrame: return laterFrame;
    // The frame is tested first, so the condition is not called in the frame the wait began. When
    // negated, the wait ends once the condition is false.
    case K::Condition: return laterFrame && (w.condition() != w.conditionNegated);
    // A child's entry comes after its parent's, so a child that ends during this pass frees the
    // parent in the next one.
    case K::Child: return !routineRunning(w.child);
    default: return false;
  }
}

bool Scheduler::readyAfterFixedStep(const RoutineWait& w) const {
  return w.kind == RoutineWait::Kind::FixedStep && w.fixedStep < time_.fixedStepIndex();
}

bool Scheduler::readyAtEndOfFrame(const RoutineWait& w) const {
  // Here the same frame counts: a wait begun during a frame ends at that frame's end.
  return w.kind == RoutineWait::Kind::EndOfFrame && w.frame <= time_.frameIndex();
}

void Scheduler::resumeWhere(bool (Scheduler::*ready)(const RoutineWait&) const) {
  ++passDepth_;
  // Routines started during the pass wait for the next one.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = *routines_[i];
    if (e.dead || e.killed) continue;
    if ((this->*ready)(e.handle.promise().wait)) resume(e);
  }
  --passDepth_;
  compactRoutines();
}

void Scheduler::compactRoutines() {
  // Erasing earlier would shift the indexes of a pass or delete an entry that resume() is still
  // using.
  if (passDepth_ > 0 || !running_.empty()) return;
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->dead; }),
                  routines_.end());
}

void Scheduler::clear() {
  // Unlike kill(), this does not look at running_, so clear() must not be called from inside a
  // routine.
  for (auto& e : routines_)
    if (e->handle) {
      e->handle.destroy();
      e->handle = {};
      e->dead = true;
    }
  routines_.clear();
  calls_.clear();
  liveCalls_ = 0;
}

}  // namespace engine
