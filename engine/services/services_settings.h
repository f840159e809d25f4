// Settings of the outside services' stand-ins: the [ads] and [services] sections of
// config/velkaro.toml.
//
//   [ads]
//   enabled = true              false: every load of both ad networks fails and the game goes on
//   test_mode = false           the game asks the first network for its published test ads
//   [services]
//   ads_fill_rate = 1.0, ads_always_fill = false, ads_always_fail = false      first ad network
//   video_fill_rate = 1.0, video_always_fill = false, video_always_fail = false  second network
//   load_delay = 1.0            seconds of real time from a load to its outcome (0..60)
//   video_seconds = 5.0         a video's length: its close button counts down this long (0..600)
//   ads_app_id, interstitial_id, start_interstitial_id, banner_id, rewarded_video_id,
//   video_game_id = "velkaro-…"  ids the game passes to the networks (placeholders, no real ids)
//   video_placements = "video,rewardedVideo"   the second network's placements, default first
//   leaderboard_id = "velkaro-coins"
//   sign_in = true, sign_in_delay = 1.0 (0..60)  the social service signs the player in at launch
//
// always_fail wins over always_fill, which wins over the fill rate (the chance a load fills, 0..1).
#pragma once

#include <string>
#include <vector>

namespace engine {

class Settings;
class SettingsSchema;

struct AdFill {
  float fillRate = 1.0f;
  bool alwaysFill = false;
  bool alwaysFail = false;
};

struct ServicesSettings {
  bool adsEnabled = true;
  bool adsTestMode = false;
  AdFill ads;
  AdFill videos;
  float loadDelaySeconds = 1.0f;
  float videoSeconds = 5.0f;
  std::string adsAppId = "velkaro-ads-app";
  std::string interstitialId = "velkaro-interstitial";
  std::string startInterstitialId = "velkaro-start-interstitial";
  std::string bannerId = "velkaro-banner";
  std::string rewardedVideoId = "velkaro-rewarded-video";
  std::string videoGameId = "velkaro-video-game";
  std::vector<std::string> videoPlacements{"video", "rewardedVideo"};
  std::string leaderboardId = "velkaro-coins";
  bool signIn = true;
  float signInDelaySeconds = 1.0f;
};

void declareServicesSettings(SettingsSchema& schema);
ServicesSettings servicesSettingsFrom(const Settings& settings);

}  // namespace engine
