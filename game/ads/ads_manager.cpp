#include "game/ads/ads_manager.h"

#include "engine/core/registry.h"

namespace game {

AdsManager& AdsManager::instance() {
  static AdsManager manager;
  return manager;
}

void AdsManager::ShowArdoIntersitial() { ++interstitialsAsked; }
void AdsManager::ShowKorraAd() { ++videosAsked; }

namespace {
void showArdoIntersitial() { AdsManager::instance().ShowArdoIntersitial(); }
void showKorraAd() { AdsManager::instance().ShowKorraAd(); }
}  // namespace

VELKARO_REGISTER(AdsManager) {
  r.value("interstitialsAsked", &AdsManager::interstitialsAsked);
  r.value("videosAsked", &AdsManager::videosAsked);
  r.op("ShowArdoIntersitial", &showArdoIntersitial);
  r.op("ShowKorraAd", &showKorraAd);
}

}  // namespace game
