/*
 * Produces a Detour navigation mesh on a background thread, either from a cache file or by
 * building its tiles in parallel. The constructor starts run(), which lays out the tiles, tries
 * the cache, and otherwise lets workers fill one slot per tile before assemble() joins them into a
 * mesh. Results go into report, warnings and mesh, and done_ is set last. Both paths end in
 * assemble(), which takes over the tile buffers.
 */
#include "engine/nav/nav_build_job.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fmt/format.h>

namespace engine::nav_internal {

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Compares bytes, so even 0.0 and -0.0 count as different; a mismatch only costs a rebuild.
bool sameParams(const dtNavMeshParams& a, const dtNavMeshParams& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

}  // namespace

// The affinity mask counts only the cores this process may run on. The fallback can report 0,
// hence the minimum of 1.
int availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

BuildJob::BuildJob(BuildInput input, int threads, std::string cachePath)
    : input_(std::move(input)), threads_(std::max(1, threads)), cachePath_(std::move(cachePath)) {
  // Started in the body, once every member is initialized, because run() uses them at once.
  thread_ = std::thread([this] { run(); });
}

// Workers check cancel_ between tiles, so this can block until the tiles in progress are finished.
BuildJob::~BuildJob() {
  cancel_ = true;
  wait();
}

void BuildJob::wait() {
  if (thread_.joinable()) thread_.join();
}

void BuildJob::run() {
  const auto start = std::chrono::steady_clock::now();
  const auto finish = [&] {
    report.seconds = secondsSince(start);
    // The release store comes last, so a thread that sees done_ through an acquire load also sees
    // the finished results.
    done_.store(true, std::memory_order_release);
  };
  const TileLayout layout = layoutTiles(input_);
  report.tilesX = layout.tilesX;
  report.tilesZ = layout.tilesZ;
  if (!layout.error.empty()) {
    report.error = layout.error;
    return finish();
  }

  const std::uint64_t fp = cachePath_.empty() ? 0 : fingerprint(input_);
  if (!cachePath_.empty()) {
    CachedMesh cached;
    std::string why;
    if (readCache(cachePath_, fp, cached, why)) {
      if (!sameParams(cached.params, layout.meshParams())) why = "the cached mesh is of another tiling";
      else if (assemble(layout, cached.tiles)) {
        report.fromCache = true;
        return finish();
      } else why = "the cached mesh is damaged (its tiles do not fit together)";
    }
    if (why != "no cached mesh") warnings.push_back(fmt::format("{} ({}); building it again", why, cachePath_));
  }

  std::vector<TileData> tiles(std::size_t(layout.tileCount()));
  std::atomic<int> next{0};
  const auto work = [&] {
    // fetch_add hands each index to one thread, so slots need no lock. With 4 columns, index 6 is
    // tile (2, 1).
    for (int i; !cancel_ && (i = next.fetch_add(1)) < layout.tileCount();) {
      const auto tileStart = std::chrono::steady_clock::now();
      tiles[std::size_t(i)] = buildTile(input_, layout, i % layout.tilesX, i / layout.tilesX);
      tiles[std::size_t(i)].seconds = secondsSince(tileStart);
    }
  };
  report.threads = std::min(threads_, layout.tileCount());
  std::vector<std::thread> workers;
  // Starts at 1 because this thread works too.
  for (int t = 1; t < report.threads; ++t) workers.emplace_back(work);
  work();
  for (std::thread& w : workers) w.join();
  // Checked before the tiles are read, since skipped slots look like empty tiles.
  if (cancel_) {
    report.error = "cancelled";
    return finish();
  }
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (!tiles[i].error.empty()) {
      report.error = fmt::format("tile ({}, {}): {}", int(i) % layout.tilesX, int(i) / layout.tilesX, tiles[i].error);
      return finish();
    }
  if (std::none_of(tiles.begin(), tiles.end(), [](const TileData& t) { return t.data != nullptr; })) {
    report.error = "nothing walkable: check the slope, climb and height limits";
    return finish();
  }
  if (!cachePath_.empty()) {
    std::string why;
    // Must precede assemble(), which gives the buffers away and lets Detour write links into them.
    if (!writeCache(cachePath_, fp, layout.meshParams(), tiles, why))
      warnings.push_back("the mesh could not be cached: " + why);
  }
  if (!assemble(layout, tiles)) report.error = "a tile could not join the mesh";
  finish();
}

bool BuildJob::assemble(const TileLayout& layout, std::vector<TileData>& tiles) {
  NavMeshPtr built(dtAllocNavMesh());
  const dtNavMeshParams params = layout.meshParams();
  if (!built || dtStatusFailed(built->init(&params))) return false;
  // Totals gather in a copy, so a failed cache attempt leaves report and mesh untouched for the
  // rebuild.
  NavBuildReport r = report;
  r.digest = hashBytes(nullptr, 0);
  for (TileData& t : tiles) {
    r.tileSecondsTotal += t.seconds;
    r.slowestTileSeconds = std::max(r.slowestTileSeconds, t.seconds);
    if (!t.data) continue;
    // Before Detour links the tile to its neighbours inside the same bytes; then where it went.
    r.digest = hashBytes(t.data, std::size_t(t.size), r.digest);
    dtTileRef ref = 0;
    if (dtStatusFailed(built->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, &ref))) return false;
    r.digest = hashBytes(&ref, sizeof(ref), r.digest);
    t.data = nullptr;  // the mesh owns it now
    r.tilesWithMesh += 1;
    r.polygons += t.polygons;
  }
  r.ok = true;
  report = r;
  mesh = std::move(built);
  return true;
}

}  // namespace engine::nav_internal
