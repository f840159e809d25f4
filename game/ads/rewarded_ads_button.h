// RewardedAdsButton: the scene component behind the reward buttons. Its video (the second
// network's placement myPlacementId, "rewardedVideo") pays by the reward rule when watched to the
// end; its interstitial reward shows the first network's interstitial through the ad manager and
// pays 200 coins at once, locking the buttons f and s for 2 s of game time. The lock runs on the
// button started last (defInstance). Creating one initialises the second network (a no-op once
// it is).
//
// Reward rule: "currentlyPurchasedItem" holding "200" pays 200, else holding "500" pays 500, else
// nothing; paid coins are saved at once.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/services/video_ad_network.h"
#include "engine/ui/selectable.h"
#include "game/state/process_values.h"

namespace game {

// The reward of a video for the item text: 200, 500 or 0.
int videoReward(std::string_view item);
// Pays the reward of the stored "currentlyPurchasedItem" and saves at once; the amount paid.
int payVideoReward();

class RewardedAdsButton : public engine::Behaviour {
  VELKARO_COMPONENT(RewardedAdsButton)
public:
  RewardedAdsButton();  // gameId from the build's [services] video_game_id
  RewardedAdsButton(const RewardedAdsButton&) = default;

  engine::Ref<engine::Button> f, s;
  std::string myPlacementId = "rewardedVideo";
  // Private in the design; here by name for scripts and tests.
  bool interbool = true;
  std::string gameId;

  VELKARO_PROCESS_VALUE(RewardedAdsButton, engine::Ref<RewardedAdsButton>, defInstance);

  void awake() override;
  void ShowRewardedVideo();
  void OnKorraAdsDidFinish(engine::ShowResult result);
  void interstitial();
  void get_reward_int();

private:
  engine::Routine interstitialwait();
  void setButtons(bool interactable);
};

}  // namespace game
