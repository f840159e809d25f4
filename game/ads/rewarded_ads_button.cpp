#include "game/ads/rewarded_ads_button.h"

#include "engine/core/registry.h"

namespace game {

void RewardedAdsButton::ShowRewardedVideo() { ++videosAsked; }

VELKARO_REGISTER(RewardedAdsButton) {
  r.field("myPlacementId", &RewardedAdsButton::myPlacementId);
  r.field("videosAsked", &RewardedAdsButton::videosAsked);
  r.op("ShowRewardedVideo", &RewardedAdsButton::ShowRewardedVideo);
}

}  // namespace game
