#include "engine/services/video_ad_network.h"

#include <map>

#include <spdlog/spdlog.h>

#include "engine/services/services_internal.h"

namespace engine {

struct VideoAdNetwork::State {
  explicit State(ServicesCore& c)
      : core(c), loader(c.queue, c.settings.videos, c.settings.loadDelaySeconds, 0x5eed0002u) {}

  void loadPlacement(const std::string& name) {
    loader.request([this, name](bool filled) {
      ready[name] = filled;
      if (!filled) loadPlacement(name);  // the network keeps trying
    });
  }

  ServicesCore& core;
  Loader loader;
  bool initialized = false;
  std::string gameId;
  std::map<std::string, bool, std::less<>> ready;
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
  auto report = [&s, finished](ShowResult result) {
    if (finished) s.core.queue.post([finished, result] { finished(result); });
  };
  if (!isReady(placement)) {
    report(ShowResult::Failed);
    return;
  }
  const std::string name(placement);
  const OverlayContent content{"Advert", "Video advert\n" + name, s.core.settings.videoSeconds};
  auto closed = [&s, name, report](bool watched) {
    report(watched ? ShowResult::Finished : ShowResult::Skipped);
    s.loadPlacement(name);
  };
  if (!s.core.openOverlay(content, closed)) {
    report(ShowResult::Failed);
    return;
  }
  s.ready[name] = false;
}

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
