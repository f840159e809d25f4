// AdNetwork: the stand-in for the first ad network — interstitials, banners and one rewarded video.
// Initialise once with the app id; then each ad is created from its ad-unit id and loaded. A load
// fills or fails after the load delay (1 s by default) by the [services] ads_* settings, or as a
// test scripted it (scriptLoad). Every event reaches its listener from the services' frame hook,
// in a later frame than the call that caused it. Showing an ad opens the AdOverlay; closing it
// raises closed. A rewarded video pays (rewarded, then closed) only when watched to its end.
//
// The test ids (testInterstitialId …) stand for the network's published test ads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct ServicesCore;

using AdHandle = std::uint32_t;  // 0 is no ad; a destroyed ad's handle reads as unknown

struct InterstitialListener {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failedToLoad;
  std::function<void()> opened;
  std::function<void()> closed;
};

struct AdReward {
  std::string type = "coins";
  int amount = 0;
};

struct RewardedVideoListener {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failedToLoad;
  std::function<void()> opened;
  std::function<void()> started;
  std::function<void(const AdReward& reward)> rewarded;
  std::function<void()> closed;
};

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class BannerSize { Banner, MediumRectangle, IABBanner, Leaderboard, SmartBanner };

class AdNetwork {
public:
  static constexpr const char* testAppId = "velkaro-test-app";
  static constexpr const char* testInterstitialId = "velkaro-test-interstitial";
  static constexpr const char* testBannerId = "velkaro-test-banner";
  static constexpr const char* testRewardedVideoId = "velkaro-test-rewarded-video";

  explicit AdNetwork(ServicesCore& core);
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // Later calls are ignored. Loads before it fail ("not initialised").
  void initialize(std::string appId);
  bool initialized() const;
  const std::string& appId() const;

  // An ad lives until destroyed: destroy the one a new request replaces.
  AdHandle createInterstitial(std::string adUnitId, InterstitialListener listener = {});
  void load(AdHandle interstitial);
  bool isLoaded(AdHandle interstitial) const;
  // False (and nothing opens) unless loaded and no other advert is up. An ad shows once.
  bool show(AdHandle interstitial);
  void destroy(AdHandle interstitial);  // its pending events are dropped

  // A banner starts loading when created; it is on screen while loaded and not hidden.
  AdHandle createBanner(std::string adUnitId, BannerSize size, BannerPosition position);
  void showBanner(AdHandle banner);
  void hideBanner(AdHandle banner);
  bool bannerVisible(AdHandle banner) const;
  void destroyBanner(AdHandle banner);

  // The one rewarded video: the listener replaces any earlier one.
  void setRewardedVideoListener(RewardedVideoListener listener);
  void loadRewardedVideo(std::string adUnitId);
  bool isRewardedVideoLoaded() const;
  bool showRewardedVideo();
  AdReward rewardedVideoReward = {"coins", 10};

  // Tests: from the first call on, loads take their outcomes from this script, in order; a load
  // finds none waits for the next.
  void scriptLoad(bool filled);

  void tick();  // the services' frame hook

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
