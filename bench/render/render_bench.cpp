// CPU cost of one frame of our renderer: 500 mesh draws and 300 widget quads on the null
// backend (pure engine-side work: culling, hooks, sorting, batching), the same through the GL
// backend for reference (under Xvfb: our code plus the driver's CPU side on this thread),
// and the showcase scene at 1280 x 720 (wall time, llvmpipe rasterising included).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "game/scenes/showcase.h"

namespace {

using namespace engine;

Window* sharedWindow(int width, int height) {
  static std::unique_ptr<Window> window;
  if (!std::getenv("DISPLAY")) return nullptr;
  if (!window) window = Window::create({.title = "bench", .width = width, .height = height, .vsync = false, .hidden = true});
  return window.get();
}

// 500 cubes in a 25 x 20 grid in front of one camera, ten materials between them.
void buildGrid() {
  GameObject* cam = GameObject::create("Camera");
  cam->transform()->setPosition({0, 12, -40});
  cam->transform()->lookAt({0, 0, 10});
  cam->addComponent<Camera>();
  GameObject* sun = GameObject::create("Sun");
  sun->transform()->setEulerAngles({50, 30, 0});
  sun->addComponent<Light>();
  auto mesh = Primitives::cube();
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < 10; ++i) materials.push_back(Material::lit(Color{0.1f * float(i), 0.5f, 0.8f, 1}));
  for (int i = 0; i < 500; ++i) {
    GameObject* go = GameObject::create("Cube");
    go->transform()->setPosition({float(i % 25) * 2 - 25, 0, float(i / 25) * 2});
    go->addComponent<MeshFilter>(mesh);
    go->addComponent<MeshRenderer>(materials[std::size_t(i % 10)]);
  }
}

UiDrawList quads(int count) {
  UiDrawList list;
  for (int i = 0; i < count; ++i) {
    const float x = float(i % 20) * 60, y = float(i / 20) * 45;
    const auto base = std::uint32_t(list.vertices.size());
    const std::uint32_t c = 0xC0202020u;
    list.vertices.insert(list.vertices.end(), {{x, y, 0, 0, c}, {x + 50, y, 1, 0, c}, {x + 50, y + 40, 1, 1, c}, {x, y + 40, 0, 1, c}});
    list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // One canvas: every widget clipped to the window, as the widget layer emits them.
    list.commands.push_back({nullptr, Rect{0, 0, 1280, 720}, std::uint32_t(i * 6), 6});
  }
  return list;
}

void frames(benchmark::State& state, std::unique_ptr<Renderer> renderer, bool draws, bool widgets, Window* window) {
  Engine engine;
  Renderer& r = engine.addService(std::move(renderer));
  if (draws) buildGrid();
  else GameObject::create("Camera")->addComponent<Camera>();
  const UiDrawList ui = quads(300);
  engine.frame(1.0 / 60);
  for (auto _ : state) {
    if (widgets) r.submitUi(ui);
    engine.frame(1.0 / 60);
    if (window) window->swap();
  }
  state.counters["draws"] = r.lastFrameStats().draws;
  state.counters["drawCalls"] = r.lastFrameStats().drawCalls;
}

void BM_NullFrame500Draws(benchmark::State& state) { frames(state, Renderer::createRecording(1280, 720), true, false, nullptr); }
void BM_NullFrame300Widgets(benchmark::State& state) { frames(state, Renderer::createRecording(1280, 720), false, true, nullptr); }

void glFrames(benchmark::State& state, bool draws, bool widgets) {
  Window* window = sharedWindow(1280, 720);
  if (!window) return state.SkipWithError("no display: run under xvfb-run");
  frames(state, Renderer::createGl(*window), draws, widgets, window);
}
void BM_GlFrame500Draws(benchmark::State& state) { glFrames(state, true, false); }
void BM_GlFrame300Widgets(benchmark::State& state) { glFrames(state, false, true); }

// Every widget with its own clip rect (scroll views, masks): no two draws merge.
void BM_GlFrame300ClippedWidgets(benchmark::State& state) {
  Window* window = sharedWindow(1280, 720);
  if (!window) return state.SkipWithError("no display: run under xvfb-run");
  Engine engine;
  Renderer& r = engine.addService(Renderer::createGl(*window));
  GameObject::create("Camera")->addComponent<Camera>();
  UiDrawList ui = quads(300);
  for (std::size_t i = 0; i < ui.commands.size(); ++i) ui.commands[i].clip = Rect{float(i % 20) * 60, float(i / 20) * 45, 50, 40};
  for (auto _ : state) {
    r.submitUi(ui);
    engine.frame(1.0 / 60);
    window->swap();
  }
  state.counters["drawCalls"] = r.lastFrameStats().drawCalls;
}

void BM_GlShowcaseFrame(benchmark::State& state) {
  Window* window = sharedWindow(1280, 720);
  if (!window) return state.SkipWithError("no display: run under xvfb-run");
  Engine engine;
  Renderer& r = engine.addService(Renderer::createGl(*window));
  game::registerShowcaseScene(engine.scenes());
  engine.scenes().loadSceneNow("showcase");
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 30), window->swap();  // uploads happen here
  for (auto _ : state) {
    engine.frame(1.0 / 30);
    window->swap();
    // Wait for the rasteriser: the next frame's read-back would anyway.
    benchmark::DoNotOptimize(r.lastFrameStats());
  }
  state.counters["draws"] = r.lastFrameStats().draws;
  state.counters["drawCalls"] = r.lastFrameStats().drawCalls;
}

BENCHMARK(BM_NullFrame500Draws)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NullFrame300Widgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlFrame500Draws)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlFrame300Widgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlFrame300ClippedWidgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlShowcaseFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

}  // namespace

int main(int argc, char** argv) {
  engine::initLogging("warn");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
