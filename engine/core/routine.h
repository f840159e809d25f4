// Routine: a stepwise routine written as a C++20 coroutine and owned by the behaviour that started
// it (Behaviour::startRoutine). It runs at once up to its first wait, then resumes when the wait is
// over:
//
//   Routine Countdown::run() {
//     co_await WaitForSeconds{1.0f};        // game time: stands still at time scale 0
//     co_await WaitForSecondsRealtime{0.5f}; // real time: goes on at time scale 0
//     co_await NextFrame{};
//     co_await EndOfFrame{};
//     co_await NextFixedStep{};
//     co_await WaitUntil{[this] { return ready; }};
//     co_await otherRoutine();               // runs it as a child and waits for it to end
//   }
//
// A wait made in a frame is over in a later frame at the earliest (end of frame: this one).
// Routines end with their behaviour, and when its object is deactivated.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(RoutineId, RoutineId) = default;
};

struct WaitForSeconds {
  float seconds;
};
struct WaitForSecondsRealtime {
  float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
struct NextFixedStep {};
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, GameTime, RealTime, NextFrame, EndOfFrame, FixedStep, Condition, Child };
  Kind kind = Kind::None;
  std::int64_t dueMicros = 0;
  std::int64_t frame = 0;  // the frame in which the wait began
  std::int64_t fixedStep = 0;
  std::function<bool()> condition;
  bool conditionNegated = false;
  RoutineId child;
};

class Routine;
RoutineWait makeWait(const WaitForSeconds& w);
RoutineWait makeWait(const WaitForSecondsRealtime& w);
RoutineWait makeWait(NextFrame);
RoutineWait makeWait(EndOfFrame);
RoutineWait makeWait(NextFixedStep);
RoutineWait makeWait(WaitUntil w);
RoutineWait makeWait(WaitWhile w);
RoutineWait makeChildWait(Routine&& child);

class Routine {
public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Awaiter {
      promise_type* promise;
      RoutineWait wait;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) { promise->wait = std::move(wait); }
      void await_resume() const noexcept {}
    };
    template <class W>
    Awaiter await_transform(W&& w) {
      if constexpr (std::is_same_v<std::remove_cvref_t<W>, Routine>)
        return Awaiter{this, makeChildWait(std::move(w))};
      else
        return Awaiter{this, makeWait(std::forward<W>(w))};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { reset(); }

  // Hands the coroutine to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

private:
  explicit Routine(Handle h) : handle_(h) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace engine
