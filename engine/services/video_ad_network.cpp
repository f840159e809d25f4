/*
 * Simulates a video ad network in which each placement cycles through loading, ready and shown.
 * initialize() starts a load for every configured placement; a fill marks it ready, show() opens
 * the overlay and clears the mark, and closing the overlay starts the next load. The Loader
 * decides outcomes when tick() runs, and results and listener events travel through the core's
 * queue. The queued callbacks point back at the State, so they must not run after it is gone.
 */
#include "engine/services/video_ad_network.h"

#include <map>

#include <spdlog/spdlog.h>

#include "engine/services/services_internal.h"

namespace engine {

struct VideoAdNetwork::State {
  explicit State(ServicesCore& c)
      : core(c), loader(c.queue, c.settings.videos, c.settings.loadDelaySeconds, 0x5eed0002u, c.settings.adsEnabled) {}

  void loadPlacement(const std::string& name) {
    loader.request([this, name](bool filled) {
      // isReady() changes here at once, while listeners hear of it on the queue's next tick.
      ready[name] = filled;
      if (filled) {
        tell(&VideoAdListener::ready, name);
      } else {
        tell(&VideoAdListener::error, "no fill for " + name);
        // A retry is a fresh request with the full delay and at least one frame's wait, so it
        // cannot loop within a tick. With adverts disabled every load fails, so retrying would go
        // on for nothing.
        if (core.settings.adsEnabled) loadPlacement(name);  // the network keeps trying
      }
    });
  }
  // In a later frame, to the listeners registered then.
  template <class M, class... A>
  void tell(M member, A... args) {
    core.queue.post([this, member, args...] {
      const auto current = listeners;  // a listener may remove itself
      for (const auto& [id, l] : current)
        if (l.*member) (l.*member)(args...);
    });
  }

  ServicesCore& core;
  Loader loader;
  bool initialized = false;
  std::string gameId;
  std::map<std::string, bool, std::less<>> ready;
  std::map<int, VideoAdListener> listeners;
  int nextListenerId = 1;
};

VideoAdNetwork::VideoAdNetwork(ServicesCore& core) : state_(std::make_unique<State>(core)) {}
VideoAdNetwork::~VideoAdNetwork() = default;

void VideoAdNetwork::initialize(std::string gameId, bool testMode) {
  State& s = *state_;
  if (s.initialized) return;
  s.initialized = true;
  s.gameId = std::move(gameId);
  spdlog::info("video ad network: initialised with game id {}{}", s.gameId, testMode ? " (test mode)" : "");
  for (const std::string& name : s.core.settings.videoPlacements) s.loadPlacement(name);
}

bool VideoAdNetwork::isInitialized() const { return state_->initialized; }
const std::string& VideoAdNetwork::gameId() const { return state_->gameId; }

const std::string& VideoAdNetwork::defaultPlacement() const {
  // The result is returned by reference, so the empty fallback has to outlive the call.
  static const std::string none;
  const auto& names = state_->core.settings.videoPlacements;
  return names.empty() ? none : names.front();
}

bool VideoAdNetwork::isReady(std::string_view placement) const {
  auto it = state_->ready.find(placement);
  return state_->initialized && it != state_->ready.end() && it->second;
}

void VideoAdNetwork::show(std::string_view placement, std::function<void(ShowResult)> finished) {
  State& s = *state_;
  const std::string name(placement);
  // The caller's callback is posted before the listeners' event and so hears the result first. The
  // lambda owns copies of finished and name, since closing the overlay can use it after show() has
  // returned.
  auto report = [&s, finished, name](ShowResult result) {
    if (finished) s.core.queue.post([finished, result] { finished(result); });
    s.tell(&VideoAdListener::finished, name, result);
  };
  if (!isReady(placement)) {
    report(ShowResult::Failed);
    return;
  }
  const OverlayContent content{"Advert", "Video advert\n" + name, s.core.settings.videoSeconds};
  auto closed = [&s, name, report](bool watched) {
    report(watched ? ShowResult::Finished : ShowResult::Skipped);
    s.loadPlacement(name);
  };
  // With another overlay up the placement stays ready, because its mark is cleared only once its
  // own overlay has opened.
  if (!s.core.openOverlay(content, closed)) {
    report(ShowResult::Failed);
    return;
  }
  s.ready[name] = false;
  s.tell(&VideoAdListener::started, name);
}

int VideoAdNetwork::addListener(VideoAdListener listener) {
  state_->listeners.emplace(state_->nextListenerId, std::move(listener));
  return state_->nextListenerId++;
}

void VideoAdNetwork::removeListener(int id) { state_->listeners.erase(id); }

void VideoAdNetwork::scriptLoad(bool filled) { state_->loader.script(filled); }

void VideoAdNetwork::tick() { state_->loader.tick(); }

std::string_view showResultName(ShowResult result) {
  switch (result) {
    case ShowResult::Finished: return "Finished";
    case ShowResult::Skipped: return "Skipped";
    case ShowResult::Failed: break;
  }
  return "Failed";
}

}  // namespace engine
