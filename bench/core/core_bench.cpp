// The cost of the engine's frame: dispatching the frame steps to many behaviours, and keeping many
// delayed calls pending. Ratios between the sizes show whether the cost stays linear.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"

using namespace engine;

namespace {

class Spinner : public Behaviour {
  VELKARO_COMPONENT(Spinner)
public:
  Spinner() = default;
  Spinner(const Spinner&) = default;
  void update() override { angle += 1.0f; }
  void fixedUpdate() override { speed += 0.5f; }
  void Noop() {}
  float angle = 0;
  float speed = 0;
};

VELKARO_REGISTER(Spinner) { r.op("Noop", &Spinner::Noop); }

// One frame of 0.02 s: one fixed step, update and late update for every behaviour.
void FrameDispatch(benchmark::State& state) {
  Engine engine;
  const int count = int(state.range(0));
  for (int i = 0; i < count; ++i) GameObject::create("o")->addComponent<Spinner>();
  engine.frame(0.02);  // starts
  for (auto _ : state) engine.frame(0.02);
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_component"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A frame with this many delayed calls pending, none of them due.
void PendingDelayedCalls(benchmark::State& state) {
  Engine engine;
  const int count = int(state.range(0));
  auto* s = GameObject::create("o")->addComponent<Spinner>();
  for (int i = 0; i < count; ++i) s->invoke("Noop", 1000.0f + float(i));
  engine.frame(0.02);
  for (auto _ : state) engine.frame(0.02);
}
BENCHMARK(PendingDelayedCalls)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scheduling and running a delayed call.
void InvokeAndRun(benchmark::State& state) {
  Engine engine;
  auto* s = GameObject::create("o")->addComponent<Spinner>();
  engine.frame(0.02);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) s->invoke("Noop", 0.0f);
    engine.frame(0.02);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(InvokeAndRun)->Unit(benchmark::kMicrosecond);

}  // namespace
