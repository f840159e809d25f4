// A navigation mesh build on worker threads: tiles are built in any order by any number of
// threads, then put together in tile order, so the mesh does not depend on the thread count.
// The job loads the mesh from its cache file instead when that file is whole and of this input,
// and stores what it built there otherwise.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/nav/nav_internal.h"

namespace engine::nav_internal {

class BuildJob {
public:
  // An empty cachePath builds without the cache.
  BuildJob(BuildInput input, int threads, std::string cachePath);
  ~BuildJob();  // stops a running build at the next tile and waits for it
  BuildJob(const BuildJob&) = delete;
  BuildJob& operator=(const BuildJob&) = delete;

  bool done() const { return done_.load(std::memory_order_acquire); }
  void wait();

  // After wait(): the mesh (null when the build failed), what it did, and lines for the log
  // (warnings about the cache), for the main thread to write.
  NavMeshPtr mesh;
  NavBuildReport report;
  std::vector<std::string> warnings;

private:
  void run();
  bool assemble(const TileLayout& layout, std::vector<TileData>& tiles);

  BuildInput input_;
  int threads_;
  std::string cachePath_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

// The cores this process may run on (its affinity), at least 1.
int availableCores();

}  // namespace engine::nav_internal
