// AdsManager: the ad manager over the two ad networks, one per process (instance()). The race
// shows the first network's interstitial at its end (ShowArdoIntersitial) and the second
// network's video at pause (ShowKorraAd); each returns at once, shown or not.
//
// The start interstitial (RequestStartInterstitial, called once per process from scene 0's
// adInitialize) ends in one of three outcomes: closed after being shown (HandleOnStartAdClosed
// loads the menu scene at once), failed to load, or loaded while the application had no focus
// (both HandleOnStartAdFailedToLoad: the start-up loader counts down). Where the outcome comes
// from is startInterstitialSource: tests choose it; without a source the load fails, as with no
// network (an editor run hears nothing: the loader moves on by itself).
#pragma once

#include <functional>

namespace game {

enum class StartAdOutcome { Closed, FailedToLoad, LoadedWithoutFocus };

class AdsManager {
public:
  static AdsManager& instance();

  void ShowArdoIntersitial();
  void ShowKorraAd();
  int interstitialsAsked = 0;  // calls of ShowArdoIntersitial in this process
  int videosAsked = 0;         // calls of ShowKorraAd

  // Called with the report to make, at once or later (a frame, a closed overlay).
  using StartInterstitialSource = std::function<void(std::function<void(StartAdOutcome)> report)>;
  StartInterstitialSource startInterstitialSource;

  void RequestStartInterstitial();
  void HandleOnStartAdClosed();
  void HandleOnStartAdFailedToLoad();
};

}  // namespace game
