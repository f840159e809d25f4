// Frames of a classic race in a 1280 x 720 window (vsync off; under Xvfb Mesa's software
// renderer): for each preset and each of three tracks, at the start (the six cars on the grid
// before the chase camera) and in the race (12 s later, the player on the throttle among the
// field). Prints the frames per second (the median frame of 60), the processor time of a frame
// (all threads, the rasteriser's included: on a busy machine the steadier figure), and that time
// split into terrain, cars, scenery, particles, widgets and the rest (the clear and the sky),
// measured in timed frames that wait for each part to finish, and the triangles of each part.
//   race_fps [low,medium,high] [0,3,6]
// RACE_FPS_HIDE=scenery,cars leaves those parts undrawn, to see what they cost.
// bench/render/race_fps.sh runs it under Xvfb on the given cores and as a two-core laptop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/render/race_window.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/terrain_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Group { kRest, kTerrain, kCars, kScenery, kParticles, kGroups };
const char* const kGroupNames[] = {"rest", "terrain", "cars", "scenery", "particles"};

int groupOf(const engine::Drawable& d) {
  if (dynamic_cast<const engine::TerrainRenderer*>(&d)) return kTerrain;
  if (dynamic_cast<const engine::ParticleSystem*>(&d)) return kParticles;
  for (const engine::Transform* t = d.transform(); t; t = t->parent())
    if (t->gameObject()->tag() == "Player" || t->gameObject()->tag() == "Enemy") return kCars;
  return kScenery;
}

double processMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
  double fps = 0, cpuMs = 0;
  double parts[kGroups] = {};
  double widgets = 0;
  int drawCalls = 0;
  long triangles[kGroups] = {};
};

Figures measure(engine::Engine& engine, engine::Window& window) {
  auto* renderer = engine.service<engine::Renderer>();
  auto frame = [&] {
    engine.frame(1.0 / 60);
    window.swap();
  };
  for (int i = 0; i < 10; ++i) frame();
  std::vector<double> times, cpu;
  for (int i = 0; i < 60; ++i) {
    const auto t0 = Clock::now();
    const double c0 = processMs();
    frame();
    cpu.push_back(processMs() - c0);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  Figures f;
  f.fps = 1000 / median(times);
  f.cpuMs = median(cpu);
  f.drawCalls = renderer->lastFrameStats().drawCalls;
  renderer->setTimedGroups(groupOf);
  std::vector<double> parts[kGroups], widgets;
  for (int i = 0; i < 20; ++i) {
    frame();
    const engine::FrameStats& s = renderer->lastFrameStats();
    for (int g = 0; g < kGroups; ++g) parts[g].push_back(s.groupCpuMs[g]), f.triangles[g] = s.groupTriangles[g];
    widgets.push_back(s.uiCpuMs);
  }
  renderer->setTimedGroups(nullptr);
  for (int g = 0; g < kGroups; ++g) f.parts[g] = median(parts[g]);
  f.widgets = median(widgets);
  return f;
}

void print(const char* preset, int track, const char* view, const Figures& f) {
  std::printf("%-6s track %d  %-5s  %6.1f fps  cpu %6.1f ms  %4d draws |", preset, track, view, f.fps, f.cpuMs, f.drawCalls);
  for (int g = kTerrain; g < kGroups; ++g) std::printf(" %s %5.1f", kGroupNames[g], f.parts[g]);
  std::printf(" widgets %5.1f rest %5.1f ms | k-triangles", f.widgets, f.parts[kRest]);
  for (int g = kTerrain; g < kGroups; ++g) std::printf(" %s %.0f", kGroupNames[g], double(f.triangles[g]) / 1000);
  std::printf("\n");
  std::fflush(stdout);
}

void runTrack(engine::Window& window, engine::RenderQuality quality, const char* preset, int track) {
  bench::RaceWindow race(window, quality, track);
  engine::Engine& engine = race.engine;
  // RACE_FPS_HIDE=cars,scenery: those parts are not drawn (what they cost, by their absence).
  if (const char* hide = std::getenv("RACE_FPS_HIDE"))
    for (const std::string& name : bench::split(hide))
      for (engine::Drawable* d : engine::findObjectsOfType<engine::Drawable>())
        if (kGroupNames[groupOf(*d)] == name) d->setEnabled(false);
  print(preset, track, "start", measure(engine, window));

  race.skip(12);  // into the race
  print(preset, track, "race", measure(engine, window));
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "race_fps needs a display (run bench/render/race_fps.sh, which starts Xvfb)\n");
    return 1;
  }
  const std::vector<std::string> presets = bench::split(argc > 1 ? argv[1] : "low,medium,high");
  std::vector<int> tracks;
  for (const std::string& t : bench::split(argc > 2 ? argv[2] : "0,3,6")) tracks.push_back(std::atoi(t.c_str()));
  auto window = engine::Window::create({.title = "race_fps", .width = 1280, .height = 720, .vsync = false, .hidden = true});
  if (!window) return 1;
  for (const std::string& preset : presets)
    for (int track : tracks) runTrack(*window, engine::parseRenderQuality(preset), preset.c_str(), track);
  return 0;
}
