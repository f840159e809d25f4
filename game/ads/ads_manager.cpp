/*
 * Answers the game's ad points by checking whether an advert can show and passing the call to one
 * of the two networks. One manager, made on demand, holds the advert handles, and the network
 * callbacks find it again through instance(). The start interstitial goes from request to loaded,
 * shown and closed, then to the menu scene; if it cannot show, loadMainMenuScript::startScene is
 * set instead. Rewarded videos of both networks pay through payVideoReward. The requests and
 * availability checks ask servicesUp() before they reach for ardo() or korra().
 */
#include "game/ads/ads_manager.h"

#include <spdlog/spdlog.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/services/services.h"
#include "game/ads/rewarded_ads_button.h"
#include "game/menus/load_main_menu_script.h"
#include "game/scenes/scene_table.h"
#include "game/state/process_values.h"

namespace game {

namespace {

constexpr const char* kRewardedPlacement = "rewardedVideo";

std::unique_ptr<AdsManager>& single() {
  static std::unique_ptr<AdsManager> manager;
  return manager;
}
// A new process starts without a manager (tests run many games in one process).
[[maybe_unused]] const bool forgottenAtReset = detail::enrolProcessReset([] {
  // Under the same lock as instance(), which may be making the manager on another thread.
  // References taken from instance() before the reset are dead after it.
  std::lock_guard lock(AdsManager::padlock);
  single().reset();
});

bool servicesUp() {
  engine::Engine* e = engine::Engine::currentOrNull();
  return e && e->service<engine::ServicesSystem>();
}
engine::AdNetwork& ardo() { return engine::Services::ads(); }
engine::VideoAdNetwork& korra() { return engine::Services::videoAds(); }
const AdsManagerSettings& settings() { return AdsManagerSettings::instance(); }

}  // namespace

AdsManager& AdsManager::instance() {
  // The lock covers the test and the creation, so two threads cannot make two managers. It is
  // released on return and does not guard the members; and since the mutex is not recursive,
  // nothing run while the manager is constructed may call instance().
  std::lock_guard lock(padlock);
  auto& manager = single();
  if (!manager) manager = std::make_unique<AdsManager>();
  return *manager;
}

void AdsManager::initads() {
  if (servicesUp()) ardo().initialize(settings().ArdoAndroidAppId());
}

void AdsManager::RequestStartInterstitial() {
  if (!servicesUp()) {
    // Taken as a failed load, so that the start-up still reaches the menu without services.
    HandleOnStartAdFailedToLoad();
    return;
  }
  engine::InterstitialListener listener;
  // The handlers capture nothing and look the manager up when called, so a process reset leaves
  // them no dangling pointer.
  listener.loaded = [] { instance().HandleOnStartAdloaded(); };
  listener.failedToLoad = [](const std::string&) { instance().HandleOnStartAdFailedToLoad(); };
  listener.closed = [] { instance().HandleOnStartAdClosed(); };
  startInterstitial = ardo().createInterstitial(settings().LoadingInterstitalId(), std::move(listener));
  ardo().load(startInterstitial);
}

void AdsManager::requestInterstitial() {
  if (!servicesUp()) return;
  // Zero means no advert yet. An earlier one is destroyed before its handle is overwritten, after
  // which nothing here could release it.
  if (interstitial) ardo().destroy(interstitial);
  interstitial = ardo().createInterstitial(settings().InterstitalId());
  ardo().load(interstitial);
}

void AdsManager::InitKorraadd() {
  if (!servicesUp()) return;
  if (!korra().isInitialized()) korra().initialize(settings().KorraAdsId, false);
}

void AdsManager::ShowArdoIntersitial() {
  ++interstitialsAsked;
  if (IsArdoInterstitialAvailable() && engine::Application::isFocused()) ardo().show(interstitial);
  requestInterstitial();
}

void AdsManager::ShowKorraAd() {
  ++videosAsked;
  if (IsKorraAdAvailable()) korra().show();
}

void AdsManager::Game_Reward_Int_Ads() {
  RewardedAdsButton* button = RewardedAdsButton::defInstance.get();
  if (engine::Application::isEditor()) {
    if (button) button->get_reward_int();
    return;
  }
  if (!IsArdoInterstitialAvailable() || !engine::Application::isFocused()) return;
  // The reward is paid just before the advert is shown and does not wait for it to close; this
  // interstitial is created without a listener that could report that. Without a button the advert
  // still shows and nothing is paid.
  if (button) button->get_reward_int();
  ardo().show(interstitial);
  requestInterstitial();
}

bool AdsManager::IsArdoInterstitialAvailable() const {
  return servicesUp() && interstitial && ardo().isLoaded(interstitial);
}
bool AdsManager::IsKorraAdAvailable() const { return servicesUp() && korra().isInitialized() && korra().isReady(); }
bool AdsManager::IsKorraRewardedAdAvailable() const {
  // Asks for the rewarded placement by name, while IsKorraAdAvailable asks for the default video,
  // so the two answers can differ.
  return servicesUp() && korra().isInitialized() && korra().isReady(kRewardedPlacement);
}

void AdsManager::RequestBanner() {
  if (!servicesUp()) return;
  const BannerSize size = settings().bannerSize;
  // bannerSize can be set by name from outside, so a number beyond the enum is possible; it falls
  // back to Banner. The test relies on Banner being the lowest value and SmartBanner the highest.
  const bool known = size >= BannerSize::Banner && size <= BannerSize::SmartBanner;
  bannerView = ardo().createBanner(settings().BannerId(), known ? size : BannerSize::Banner, settings().bannerPosition);
  ardo().hideBanner(bannerView);
}

void AdsManager::ShowArdoBanner() {
  if (!settings().IsBannerEnabled) spdlog::error("Banner not enabled");
  if (bannerView) ardo().showBanner(bannerView);
}

void AdsManager::HideArdoBanner() {
  if (!settings().IsBannerEnabled) spdlog::error("Banner not enabled");
  if (bannerView) ardo().hideBanner(bannerView);
}

void AdsManager::ShowKorraRewardedAd(RewardedAdEvent callback) {
  // A callback given while no video is ready is neither kept nor called.
  if (!IsKorraRewardedAdAvailable()) return;
  OnRewardedAdDidFinish = std::move(callback);
  korra().show(kRewardedPlacement);
}

void AdsManager::RequestRewardBasedVideo(std::string id) {
  // Kept even without services, because ShowRewardBasedVideo and HandleRewardBasedVideoClosed ask
  // again under this id.
  rewardedVideoID = id;
  if (!servicesUp()) return;
  if (!rewardBasedVideo) {
    engine::RewardedVideoListener handlers;
    handlers.loaded = [] { instance().HandleRewardBasedVideoLoaded(); };
    handlers.failedToLoad = [](const std::string& message) { instance().HandleRewardBasedVideoFailedToLoad(message); };
    handlers.opened = [] { instance().HandleRewardBasedVideoOpened(); };
    handlers.started = [] { instance().HandleRewardBasedVideoStarted(); };
    handlers.rewarded = [](const engine::AdReward& reward) { instance().HandleRewardBasedVideoRewarded(reward); };
    handlers.closed = [] { instance().HandleRewardBasedVideoClosed(); };
    ardo().setRewardedVideoListener(std::move(handlers));
    rewardBasedVideo = true;
  }
  ardo().loadRewardedVideo(std::move(id));
}

void AdsManager::ShowRewardBasedVideo() {
  if (servicesUp() && ardo().isRewardedVideoLoaded()) {
    ardo().showRewardedVideo();
    return;
  }
  // This call only starts a load. HandleRewardBasedVideoLoaded shows nothing, so the video has to
  // be asked for again once it is there.
  RequestRewardBasedVideo(rewardedVideoID);
  spdlog::info("Reward based video ad is not ready yet.");
}

void AdsManager::HandleOnStartAdloaded() {
  if (engine::Application::isEditor()) return;  // no advert; the loader moves on by itself
  if (!engine::Application::isFocused()) {
    // An advert that loads without focus is given up: the failure path lets the loader move on
    // instead of waiting for a close that would never come.
    HandleOnStartAdFailedToLoad();
    return;
  }
  if (servicesUp()) ardo().show(startInterstitial);
}

void AdsManager::HandleOnStartAdFailedToLoad() {
  spdlog::info("the start interstitial did not show; the menu follows after the loader's count");
  // Only raises the flag for the loader, whereas HandleOnStartAdClosed loads the menu scene
  // itself.
  loadMainMenuScript::startScene = true;
}

void AdsManager::HandleOnStartAdClosed() { engine::Engine::current().scenes().loadScene(kMenuScene); }

void AdsManager::OnKorraAdsDidFinish(const std::string& placementId, int result) {
  // A video of any other placement pays nothing and reaches no callback.
  if (placementId != kRewardedPlacement) return;
  // Stays Unknown for a number without a case, and the callback still hears of it. Only Finished
  // pays: Skipped and Failed are passed on without a reward.
  RewardedAdResult mapped = RewardedAdResult::Unknown;
  switch (result) {
    case int(engine::ShowResult::Finished):
      payVideoReward();
      mapped = RewardedAdResult::Finished;
      break;
    case int(engine::ShowResult::Skipped): mapped = RewardedAdResult::Skipped; break;
    case int(engine::ShowResult::Failed): mapped = RewardedAdResult::Failed; break;
    default: break;
  }
  // Calling an empty std::function throws, and the by-name form of ShowKorraRewardedAd sets an
  // empty one.
  if (OnRewardedAdDidFinish) OnRewardedAdDidFinish(mapped, "");
}

void AdsManager::HandleRewardBasedVideoLoaded() { spdlog::info("HandleRewardBasedVideoLoaded event received"); }

void AdsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  spdlog::info("HandleRewardBasedVideoFailedToLoad event received with message: {}", message);
}

void AdsManager::HandleRewardBasedVideoOpened() { spdlog::info("HandleRewardBasedVideoOpened event received"); }
void AdsManager::HandleRewardBasedVideoStarted() { spdlog::info("HandleRewardBasedVideoStarted event received"); }

void AdsManager::HandleRewardBasedVideoRewarded(const engine::AdReward& reward) {
  spdlog::info("HandleRewardBasedVideoRewarded event received for {} {}", reward.amount, reward.type);
  payVideoReward();  // the rule decides, not the network's amount
}

void AdsManager::HandleRewardBasedVideoClosed() {
  spdlog::info("HandleRewardBasedVideoClosed event received");
  // Asks for the next video under the same id straight away; the reward is paid in
  // HandleRewardBasedVideoRewarded, so a close by itself pays nothing.
  RequestRewardBasedVideo(rewardedVideoID);
}

namespace {
// By name, on the single instance.
template <auto Method, class... A>
auto on(A... args) {
  // Resolved at each call, so the registered operations keep working after a process reset has
  // replaced the manager.
  return (AdsManager::instance().*Method)(args...);
}
int interstitialHandle() { return int(AdsManager::instance().interstitial); }
int startInterstitialHandle() { return int(AdsManager::instance().startInterstitial); }
int bannerHandle() { return int(AdsManager::instance().bannerView); }
bool hasRewardedCallback() { return bool(AdsManager::instance().OnRewardedAdDidFinish); }
void showKorraRewardedAd() { AdsManager::instance().ShowKorraRewardedAd({}); }
void onKorraAdsDidFinish(std::string placementId, int result) {
  AdsManager::instance().OnKorraAdsDidFinish(placementId, result);
}
void rewarded(std::string type, int amount) { AdsManager::instance().HandleRewardBasedVideoRewarded({type, amount}); }
void failedToLoad(std::string message) { AdsManager::instance().HandleRewardBasedVideoFailedToLoad(message); }
void korraEvent(std::string) {}
}  // namespace

// The strings are what by-name calls look up, so they must stay when a method is renamed.
VELKARO_REGISTER(AdsManager) {
  r.value("interstitial", &interstitialHandle);
  r.value("startInterstitial", &startInterstitialHandle);
  r.value("bannerView", &bannerHandle);
  r.value("rewardBasedVideo", &AdsManager::rewardBasedVideo);
  r.value("rewardedVideoID", &AdsManager::rewardedVideoID);
  r.value("OnRewardedAdDidFinish", &hasRewardedCallback);
  r.value("interstitialsAsked", &AdsManager::interstitialsAsked);
  r.value("videosAsked", &AdsManager::videosAsked);
  r.op("initads", &on<&AdsManager::initads>);
  r.op("RequestStartInterstitial", &on<&AdsManager::RequestStartInterstitial>);
  r.op("requestInterstitial", &on<&AdsManager::requestInterstitial>);
  r.op("InitKorraadd", &on<&AdsManager::InitKorraadd>);
  r.op("ShowArdoIntersitial", &on<&AdsManager::ShowArdoIntersitial>);
  r.op("ShowKorraAd", &on<&AdsManager::ShowKorraAd>);
  r.op("Game_Reward_Int_Ads", &on<&AdsManager::Game_Reward_Int_Ads>);
  r.op("IsArdoInterstitialAvailable", &on<&AdsManager::IsArdoInterstitialAvailable>);
  r.op("IsKorraAdAvailable", &on<&AdsManager::IsKorraAdAvailable>);
  r.op("IsKorraRewardedAdAvailable", &on<&AdsManager::IsKorraRewardedAdAvailable>);
  r.op("showKorraAdArdo", &on<&AdsManager::showKorraAdArdo>);
  r.op("RequestBanner", &on<&AdsManager::RequestBanner>);
  r.op("ShowArdoBanner", &on<&AdsManager::ShowArdoBanner>);
  r.op("HideArdoBanner", &on<&AdsManager::HideArdoBanner>);
  r.op("ShowKorraRewardedAd", &showKorraRewardedAd);  // by name without a callback
  r.op("RequestRewardBasedVideo", &on<&AdsManager::RequestRewardBasedVideo, std::string>);
  r.op("ShowRewardBasedVideo", &on<&AdsManager::ShowRewardBasedVideo>);
  r.op("HandleOnStartAdloaded", &on<&AdsManager::HandleOnStartAdloaded>);
  r.op("HandleOnStartAdFailedToLoad", &on<&AdsManager::HandleOnStartAdFailedToLoad>);
  r.op("HandleOnStartAdClosed", &on<&AdsManager::HandleOnStartAdClosed>);
  r.op("OnKorraAdsReady", &korraEvent);
  r.op("OnKorraAdsDidError", &korraEvent);
  r.op("OnKorraAdsDidStart", &korraEvent);
  r.op("OnKorraAdsDidFinish", &onKorraAdsDidFinish);
  r.op("HandleRewardBasedVideoLoaded", &on<&AdsManager::HandleRewardBasedVideoLoaded>);
  r.op("HandleRewardBasedVideoFailedToLoad", &failedToLoad);
  r.op("HandleRewardBasedVideoOpened", &on<&AdsManager::HandleRewardBasedVideoOpened>);
  r.op("HandleRewardBasedVideoStarted", &on<&AdsManager::HandleRewardBasedVideoStarted>);
  r.op("HandleRewardBasedVideoRewarded", &rewarded);
  r.op("HandleRewardBasedVideoClosed", &on<&AdsManager::HandleRewardBasedVideoClosed>);
}

}  // namespace game
