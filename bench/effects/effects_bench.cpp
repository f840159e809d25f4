// The mirror's cost per frame, through the GL backend in a 1280 x 720 window on the low preset
// (under Xvfb: Mesa's software rasteriser), in two scenes:
// - the effects yard (scene 140) with its mirrors off (the baseline), with the showroom floor
//   mirroring at 256 and at 512, and as the scene is built (the floor at 256 and the shop window
//   at 128);
// - the race (scene 2, track 0, 2.5 s in, the loading overlay gone) with its puddle off (the
//   baseline), at 256 and at 512.
// The main camera is the one that sees a mirror: the minimap's camera leaves the mirrors' layer
// out, so each mirror renders one reflection a frame ("passes" counts the camera passes). The
// set-ups take turns, round after round, and each figure is the median of its rounds; the ratios
// are to the baseline of the same run. Wall time and the process's CPU time (every rasteriser
// thread's) per frame: on a busy machine the CPU time is the steadier figure.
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

#include "engine/platform/application.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/queries.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/log.h"
#include "engine/platform/window.h"
#include "engine/prefs/prefs.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"
#include "game/effects/camera_shake.h"
#include "game/effects/mirror_reflection.h"
#include "game/menus/buttons_script.h"
#include "game/scenes/effects_yard.h"
#include "game/scenes/scene_table.h"

namespace {

// The sizes of the scene's mirrors in one set-up (0: off).
struct Setup {
  const char* name;
  std::vector<int> sizes;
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

void measure(const char* scene, engine::Engine& engine, engine::Window& window, const std::vector<game::MirrorReflection*>& mirrors,
             const std::vector<Setup>& setups, int rounds) {
  constexpr int kFrames = 40;
  std::vector<std::vector<double>> ms(setups.size()), cpu(setups.size());
  std::vector<int> passes(setups.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t s = 0; s < setups.size(); ++s) {
      for (std::size_t m = 0; m < mirrors.size(); ++m) {
        const int size = setups[s].sizes[m];
        mirrors[m]->setEnabled(size > 0);
        if (size > 0) mirrors[m]->m_TextureSize = size;
      }
      for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60), window.swap();  // textures made and uploaded
      const auto begin = std::chrono::steady_clock::now();
      const double cpuBegin = cpuMs();
      for (int i = 0; i < kFrames; ++i) engine.frame(1.0 / 60), window.swap();
      ms[s].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() / kFrames);
      cpu[s].push_back((cpuMs() - cpuBegin) / kFrames);
      passes[s] = engine::Renderer::active()->lastFrameStats().cameras;
    }
  }
  const double base = median(ms[0]), cpuBase = median(cpu[0]);
  std::printf("%s (%d rounds of %d frames each, medians)\n", scene, rounds, kFrames);
  std::printf("  %-14s %9s %7s %9s %9s %7s %9s %7s\n", "set-up", "wall ms", "ratio", "extra", "cpu ms", "ratio", "extra", "passes");
  for (std::size_t s = 0; s < setups.size(); ++s) {
    const double m = median(ms[s]), c = median(cpu[s]);
    std::printf("  %-14s %9.2f %7.3f %9.2f %9.2f %7.3f %9.2f %7d\n", setups[s].name, m, m / base, m - base, c, c / cpuBase,
                c - cpuBase, passes[s]);
  }
}

game::MirrorReflection* mirror(const char* name) { return engine::findGameObject(name)->getComponent<game::MirrorReflection>(); }

}  // namespace

int main(int argc, char** argv) {
  engine::initLogging("warn");
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs a display: run under xvfb-run\n");
    return 1;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  auto window = engine::Window::create({.title = "bench", .width = 1280, .height = 720, .vsync = false, .hidden = true});
  if (!window) return 1;
  engine::Engine engine;
  engine.addService(std::make_unique<engine::ApplicationService>(engine::ApplicationInfo{}));
  engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
  engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
  engine.addService(std::make_unique<engine::PhysicsWorld>());
  engine.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
  engine.addService(std::make_unique<engine::UiSystem>());
  engine.addService(engine::Renderer::createGl(*window, engine::RenderQuality::Low));
  game::registerGameScenes(engine.scenes());

  engine.scenes().loadSceneNow(game::kEffectsYardScene);
  for (game::CameraShake* shake : engine::findObjectsOfType<game::CameraShake>()) shake->setEnabled(false);  // one view for all
  measure("effects yard", engine, *window, {mirror("Mirror floor"), mirror("Shop window")},
          {{"no mirror", {0, 0}}, {"floor at 256", {256, 0}}, {"floor at 512", {512, 0}}, {"as built", {256, 128}}}, rounds);

  game::ButtonsScript::Levels = 0;
  engine.scenes().loadSceneNow(game::kRaceScene);
  for (int i = 0; i < 150; ++i) engine.frame(1.0 / 60);  // past the loading overlay
  measure("race, track 0", engine, *window, {mirror("Puddle")},
          {{"no puddle", {0}}, {"puddle at 256", {256}}, {"puddle at 512", {512}}}, rounds);
  return 0;
}
