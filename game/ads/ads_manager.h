// AdsManager: the ad manager over the two ad networks, one per process (instance()). The race
// shows the first network's interstitial at its end (ShowArdoIntersitial) and the second
// network's video at pause (ShowKorraAd); each returns at once, shown or not.
#pragma once

namespace game {

class AdsManager {
public:
  static AdsManager& instance();

  void ShowArdoIntersitial();
  void ShowKorraAd();
  int interstitialsAsked = 0;  // calls of ShowArdoIntersitial in this process
  int videosAsked = 0;         // calls of ShowKorraAd
};

}  // namespace game
