#include "game/ads/ads_manager.h"

#include <spdlog/spdlog.h>

#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "game/menus/load_main_menu_script.h"
#include "game/scenes/scene_table.h"

namespace game {

AdsManager& AdsManager::instance() {
  static AdsManager manager;
  return manager;
}

void AdsManager::ShowArdoIntersitial() { ++interstitialsAsked; }
void AdsManager::ShowKorraAd() { ++videosAsked; }

void AdsManager::RequestStartInterstitial() {
  auto report = [](StartAdOutcome outcome) {
    if (outcome == StartAdOutcome::Closed) instance().HandleOnStartAdClosed();
    else instance().HandleOnStartAdFailedToLoad();
  };
  if (startInterstitialSource) startInterstitialSource(report);
  else if (!engine::Application::isEditor()) report(StartAdOutcome::FailedToLoad);  // editors serve none
}

void AdsManager::HandleOnStartAdClosed() { engine::Engine::current().scenes().loadScene(kMenuScene); }

void AdsManager::HandleOnStartAdFailedToLoad() {
  spdlog::info("the start interstitial did not show; the menu follows after the loader's count");
  loadMainMenuScript::startScene = true;
}

namespace {
void showArdoIntersitial() { AdsManager::instance().ShowArdoIntersitial(); }
void showKorraAd() { AdsManager::instance().ShowKorraAd(); }
void requestStartInterstitial() { AdsManager::instance().RequestStartInterstitial(); }
void handleOnStartAdClosed() { AdsManager::instance().HandleOnStartAdClosed(); }
void handleOnStartAdFailedToLoad() { AdsManager::instance().HandleOnStartAdFailedToLoad(); }
}  // namespace

VELKARO_REGISTER(AdsManager) {
  r.value("interstitialsAsked", &AdsManager::interstitialsAsked);
  r.value("videosAsked", &AdsManager::videosAsked);
  r.op("ShowArdoIntersitial", &showArdoIntersitial);
  r.op("ShowKorraAd", &showKorraAd);
  r.op("RequestStartInterstitial", &requestStartInterstitial);
  r.op("HandleOnStartAdClosed", &handleOnStartAdClosed);
  r.op("HandleOnStartAdFailedToLoad", &handleOnStartAdFailedToLoad);
}

}  // namespace game
