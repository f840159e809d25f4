// Navigation mesh build of a 1500 x 1500 m rally map (bench/nav/race_map.h) with the race map's
// settings: tiled on every core the process may use, against the same build on one thread and,
// once, as a single tile over the whole map; then a build that stores its cache file against
// loading that file. Also the main thread's share: taking the marked colliders, starting the
// build, and the frame that puts the finished mesh in place. Medians of the repetitions.
//
//   taskset -c 0,1 build/bench/nav/bench_nav      the 2-core figure
//   bench_nav --quick                             one repetition, no single-tile build

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bench/nav/race_map.h"
#include "engine/core/engine.h"
#include "engine/nav/navigation.h"
#include "game/race/vehicle/ai_navigation.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Build {
  engine::NavBuildReport report;
  double gather = 0;  // main thread: marked colliders into build input
  double start = 0;   // main thread: startBuild
  double apply = 0;   // main thread: the frame that puts the mesh in place
  double longestWaitingFrame = 0;
  double wall = 0;
};

// One build the way a loading scene runs it: start, then frames until the mesh is in place.
Build build(engine::NavigationSystem& nav, const engine::NavBuildSettings& settings,
            std::optional<std::uint64_t> seed = {}) {
  Build b;
  const auto t0 = Clock::now();
  nav.addMarkedColliders();
  b.gather = since(t0);
  const auto t1 = Clock::now();
  nav.startBuild(settings, seed);
  b.start = since(t1);
  while (nav.building()) {
    const auto t = Clock::now();
    nav.pollInput();
    const double frame = since(t);
    if (nav.building()) {
      b.longestWaitingFrame = std::max(b.longestWaitingFrame, frame);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    } else {
      b.apply = frame;
    }
  }
  b.wall = since(t0);
  b.report = nav.lastBuild();
  return b;
}

void printBuild(const char* name, const Build& b) {
  const engine::NavBuildReport& r = b.report;
  if (!r.ok) {
    std::printf("%-22s failed: %s\n", name, r.error.c_str());
    return;
  }
  const int tiles = r.tilesX * r.tilesZ;
  std::printf("%-22s %7.3f s  %s%d x %d tiles (%d with mesh), %d polygons, threads %d, per tile mean %.1f ms slowest "
              "%.1f ms\n",
              name, r.seconds, r.fromCache ? "from the cache, " : "", r.tilesX, r.tilesZ, r.tilesWithMesh, r.polygons,
              r.threads, 1e3 * r.tileSecondsTotal / std::max(1, tiles), 1e3 * r.slowestTileSeconds);
}

// The mesh is the map's: across it along the straight road, not in the lake, not up the mesa's wall.
void checkMesh(const engine::NavigationSystem& nav) {
  engine::NavPath path;
  engine::NavHit hit;
  const auto ground = [](float x, float z) { return engine::Vector3{x, groundHeight(x, z), z}; };
  const bool across = nav.calculatePath(ground(110, 750), ground(1390, 750), path) &&
                      path.status == engine::NavPathStatus::Complete;
  const bool lake = nav.samplePosition(ground(kLake.x, kLake.z), 2, hit);
  const float wall = kMesa.radius + 6;  // halfway up
  const bool mesaWall = nav.samplePosition(ground(kMesa.x + wall, kMesa.z), 1, hit);
  std::printf("checks: across the map %s (%.0f m), lake %s, mesa wall %s\n", across ? "complete" : "FAILED",
              path.length(), lake ? "WALKABLE" : "left out", mesaWall ? "WALKABLE" : "left out");
}

int run(bool quick) {
  engine::Engine engine;
  auto& nav = engine.addService(std::make_unique<engine::NavigationSystem>());
  const auto mapStart = Clock::now();
  buildRaceMap();
  std::printf("map: %.0f x %.0f m, %d x %d heights, made in %.2f s\n", kMapSize, kMapSize, kMapResolution,
              kMapResolution, since(mapStart));

  const int reps = quick ? 1 : 3;
  std::vector<double> parallel, single, gather, apply, waiting;
  Build last, lastSingle;
  for (int i = 0; i < reps; ++i) {
    last = build(nav, game::raceMapNavSettings());
    parallel.push_back(last.report.seconds);
    gather.push_back(last.gather + last.start);
    apply.push_back(last.apply);
    waiting.push_back(last.longestWaitingFrame);
    engine::NavConfig oneThread;
    oneThread.buildThreads = 1;
    engine::NavigationSystem one(oneThread);
    lastSingle = build(one, game::raceMapNavSettings());
    single.push_back(lastSingle.report.seconds);
  }
  printBuild("tiled, all cores", last);
  printBuild("tiled, one thread", lastSingle);
  std::printf("median: all cores %.3f s, one thread %.3f s, ratio %.2f (goal: all cores within 2 s on 2 cores)\n",
              median(parallel), median(single), median(parallel) / median(single));
  std::printf("main thread: colliders and start %.1f ms, putting the mesh in place %.2f ms, longest frame while "
              "building %.3f ms\n",
              1e3 * median(gather), 1e3 * median(apply), 1e3 * median(waiting));
  if (last.report.digest != lastSingle.report.digest) std::printf("MISMATCH: the thread count changed the mesh\n");
  checkMesh(nav);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velkaro-bench-nav";
  std::filesystem::remove_all(dir);
  engine::NavConfig withCache;
  withCache.cacheDirectory = dir;
  engine::NavigationSystem cached(withCache);
  std::vector<double> store, load;
  for (int i = 0; i < reps; ++i) {
    std::filesystem::remove_all(dir);
    const Build stored = build(cached, game::raceMapNavSettings(), 42);
    const Build loaded = build(cached, game::raceMapNavSettings(), 42);
    store.push_back(stored.report.seconds);
    load.push_back(loaded.report.seconds);
    if (!loaded.report.fromCache || loaded.report.digest != stored.report.digest)
      std::printf("MISMATCH: the cache did not give the built mesh back\n");
    if (i + 1 == reps) printBuild("cached, loaded", loaded);
  }
  std::uintmax_t bytes = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir)) bytes += f.file_size();
  std::printf("cache: build and store %.3f s, load %.3f s, ratio %.3f; file %.1f MB\n", median(store), median(load),
              median(load) / median(store), double(bytes) / 1e6);
  std::filesystem::remove_all(dir);

  if (!quick) {
    engine::NavBuildSettings whole = game::raceMapNavSettings();
    whole.tileSize = int(std::ceil((kMapSize + 4.0f) / whole.cellSize));
    const Build b = build(nav, whole);
    printBuild("single tile", b);
    if (b.report.ok)
      std::printf("single tile against tiled on all cores: ratio %.2f\n", median(parallel) / b.report.seconds);
  }
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::run(argc > 1 && std::strcmp(argv[1], "--quick") == 0); }
