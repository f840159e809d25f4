// VideoAdNetwork: the stand-in for the second ad network — video placements addressed by name
// ("video", the default, and "rewardedVideo", from the [services] video_placements setting).
// After initialise (once, with the game id) every placement loads; a load fills or fails after
// the load delay by the video_* settings, or as a test scripted it. A shown placement opens the
// AdOverlay with the video's countdown and reports, in a later frame: Finished (watched to the
// end), Skipped (left early) or Failed (not ready, unknown, or another advert up). A placement
// loads again after each show. Listeners registered with addListener hear, in a later frame, a
// placement's readiness, a failed load, a show's start and its result.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct ServicesCore;

enum class ShowResult { Finished, Skipped, Failed };

struct VideoAdListener {
  std::function<void(const std::string& placement)> ready;
  std::function<void(const std::string& message)> error;
  std::function<void(const std::string& placement)> started;
  std::function<void(const std::string& placement, ShowResult result)> finished;
};

class VideoAdNetwork {
public:
  explicit VideoAdNetwork(ServicesCore& core);
  ~VideoAdNetwork();
  VideoAdNetwork(const VideoAdNetwork&) = delete;
  VideoAdNetwork& operator=(const VideoAdNetwork&) = delete;

  // Later calls are ignored.
  void initialize(std::string gameId, bool testMode = false);
  bool isInitialized() const;
  const std::string& gameId() const;
  const std::string& defaultPlacement() const;

  bool isReady(std::string_view placement) const;
  bool isReady() const { return isReady(defaultPlacement()); }
  void show(std::string_view placement, std::function<void(ShowResult)> finished = {});
  void show() { show(defaultPlacement()); }

  int addListener(VideoAdListener listener);  // returns the id to remove it with
  void removeListener(int id);

  // Tests: from the first call on, placement loads take their outcomes from this script, in the
  // order the loads were made (at initialise: the placements in their settings order).
  void scriptLoad(bool filled);

  void tick();  // the services' frame hook

private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string_view showResultName(ShowResult result);

}  // namespace engine
