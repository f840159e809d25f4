// RewardedAdsButton: the scene component behind a rewarded-video button. Until the ad networks
// are wired, its video is never ready: ShowRewardedVideo shows nothing and pays nothing (a
// placement that is not ready does nothing). Asks are counted for tests.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

class RewardedAdsButton : public engine::Behaviour {
  VELKARO_COMPONENT(RewardedAdsButton)
public:
  RewardedAdsButton() = default;
  RewardedAdsButton(const RewardedAdsButton&) = default;

  std::string myPlacementId = "rewardedVideo";
  int videosAsked = 0;

  void ShowRewardedVideo();
};

}  // namespace game
