#include <benchmark/benchmark.h>

#include "game/world/rally_map.h"

static void BM_RallyGenerate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(game::generateRallyMap());
}
BENCHMARK(BM_RallyGenerate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
