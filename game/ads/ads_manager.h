// AdsManager: the ad manager over the two ad networks, one per process (instance(), made on first
// use under its lock `padlock`). Every ad point calls it; none falls back from one network to the
// other, and without an ad ready or without input focus nothing shows and the game goes on.
//
// The first network: the start interstitial (requested once per process by adInitialize; shown
// when it loads while the game has focus; closing it loads the menu scene, a failed load or one
// without focus lets the start-up loader count down: loadMainMenuScript.startScene), and the
// normal interstitial, requested at start-up and again after every ShowArdoIntersitial, shown or
// not. The second network: its default video at pause (ShowKorraAd) and its "rewardedVideo".
// Rewards follow RewardedAdsButton's reward rule. Without the services (a bare engine in a test)
// every ad point goes on without an advert. In an editor run the interstitial reward pays
// without an advert and the start interstitial shows none; the other ad points skip their calls.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "engine/services/ad_network.h"
#include "engine/services/video_ad_network.h"
#include "game/ads/ads_manager_settings.h"

namespace game {

using RewardedAdEvent = std::function<void(RewardedAdResult result, const std::string& message)>;

class AdsManager {
public:
  static AdsManager& instance();
  static inline std::mutex padlock;

  engine::AdHandle interstitial = 0;       // 0: none yet
  engine::AdHandle startInterstitial = 0;
  engine::AdHandle bannerView = 0;         // no ad point makes one
  bool rewardBasedVideo = false;           // the network's rewarded video taken, handlers attached
  std::string rewardedVideoID;
  RewardedAdEvent OnRewardedAdDidFinish;
  int interstitialsAsked = 0;  // calls of ShowArdoIntersitial in this process (race scripts read it)
  int videosAsked = 0;         // calls of ShowKorraAd

  // The ad points' operations.
  void initads();
  void RequestStartInterstitial();
  void requestInterstitial();
  void InitKorraadd();
  void ShowArdoIntersitial();
  void ShowKorraAd();
  void Game_Reward_Int_Ads();

  // Operations no ad point uses.
  bool IsArdoInterstitialAvailable() const;
  bool IsKorraAdAvailable() const;
  bool IsKorraRewardedAdAvailable() const;
  void showKorraAdArdo() { ShowKorraAd(); }
  void RequestBanner();
  void ShowArdoBanner();
  void HideArdoBanner();
  void ShowKorraRewardedAd(RewardedAdEvent callback);
  void RequestRewardBasedVideo(std::string id);
  void ShowRewardBasedVideo();

  // The start interstitial's handlers.
  void HandleOnStartAdloaded();
  void HandleOnStartAdFailedToLoad();
  void HandleOnStartAdClosed();

  // The second network's listener operations (the manager never registers as its listener).
  void OnKorraAdsReady(const std::string&) {}
  void OnKorraAdsDidError(const std::string&) {}
  void OnKorraAdsDidStart(const std::string&) {}
  // `result` is the network's ShowResult as its number; a number it does not know maps to Unknown.
  void OnKorraAdsDidFinish(const std::string& placementId, int result);

  // The first network's rewarded-video handlers.
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const engine::AdReward& reward);
  void HandleRewardBasedVideoClosed();
};

}  // namespace game
