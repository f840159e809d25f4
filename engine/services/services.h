// ServicesSystem: the outside services' stand-ins in one engine service — the first ad network
// (AdNetwork), the second (VideoAdNetwork), the social service (SocialService), the one advert
// overlay at a time, and the calendar clock of the daily rewards. Each frame, from its input
// hook, it finishes due loads and hands the game every event raised since its last frame, so a
// callback never runs inside the call that asked for it. Loads and countdowns run in real time.
//
//   engine.addService(std::make_unique<ServicesSystem>(servicesSettingsFrom(settings)));
//   Services::ads().initialize(id);  Services::videoAds().show("rewardedVideo", onResult);
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "engine/core/engine.h"
#include "engine/services/ad_network.h"
#include "engine/services/services_settings.h"
#include "engine/services/social_service.h"
#include "engine/services/video_ad_network.h"

namespace engine {

class AdOverlay;

class ServicesSystem final : public EngineSystem {
public:
  explicit ServicesSystem(ServicesSettings settings = {});
  ~ServicesSystem() override;
  ServicesSystem(const ServicesSystem&) = delete;
  ServicesSystem& operator=(const ServicesSystem&) = delete;

  const ServicesSettings& settings() const;
  AdNetwork& ads() { return *ads_; }
  VideoAdNetwork& videoAds() { return *videoAds_; }
  SocialService& social() { return *social_; }
  // The advert or leaderboard screen that is up; null when none is.
  AdOverlay* overlay() const;

  // The local calendar date, unless a test set one.
  std::chrono::sys_days today() const;
  void setToday(std::optional<std::chrono::sys_days> day) { today_ = day; }

  void pollInput() override;

private:
  std::unique_ptr<ServicesCore> core_;
  std::unique_ptr<AdNetwork> ads_;
  std::unique_ptr<VideoAdNetwork> videoAds_;
  std::unique_ptr<SocialService> social_;
  std::optional<std::chrono::sys_days> today_;
};

// Facades over the current engine's services; asserts when the runner added none.
struct Services {
  static ServicesSystem& system();
  static AdNetwork& ads() { return system().ads(); }
  static VideoAdNetwork& videoAds() { return system().videoAds(); }
  static SocialService& social() { return system().social(); }
  // The services' date when there are services, else the local date.
  static std::chrono::sys_days today();
};

}  // namespace engine
