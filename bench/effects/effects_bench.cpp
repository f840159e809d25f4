// The mirror's cost per frame: the effects yard (scene 140) in a 1280 x 720 window on the low
// preset through the GL backend (under Xvfb: Mesa's software rasteriser), with its mirrors off
// (the baseline), with the showroom floor mirroring at 256 and at 512, and as the scene is built
// (the floor at 256 and the shop window at 128). The floor is seen by the main camera and the
// minimap's, so it renders two reflections a frame. The set-ups take turns, round after round,
// and each figure is the median of its rounds; the ratios are to the baseline of the same run.
// Wall time and the process's CPU time (every rasteriser thread's) per frame: on a busy machine
// the CPU time is the steadier figure.
//
//   LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x720x24" build/bench/effects/bench_effects [rounds]
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/queries.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/platform/log.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"
#include "game/effects/camera_shake.h"
#include "game/effects/mirror_reflection.h"
#include "game/scenes/effects_yard.h"

namespace {

struct Setup {
  const char* name;
  int floorSize;   // 0: off
  int windowSize;  // 0: off
};

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  engine::initLogging("warn");
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs a display: run under xvfb-run\n");
    return 1;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  constexpr int kFrames = 40;
  auto window = engine::Window::create({.title = "bench", .width = 1280, .height = 720, .vsync = false, .hidden = true});
  if (!window) return 1;
  engine::Engine engine;
  engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
  engine.addService(std::make_unique<engine::UiSystem>());
  engine::Renderer& renderer = engine.addService(engine::Renderer::createGl(*window, engine::RenderQuality::Low));
  game::registerEffectsYardScene(engine.scenes());
  engine.scenes().loadSceneNow(game::kEffectsYardScene);
  for (game::CameraShake* shake : engine::findObjectsOfType<game::CameraShake>()) shake->setEnabled(false);  // one view for all
  game::MirrorReflection* floor = engine::findGameObject("Mirror floor")->getComponent<game::MirrorReflection>();
  game::MirrorReflection* shop = engine::findGameObject("Shop window")->getComponent<game::MirrorReflection>();

  const Setup setups[] = {{"no mirror", 0, 0}, {"floor at 256", 256, 0}, {"floor at 512", 512, 0}, {"as built", 256, 128}};
  std::vector<std::vector<double>> ms(std::size(setups)), cpu(std::size(setups));
  std::vector<int> cameras(std::size(setups));
  auto apply = [](game::MirrorReflection* m, int size) {
    m->setEnabled(size > 0);
    if (size > 0) m->m_TextureSize = size;
  };
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t s = 0; s < std::size(setups); ++s) {
      apply(floor, setups[s].floorSize);
      apply(shop, setups[s].windowSize);
      for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60), window->swap();  // textures made and uploaded
      const auto begin = std::chrono::steady_clock::now();
      const double cpuBegin = cpuMs();
      for (int i = 0; i < kFrames; ++i) engine.frame(1.0 / 60), window->swap();
      ms[s].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() / kFrames);
      cpu[s].push_back((cpuMs() - cpuBegin) / kFrames);
      cameras[s] = renderer.lastFrameStats().cameras;
    }
  }
  const double base = median(ms[0]), cpuBase = median(cpu[0]);
  std::printf("%-14s %9s %7s %9s %9s %7s %9s %7s\n", "set-up", "wall ms", "ratio", "extra", "cpu ms", "ratio", "extra", "passes");
  for (std::size_t s = 0; s < std::size(setups); ++s) {
    const double m = median(ms[s]), c = median(cpu[s]);
    std::printf("%-14s %9.2f %7.3f %9.2f %9.2f %7.3f %9.2f %7d\n", setups[s].name, m, m / base, m - base, c, c / cpuBase,
                c - cpuBase, cameras[s]);
  }
  std::printf("(%d rounds of %d frames each, medians)\n", rounds, kFrames);
  return 0;
}
