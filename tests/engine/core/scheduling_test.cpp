/*
 * Checks when delayed calls, routines and fixed steps run, by driving engine.frame with chosen
 * frame lengths. Ticker is the probe: Tick stores the current frame in ticks, and its routines add
 * to marks as they pass their waits. The tests count exact frames: at 0.02 s a frame, 25 frames
 * make 0.5 s of game time, while time scale 0 stops game time but lets real time go on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

class Ticker : public Behaviour {
  VELKARO_COMPONENT(Ticker)
public:
  Ticker() = default;
  Ticker(const Ticker&) = default;
  void Tick() { ticks.push_back(Time::frameCount()); }
  std::vector<int> ticks;
  std::vector<float> marks;

  Routine gameTime() {
    co_await WaitForSeconds{1.0f};
    marks.push_back(Time::time());
  }
  Routine realTime() {
    co_await WaitForSecondsRealtime{1.0f};
    marks.push_back(Time::unscaledTime());
  }
  // Started in frame 1 it marks 1 at once. NextFrame and EndOfFrame both resume within frame 2,
  // the fixed step comes in frame 3, and the last wait holds until Tick has been called, which
  // gives 1, 2, 2, 3, -1.
  Routine steps() {
    marks.push_back(float(Time::frameCount()));
    co_await NextFrame{};
    marks.push_back(float(Time::frameCount()));
    co_await EndOfFrame{};
    marks.push_back(float(Time::frameCount()));
    co_await NextFixedStep{};
    marks.push_back(float(Time::frameCount()));
    co_await WaitUntil{[this] { return ticks.size() >= 1; }};
    marks.push_back(-1);
  }
  Routine child() {
    co_await WaitForSeconds{0.1f};
    marks.push_back(1);
  }
  Routine parent() {
    // The parent resumes only when the child has ended, so 1 is always marked before 2.
    co_await child();
    marks.push_back(2);
  }
};

VELKARO_REGISTER(Ticker) { r.op("Tick", &Ticker::Tick); }

struct SchedulingTest : ::testing::Test {
  Engine engine;
  Ticker* ticker = GameObject::create("t")->addComponent<Ticker>();
  void run(int frames, double dt = 0.02) {
    for (int i = 0; i < frames; ++i) engine.frame(dt);
  }
};

}  // namespace

TEST_F(SchedulingTest, ZeroDelayCallRunsInTheNextFrameNotThisOne) {
  run(1);
  // One frame has already run, so the call lands in frame 2, the value expected in ticks.
  ticker->invoke("Tick", 0.0f);
  EXPECT_TRUE(ticker->isInvoking("Tick"));
  EXPECT_TRUE(ticker->ticks.empty());
  run(1);
  EXPECT_EQ(ticker->ticks, std::vector<int>{2});
  EXPECT_FALSE(ticker->isInvoking("Tick"));
}

TEST_F(SchedulingTest, DelayedCallsStopAtTimeScaleZeroAndGoOnAfter) {
  ticker->invoke("Tick", 0.5f);
  engine.time().setTimeScale(0);
  run(100);
  EXPECT_TRUE(ticker->ticks.empty());
  engine.time().setTimeScale(1);
  // The 100 frames at scale 0 added nothing to the delay. These 24 make 0.48 s, just short of 0.5,
  // and the next one reaches it.
  run(24);
  EXPECT_TRUE(ticker->ticks.empty());
  run(1);
  EXPECT_EQ(ticker->ticks.size(), 1u);
}

TEST_F(SchedulingTest, CancelRepeatAndDropWithComponent) {
  ticker->invokeRepeating("Tick", 0.1f, 0.1f);
  run(25);  // 0.5 s
  EXPECT_EQ(ticker->ticks.size(), 5u);
  ticker->cancelInvoke("Tick");
  run(25);
  EXPECT_EQ(ticker->ticks.size(), 5u);
  ticker->invoke("Tick", 0.1f);
  // A call is still pending here; it must go with the component, or it would later run on a
  // destroyed object.
  destroyImmediate(ticker);
  EXPECT_EQ(engine.scheduler().pendingCalls(), 0u);
  run(10);  // nothing to run, nothing crashes
}

TEST_F(SchedulingTest, UnknownOperationSchedulesNothing) {
  ticker->invoke("NoSuchThing", 0.0f);
  EXPECT_EQ(engine.scheduler().pendingCalls(), 0u);
}

TEST_F(SchedulingTest, GameTimeWaitsFreezeAtScaleZeroRealTimeWaitsGoOn) {
  ticker->startRoutine(ticker->gameTime());
  ticker->startRoutine(ticker->realTime());
  engine.time().setTimeScale(0);
  // Real time passes the one-second wait, so the single mark is from realTime; gameTime has not
  // moved on at all.
  run(60);  // 1.2 s real
  ASSERT_EQ(ticker->marks.size(), 1u);
  EXPECT_NEAR(ticker->marks[0], 1.0f, 0.021f);
  engine.time().setTimeScale(1);
  // 51 frames make 1.02 s of game time. The tolerance of 0.021 allows for waits ending on a whole
  // frame of 0.02 s.
  run(51);
  ASSERT_EQ(ticker->marks.size(), 2u);
  EXPECT_NEAR(ticker->marks[1], 1.0f, 0.021f);
}

TEST_F(SchedulingTest, FrameEndOfFrameFixedStepAndConditionWaits) {
  run(1);
  ticker->startRoutine(ticker->steps());
  EXPECT_EQ(ticker->marks, std::vector<float>{1});
  run(1);
  EXPECT_EQ(ticker->marks, (std::vector<float>{1, 2, 2}));
  run(1);
  EXPECT_EQ(ticker->marks, (std::vector<float>{1, 2, 2, 3}));
  run(3);
  EXPECT_EQ(ticker->marks.size(), 4u) << "waits for its condition";
  ticker->Tick();
  run(1);
  EXPECT_EQ(ticker->marks.back(), -1);
}

TEST_F(SchedulingTest, RoutinesEndWithTheirObjectOrWhenStopped) {
  RoutineId id = ticker->startRoutine(ticker->gameTime());
  EXPECT_TRUE(engine.scheduler().routineRunning(id));
  // Deactivating ends the routine for good, so a second one is started after reactivation to test
  // stopRoutine.
  ticker->gameObject()->setActive(false);
  EXPECT_FALSE(engine.scheduler().routineRunning(id));
  ticker->gameObject()->setActive(true);
  id = ticker->startRoutine(ticker->gameTime());
  ticker->stopRoutine(id);
  // 1.2 s would be enough for either routine to leave its mark, had it still been running.
  run(60);
  EXPECT_TRUE(ticker->marks.empty());
}

TEST_F(SchedulingTest, AwaitingARoutineWaitsForItsEnd) {
  ticker->startRoutine(ticker->parent());
  run(10);
  EXPECT_EQ(ticker->marks, (std::vector<float>{1, 2}));
}

TEST_F(SchedulingTest, FixedStepsFollowScaledTimeWithACap) {
  int steps = 0;
  class Counter : public Behaviour {
    VELKARO_COMPONENT(Counter)
  public:
    // The default leaves a null pointer that fixedUpdate would dereference, so the counter has to
    // be passed when the component is added.
    explicit Counter(int* n = nullptr) : n_(n) {}
    Counter(const Counter&) = default;
    void fixedUpdate() override { ++*n_; }
    int* n_;
  };
  GameObject::create("c")->addComponent<Counter>(&steps);
  run(50, 0.01);  // 0.5 s
  EXPECT_EQ(steps, 25);
  engine.time().setTimeScale(0);
  run(50);
  EXPECT_EQ(steps, 25);
  engine.time().setTimeScale(1);
  engine.frame(5.0);  // a stall: game time counts at most a third of a second, in at most 8 steps
  EXPECT_LE(steps, 25 + 8);
  engine.time().setFixedDeltaTime(0.01f);
  steps = 0;
  // 0.2 s of game time at 0.01 s a step makes 20 steps.
  run(10, 0.02);
  EXPECT_NEAR(steps, 20, 1) << "a part step may be left over from the stall";
}
