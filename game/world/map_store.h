// MapStore: a generated map made off the main thread and kept per seed. The flow into a race asks
// for the map as soon as it knows the race (begin), the loading overlay shows progress(), and the
// race scene's builder takes the map (get, which waits for the rest). A restart of the same race
// finds it ready: generating the rally map takes about 0.4 s on one core, building its scene
// objects from it about 0.05 s. Only the last seed asked for is kept.
//
// Usage: MapStore<RallyMap> maps(generateRallyMap); maps.begin(kRallySeed); … maps.get(kRallySeed).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace game {

template <class Map>
class MapStore {
public:
  using Generator = std::function<Map(std::uint32_t, const std::function<void(float)>&)>;
  explicit MapStore(Generator generate) : generate_(std::move(generate)) {}
  ~MapStore() {
    if (pending_.valid()) pending_.wait();
  }
  MapStore(const MapStore&) = delete;
  MapStore& operator=(const MapStore&) = delete;

  // Starts generating `seed` on a worker thread unless it is kept or under way.
  void begin(std::uint32_t seed) {
    std::lock_guard lock(mutex_);
    if (seed_ == seed && (map_ || pending_.valid())) return;
    if (pending_.valid()) pending_.wait();
    seed_ = seed;
    map_.reset();
    progress_ = 0;
    pending_ = std::async(std::launch::async, [this, seed] {
      return std::make_shared<const Map>(generate_(seed, [this](float f) { progress_ = f; }));
    });
  }
  // 0 … 1 of the map asked for last.
  float progress() const { return progress_; }
  bool ready(std::uint32_t seed) const {
    std::lock_guard lock(mutex_);
    return seed_ == seed && (map_ || (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready));
  }
  // The map of `seed`, generated now if nobody asked before.
  std::shared_ptr<const Map> get(std::uint32_t seed) {
    begin(seed);
    std::lock_guard lock(mutex_);
    if (pending_.valid()) map_ = pending_.get();
    progress_ = 1;
    return map_;
  }

private:
  Generator generate_;
  mutable std::mutex mutex_;
  std::uint32_t seed_ = 0;
  std::shared_ptr<const Map> map_;
  std::future<std::shared_ptr<const Map>> pending_;
  std::atomic<float> progress_{0};
};

}  // namespace game
