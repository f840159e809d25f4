// Building the race maps as a race scene's load does: generating the rally and duel maps from
// their seeds, and making the rally map's scene objects (meshes, colliders in the physics world)
// from a generated map. Run on two cores as the loading overlay's budget asks:
//   taskset -c 0,1 build/bench/world/bench_world
// The yardstick is the 2 s loading overlay.
#include <benchmark/benchmark.h>

#include <memory>

#include <chrono>
#include <cstdlib>

#include "engine/platform/application.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/platform/window.h"
#include "engine/prefs/prefs.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "game/scenes/testyard.h"
#include "game/scenes/worldview.h"
#include "game/world/duel_map.h"
#include "game/world/map_objects.h"
#include "game/world/rally_map.h"

namespace {

void BM_RallyGenerate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(game::generateRallyMap());
}
BENCHMARK(BM_RallyGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DuelGenerate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(game::generateDuelMap());
}
BENCHMARK(BM_DuelGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scene objects from a map generated once: what a kept (cached) generation would still cost.
void BM_RallyObjects(benchmark::State& state) {
  static const game::RallyMap map = game::generateRallyMap();
  for (auto _ : state) {
    engine::Engine engine;
    engine.addService(std::make_unique<engine::PhysicsWorld>());
    engine.addService(engine::Renderer::createNull());
    engine.scenes().registerScene(1, "map", [](engine::Scene&) { game::buildMapObjects(map.geometry, "Rally Map"); });
    engine.scenes().loadSceneNow(1);
    engine.frame(0.02);  // the first step registers the colliders and builds the terrain chunks
  }
}
BENCHMARK(BM_RallyObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of the world view at a track start (the car at rest, the chase camera behind it) in a
// 1280 x 720 window on the low preset, vsync off: under Xvfb this is Mesa's software renderer.
// Frames per second = 1000 / the time per iteration; `draws` is what the frame handed the backend.
// scene < 0: the test yard, the baseline measured in the same run.
void windowFrames(benchmark::State& state, int scene) {
  static std::unique_ptr<engine::Window> window;
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (run under Xvfb)");
    return;
  }
  if (!window) window = engine::Window::create({.title = "bench", .width = 1280, .height = 720, .vsync = false, .hidden = true});
  engine::Engine engine;
  engine.addService(std::make_unique<engine::ApplicationService>(engine::ApplicationInfo{}));
  engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
  engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
  engine.addService(std::make_unique<engine::PhysicsWorld>());
  engine.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
  engine.addService(engine::Renderer::createGl(*window, engine::RenderQuality::Low));
  game::registerWorldViewScenes(engine.scenes());
  game::registerTestyardScene(engine.scenes());
  const auto begin = std::chrono::steady_clock::now();
  engine.scenes().loadSceneNow(scene < 0 ? game::kTestyardScene : game::kWorldViewScene + 1 + scene);
  engine.frame(1.0 / 60);  // the first frame uploads the meshes and builds the terrain chunks
  window->swap();
  state.counters["load_and_first_frame_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60), window->swap();  // settle
  for (auto _ : state) {
    engine.frame(1.0 / 60);
    window->swap();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = engine.service<engine::Renderer>()->lastFrameStats().draws;
}
void BM_TestyardFrame(benchmark::State& state) { windowFrames(state, -1); }
BENCHMARK(BM_TestyardFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
void BM_RallyStartFrame(benchmark::State& state) { windowFrames(state, int(state.range(0))); }
BENCHMARK(BM_RallyStartFrame)->Arg(0)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
