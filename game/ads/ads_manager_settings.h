// The ad manager's settings: AdsManagerSettings (the networks' ids and the banner's options, made
// on first use from the build's settings — [services] ids, [ads] enabled and test_mode — and kept
// for the process) and AdsPlacementSettings (a list of placements nothing reads).
//
// While IsTestModeEnabled, the id properties marked "test" below answer with the first network's
// published test ids (both interstitials with its test interstitial), and writing them is ignored.
#pragma once

#include <string>
#include <vector>

#include "engine/services/ad_network.h"

namespace game {

using engine::BannerPosition;  // Top 0, Bottom 1, TopLeft 2, TopRight 3, BottomLeft 4, BottomRight 5, Center 6
using engine::BannerSize;      // Banner 0, MediumRectangle 1, IABBanner 2, Leaderboard 3, SmartBanner 4

enum class RewardedAdResult { Finished, Failed, Skipped, Unknown };
enum class AdPlacementType { LevelCompletionAd, LevelFailureAd, LevelPauseAd, LevelSelectionAd };
enum class AdType { KorraVideoAd, KorraRewardedVideoAd, ArdoInterstitialAd };
enum class AdShowType { If_Else, OneAfterTheOther };

class AdsManagerSettings {
public:
  static AdsManagerSettings& instance();
  static void forget();  // the next instance() reads the settings again (a new process)

  bool IsTestModeEnabled = false;
  bool IsKorraAdsEnabled = true;
  std::string KorraAdsId;
  bool IsArdoEnabled = true;
  bool IsLoadingInterstitialEnabled = true;
  bool IsBannerEnabled = false;
  BannerPosition bannerPosition = BannerPosition::Bottom;
  BannerSize bannerSize = BannerSize::Banner;
  bool DelayAppMeasurementInit = false;

  // The (test) properties.
  std::string ArdoAndroidAppId() const { return test(engine::AdNetwork::testAppId, androidAppId_); }
  std::string ArdoIOSAppId() const { return test(engine::AdNetwork::testAppId, iosAppId_); }
  std::string LoadingInterstitalId() const { return test(engine::AdNetwork::testInterstitialId, loadingInterstitialId_); }
  std::string InterstitalId() const { return test(engine::AdNetwork::testInterstitialId, interstitialId_); }
  std::string BannerId() const { return test(engine::AdNetwork::testBannerId, bannerId_); }
  void setArdoAndroidAppId(std::string id) { write(androidAppId_, std::move(id)); }
  void setArdoIOSAppId(std::string id) { write(iosAppId_, std::move(id)); }
  void setLoadingInterstitalId(std::string id) { write(loadingInterstitialId_, std::move(id)); }
  void setInterstitalId(std::string id) { write(interstitialId_, std::move(id)); }
  void setBannerId(std::string id) { write(bannerId_, std::move(id)); }

private:
  AdsManagerSettings();
  std::string test(const char* testId, const std::string& id) const { return IsTestModeEnabled ? testId : id; }
  void write(std::string& id, std::string value) {
    if (!IsTestModeEnabled) id = std::move(value);
  }
  std::string androidAppId_, iosAppId_, loadingInterstitialId_, interstitialId_, bannerId_;
};

struct AdPlacement {
  std::string name;
  AdPlacementType placementType = AdPlacementType::LevelCompletionAd;
  std::vector<AdType> adTypes;
  AdShowType adShowType = AdShowType::If_Else;
};

class AdsPlacementSettings {
public:
  static AdsPlacementSettings& instance();
  std::vector<AdPlacement> adPlacements;
};

}  // namespace game
