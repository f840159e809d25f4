// What the step benchmarks share: timing one physics step per iteration into a table of samples,
// their percentiles, a fixed count of steps for callgrind, and a main that interleaves the
// repetitions so that the machine's noise falls on both sides of a comparison alike.
#pragma once

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline constexpr float kStep = 0.02f;

// Microseconds per step, by "kind/count".
inline std::map<std::string, std::vector<double>> stepTimes;

// World: step(float), averageSpeed() (m/s), worstLaneError() (m) and stateHash(); scene<World>(cars) returns a
// warmed-up one.
template <class World, World& (*sceneFor)(int)>
void stepBenchmark(benchmark::State& state, const char* kind) {
  const int cars = int(state.range(0));
  World& world = sceneFor(cars);
  std::vector<double>& times = stepTimes[std::string(kind) + "/" + std::to_string(cars)];
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world.step(kStep);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds * 1e6);
  }
  state.counters["cars"] = cars;
  state.counters["km_h"] = world.averageSpeed() * 3.6f;
  state.counters["off_lane_m"] = world.worstLaneError();
}

// FNV-1a over the bits of the cars' positions: equal trajectories give equal hashes.
struct StateHash {
  std::uint64_t value = 1469598103934665603ull;
  void add(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    for (int i = 0; i < 4; ++i) value = (value ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
};

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// A fixed number of steps with callgrind's collection on around them only.
template <class World>
int countSteps(World& world, int cars, int steps) {
  CALLGRIND_START_INSTRUMENTATION;
  for (int i = 0; i < steps; ++i) world.step(kStep);
  CALLGRIND_STOP_INSTRUMENTATION;
  std::printf("%d steps of %d cars done (%.1f km/h, at most %.2f m off the lane; state %016llx)\n", steps, cars,
              double(world.averageSpeed() * 3.6f), double(world.worstLaneError()),
              static_cast<unsigned long long>(world.stateHash()));
  return 0;
}

// Runs the registered benchmarks with interleaved repetitions unless the command line says otherwise.
inline void runInterleaved(int argc, char** argv, int repetitions) {
  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=" + std::to_string(repetitions),
              interleave = "--benchmark_enable_random_interleaving=true", minTime = "--benchmark_min_time=0.1",
              aggregates = "--benchmark_report_aggregates_only=true";
  for (std::string* a : {&reps, &interleave, &minTime, &aggregates}) {
    const std::string key = a->substr(0, a->find('='));
    if (std::none_of(argv + 1, argv + argc, [&](const char* x) { return std::strncmp(x, key.c_str(), key.size()) == 0; }))
      args.push_back(a->data());
  }
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

}  // namespace bench
