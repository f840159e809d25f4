// Every member and operation of the ad manager, its settings, the reward button, the promotion
// tile, the version check and the leaderboard classes is known by name to scripts.
#include <gtest/gtest.h>

#include "engine/core/registry.h"

namespace game::testing {
namespace {

// Checks that the names scripts use for these classes can be found in the engine's registry. One
// list holds fields and the other operations, each entry written as class, dot, member, and a
// single test looks every entry up with the call that belongs to its list. No engine is started
// and no object is created, so the outcome depends on the registry alone. Names are matched as
// text, so odd spellings such as LoadingInterstitalId must stay the same here and where they are
// registered.
const char* const kFields[] = {
    "AdsManager.interstitial", "AdsManager.startInterstitial", "AdsManager.bannerView",
    "AdsManager.rewardBasedVideo", "AdsManager.rewardedVideoID", "AdsManager.OnRewardedAdDidFinish",
    "AdsManager.interstitialsAsked", "AdsManager.videosAsked",
    "AdsManagerSettings.IsTestModeEnabled", "AdsManagerSettings.IsKorraAdsEnabled", "AdsManagerSettings.KorraAdsId",
    "AdsManagerSettings.IsArdoEnabled", "AdsManagerSettings.ArdoAndroidAppId", "AdsManagerSettings.ArdoIOSAppId",
    "AdsManagerSettings.IsLoadingInterstitialEnabled", "AdsManagerSettings.LoadingInterstitalId",
    "AdsManagerSettings.InterstitalId", "AdsManagerSettings.IsBannerEnabled", "AdsManagerSettings.BannerId",
    "AdsManagerSettings.BannerPosition", "AdsManagerSettings.BannerSize", "AdsManagerSettings.DelayAppMeasurementInit",
    "AdsPlacementSettings.adPlacements", "adInitialize.initializeOnce",
    "RewardedAdsButton.f", "RewardedAdsButton.s", "RewardedAdsButton.interbool", "RewardedAdsButton.gameId",
    "RewardedAdsButton.myPlacementId", "RewardedAdsButton.defInstance",
    "NativeAd.publisherID", "NativeAd.placementID", "NativeAd.mediaURL", "NativeAd.clickURL", "NativeAd.proCode",
    "NativeAd.icon",
    "VersionManager._instance", "VersionManager.installedVersionString", "VersionManager.onlineVersionString",
    "VersionManager.installedVersion", "VersionManager.onlineVersion", "VersionManager.parsingFailed",
    "VersionManager.onlineVersionFetched", "VersionManager.HasReliableInfo", "VersionManager.UpdateAvailable",
    "CheckForUpdate.VersionUpdatePanel", "playgamescript.mycheck",
};

// Operations include the callbacks the ad services call, not only what a menu would trigger.
// OnKorraAdsDidFinish occurs under two classes, so the class in front of the dot is needed to tell
// the entries apart.
const char* const kOperations[] = {
    "AdsManager.initads", "AdsManager.RequestStartInterstitial", "AdsManager.requestInterstitial",
    "AdsManager.InitKorraadd", "AdsManager.ShowArdoIntersitial", "AdsManager.ShowKorraAd",
    "AdsManager.Game_Reward_Int_Ads", "AdsManager.IsArdoInterstitialAvailable", "AdsManager.IsKorraAdAvailable",
    "AdsManager.IsKorraRewardedAdAvailable", "AdsManager.showKorraAdArdo", "AdsManager.RequestBanner",
    "AdsManager.ShowArdoBanner", "AdsManager.HideArdoBanner", "AdsManager.ShowKorraRewardedAd",
    "AdsManager.RequestRewardBasedVideo", "AdsManager.ShowRewardBasedVideo", "AdsManager.HandleOnStartAdloaded",
    "AdsManager.HandleOnStartAdFailedToLoad", "AdsManager.HandleOnStartAdClosed", "AdsManager.OnKorraAdsReady",
    "AdsManager.OnKorraAdsDidError", "AdsManager.OnKorraAdsDidStart", "AdsManager.OnKorraAdsDidFinish",
    "AdsManager.HandleRewardBasedVideoLoaded", "AdsManager.HandleRewardBasedVideoFailedToLoad",
    "AdsManager.HandleRewardBasedVideoOpened", "AdsManager.HandleRewardBasedVideoStarted",
    "AdsManager.HandleRewardBasedVideoRewarded", "AdsManager.HandleRewardBasedVideoClosed",
    "RewardedAdsButton.ShowRewardedVideo", "RewardedAdsButton.OnKorraAdsDidFinish", "RewardedAdsButton.interstitial",
    "RewardedAdsButton.get_reward_int",
    "NativeAd.destroy", "NativeAd.FetechAd", "NativeAd.LoadAd", "NativeAd.ReportClick",
    "CheckForUpdate.CheckVersion", "CheckForUpdate.CheckVersionYes", "CheckForUpdate.CheckVersionLater",
    "LeaderBoard.GC_ReportHighScore", "LeaderBoard.showl", "LeaderBoard.SubmitAchievementProgress",
    "LeaderBoard.ProcessAuthentiation", "LeaderBoard.AuthonicatePlayer",
    "gamemanager.OnClaimPrizeDailyRewards", "playgamescript.Signin",
};

// The check runs one way only: a listed name that is not registered fails, but a member registered
// without being listed goes unnoticed, so a new one has to be added to its list by hand.
TEST(OutsideNames, EveryMemberAndOperationIsRegistered) {
  // EXPECT lets the loop carry on after a miss, so one run reports all the absent names, each
  // printed with its failure. HasReliableInfo and UpdateAvailable are looked up as fields although
  // C++ code calls them as functions.
  for (const char* name : kFields) EXPECT_TRUE(engine::registry().findField(name)) << name;
  for (const char* name : kOperations) EXPECT_TRUE(engine::registry().findOperation(name)) << name;
}

}  // namespace
}  // namespace game::testing
