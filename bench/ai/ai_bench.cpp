// Computer drivers on the driving track (game/scenes/ai_track.h). First the track's navigation mesh
// build, on every core the process may use against one thread (medians of 5). Then one 50 Hz frame
// with one physics step of the five cars racing: three frames with their drivers, then one
// without them, so that the race goes on much as it does with the drivers on every step (a car
// keeps its inputs for the frame it drives alone; off every other step, the drivers left cars
// against the hairpin's wall) and the machine's noise falls on both alike. The crowd's step, which
// moves the drivers' agents, is timed inside each frame by two clock systems around the navigation
// service; it steps in both kinds of frame (the agents stay on when their drivers are off). The
// drivers' share of a step (rays, agent, inputs) = (frame with - frame without) + crowd step; the
// cars' own = frame without - crowd step. Medians; the goal is a ratio below a quarter. Read it
// with the laps done: every car should have lapped (a car grinding on a wall makes the cars' own
// step dearer and the ratio look better).
//
//   bench_ai            taskset -c 0,1 bench_ai for the 2-core mesh figure

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/queries.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/scenes/ai_track.h"
#include "game/state/process_values.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The frame's own crowd step: one system before the navigation service starts the clock, one after
// it stops it.
struct CrowdClock {
  Clock::time_point started;
  double seconds = 0;
};
struct CrowdClockStart : engine::EngineSystem {
  explicit CrowdClockStart(CrowdClock& c) : clock(c) {}
  void pollInput() override { clock.started = Clock::now(); }
  CrowdClock& clock;
};
struct CrowdClockStop : engine::EngineSystem {
  explicit CrowdClockStop(CrowdClock& c) : clock(c) {}
  void pollInput() override { clock.seconds = since(clock.started); }
  CrowdClock& clock;
};

// The two kinds of frame, apart so that an instruction count (valgrind --tool=callgrind
// --toggle-collect='bench::*Frame*') tells them apart as the clock does.
[[gnu::noipa]] double timedFrameWithDrivers(engine::Engine& engine, double step) {
  const auto f = Clock::now();
  engine.frame(step);
  return since(f);
}
[[gnu::noipa]] double timedFrameWithoutDrivers(engine::Engine& engine, double step) {
  const auto f = Clock::now();
  engine.frame(step);
  return since(f);
}

engine::NavBuildReport build(engine::NavigationSystem& nav) {
  nav.addMarkedColliders();
  nav.startBuild(game::aiTrackNavSettings());
  nav.finishBuild();
  return nav.lastBuild();
}

int run() {
  game::resetProcessWideValues();
  engine::Engine engine;
  engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
  engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
  engine.addService(std::make_unique<engine::PhysicsWorld>());
  engine.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
  CrowdClock crowdClock;
  engine.addService(std::make_unique<CrowdClockStart>(crowdClock));
  engine.addService(std::make_unique<engine::NavigationSystem>());
  engine.addService(std::make_unique<CrowdClockStop>(crowdClock));
  engine.scenes().registerScene(game::kAiTrackScene, "aitrack", [](engine::Scene&) { game::buildAiTrack(); });
  engine.scenes().loadSceneNow(game::kAiTrackScene);

  std::vector<double> all, one;
  engine::NavBuildReport allReport, oneReport;
  engine::NavConfig oneThread;
  oneThread.buildThreads = 1;
  for (int i = 0; i < 5; ++i) {
    engine::NavigationSystem cores;
    allReport = build(cores);
    all.push_back(allReport.seconds);
    engine::NavigationSystem single(oneThread);
    oneReport = build(single);
    one.push_back(oneReport.seconds);
  }
  std::printf("track mesh: %d x %d tiles (%d with %d polygons); all cores (%d threads) %.1f ms, one thread %.1f ms, "
              "ratio %.2f\n",
              allReport.tilesX, allReport.tilesZ, allReport.tilesWithMesh, allReport.polygons, allReport.threads,
              1e3 * median(all), 1e3 * median(one), median(all) / median(one));

  constexpr double kFrame = 0.02;
  for (int i = 0; i < 400; ++i) engine.frame(kFrame);  // past the release at 5 s and into the race
  const std::vector<game::AICarController*> drivers = engine::findObjectsOfType<game::AICarController>();
  std::vector<double> with, without, crowd;
  for (int i = 0; i < 4000; ++i) {
    const bool driving = i % 4 != 3;
    for (game::AICarController* d : drivers) d->setEnabled(driving);
    (driving ? with : without).push_back(driving ? timedFrameWithDrivers(engine, kFrame) : timedFrameWithoutDrivers(engine, kFrame));
    crowd.push_back(crowdClock.seconds);
  }
  for (game::AICarController* d : drivers) d->setEnabled(true);
  const double crowdStep = median(crowd), withDrivers = median(with), withoutDrivers = median(without);
  const double driversStep = withDrivers - withoutDrivers + crowdStep, carsStep = withoutDrivers - crowdStep;
  int laps = 0;
  for (const game::AICarController* d : drivers) laps += d->lap;
  std::printf("one step of %zu cars: frame with drivers %.1f us, without %.1f us, crowd step %.1f us (%d laps done)\n",
              drivers.size(), 1e6 * withDrivers, 1e6 * withoutDrivers, 1e6 * crowdStep, laps);
  std::printf("drivers %.1f us, the cars' own %.1f us: ratio %.3f (goal: below 0.25)\n", 1e6 * driversStep,
              1e6 * carsStep, driversStep / carsStep);
  return 0;
}

}  // namespace
}  // namespace bench

int main() {
  game::VehicleSettings saved = game::VehicleSettings::instance();
  const int status = bench::run();
  game::VehicleSettings::instance() = saved;
  return status;
}
