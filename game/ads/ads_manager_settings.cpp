/*
 * Holds the advert settings as process-wide copies that are made on first use. AdsManagerSettings
 * takes its values once from the current engine's services settings, so later changes there are
 * not seen until forget() or a process reset drops the copy. The placement settings live in a
 * second holder of their own, and both are registered so that their values can be reached by name.
 */
#include "game/ads/ads_manager_settings.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/services/services.h"
#include "game/state/process_values.h"

namespace engine {
// Lists the members by which an AdPlacement is read and written by name. It must stand before the
// registration of adPlacements, which needs the conversion.
template <> struct ValueTraits<game::AdPlacement> : RecordTraits<game::AdPlacement> {
  static constexpr auto members = std::tuple{
      recordMember("name", &game::AdPlacement::name), recordMember("placementType", &game::AdPlacement::placementType),
      recordMember("adTypes", &game::AdPlacement::adTypes), recordMember("adShowType", &game::AdPlacement::adShowType)};
};
}  // namespace engine

namespace game {

namespace {
std::unique_ptr<AdsManagerSettings>& loaded() {
  static std::unique_ptr<AdsManagerSettings> settings;
  return settings;
}
std::unique_ptr<AdsPlacementSettings>& loadedPlacements() {
  static std::unique_ptr<AdsPlacementSettings> settings;
  return settings;
}
// A new process reads the settings afresh.
[[maybe_unused]] const bool forgottenAtReset = detail::enrolProcessReset([] {
  // Both holders are emptied, so a later game in the process keeps neither the ids nor the
  // placements of an earlier one.
  AdsManagerSettings::forget();
  loadedPlacements().reset();
});
}  // namespace

AdsManagerSettings::AdsManagerSettings() {
  engine::Engine* e = engine::Engine::currentOrNull();
  const engine::ServicesSystem* services = e ? e->service<engine::ServicesSystem>() : nullptr;
  // Without an engine or its services the defaults of ServicesSettings apply, so an instance can
  // be made in either case.
  const engine::ServicesSettings s = services ? services->settings() : engine::ServicesSettings{};
  IsTestModeEnabled = s.adsTestMode;
  // One switch in the services settings governs both networks, and one app id serves both
  // platforms.
  IsKorraAdsEnabled = IsArdoEnabled = s.adsEnabled;
  KorraAdsId = s.videoGameId;
  androidAppId_ = iosAppId_ = s.adsAppId;
  loadingInterstitialId_ = s.startInterstitialId;
  interstitialId_ = s.interstitialId;
  bannerId_ = s.bannerId;
}

AdsManagerSettings& AdsManagerSettings::instance() {
  auto& settings = loaded();
  if (!settings) settings.reset(new AdsManagerSettings());
  return *settings;
}

// References from an earlier instance() call are dead after this; ask instance() again instead of
// keeping one.
void AdsManagerSettings::forget() { loaded().reset(); }

AdsPlacementSettings& AdsPlacementSettings::instance() {
  auto& settings = loadedPlacements();
  if (!settings) settings = std::make_unique<AdsPlacementSettings>();
  return *settings;
}

namespace {
// Looks the instance up on every access, so the functions below also work after forget().
AdsManagerSettings& s() { return AdsManagerSettings::instance(); }
std::string androidAppId() { return s().ArdoAndroidAppId(); }
std::string iosAppId() { return s().ArdoIOSAppId(); }
std::string loadingInterstitialId() { return s().LoadingInterstitalId(); }
std::string interstitialId() { return s().InterstitalId(); }
std::string bannerId() { return s().BannerId(); }
void setAndroidAppId(std::string id) { s().setArdoAndroidAppId(std::move(id)); }
void setIosAppId(std::string id) { s().setArdoIOSAppId(std::move(id)); }
// An id set here counts for adverts created afterwards, because AdsManager reads it at each
// creation.
void setLoadingInterstitialId(std::string id) { s().setLoadingInterstitalId(std::move(id)); }
void setInterstitialId(std::string id) { s().setInterstitalId(std::move(id)); }
void setBannerId(std::string id) { s().setBannerId(std::move(id)); }
}  // namespace

VELKARO_REGISTER(AdsManagerSettings) {
  r.value("IsTestModeEnabled", &AdsManagerSettings::IsTestModeEnabled);
  r.value("IsKorraAdsEnabled", &AdsManagerSettings::IsKorraAdsEnabled);
  r.value("KorraAdsId", &AdsManagerSettings::KorraAdsId);
  r.value("IsArdoEnabled", &AdsManagerSettings::IsArdoEnabled);
  r.value("ArdoAndroidAppId", &androidAppId, &setAndroidAppId);
  r.value("ArdoIOSAppId", &iosAppId, &setIosAppId);
  r.value("IsLoadingInterstitialEnabled", &AdsManagerSettings::IsLoadingInterstitialEnabled);
  r.value("LoadingInterstitalId", &loadingInterstitialId, &setLoadingInterstitialId);
  r.value("InterstitalId", &interstitialId, &setInterstitialId);
  r.value("IsBannerEnabled", &AdsManagerSettings::IsBannerEnabled);
  r.value("BannerId", &bannerId, &setBannerId);
  r.value("BannerPosition", &AdsManagerSettings::bannerPosition);
  r.value("BannerSize", &AdsManagerSettings::bannerSize);
  r.value("DelayAppMeasurementInit", &AdsManagerSettings::DelayAppMeasurementInit);
}

VELKARO_REGISTER(AdsPlacementSettings) { r.value("adPlacements", &AdsPlacementSettings::adPlacements); }

}  // namespace game
