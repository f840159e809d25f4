/*
 * Declares the configuration keys of the simulated services and turns loaded settings into a
 * ServicesSettings value. declareServicesSettings() registers keys by section and name;
 * servicesSettingsFrom() reads the same keys back as "section.name". The two lists have to stay in
 * step, so a new setting needs an entry in both as well as a field in the struct. The fill keys of
 * both networks go through one pair of helpers, told apart by prefix.
 */
#include "engine/services/services_settings.h"

#include <sstream>

#include "engine/platform/settings.h"

namespace engine {

namespace {

// Splits at commas, trims spaces and drops blank pieces, so "video, ,rewardedVideo" gives two
// names and an empty text none. Order is kept, because the first placement serves as the default.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> names;
  std::stringstream in(text);
  for (std::string name; std::getline(in, name, ',');) {
    const auto first = name.find_first_not_of(' ');
    const auto last = name.find_last_not_of(' ');
    if (first != std::string::npos) names.push_back(name.substr(first, last - first + 1));
  }
  return names;
}

// The prefix makes the key names: "video" gives video_fill_rate, video_always_fill and
// video_always_fail. They go under [services] for "ads" too, although [ads] is a section of its
// own.
void declareFill(SettingsSchema& schema, const std::string& prefix, const char* network) {
  schema.declareFloat("services", prefix + "_fill_rate", 1.0, 0, 1, std::string("chance a load of the ") + network + " fills");
  schema.declare("services", prefix + "_always_fill", false);
  schema.declare("services", prefix + "_always_fail", false);
}

AdFill fillFrom(const Settings& settings, const std::string& prefix) {
  // The values fill AdFill by position, so their order has to match its fields.
  return {float(settings.getFloat("services." + prefix + "_fill_rate")),
          settings.getBool("services." + prefix + "_always_fill"),
          settings.getBool("services." + prefix + "_always_fail")};
}

}  // namespace

void declareServicesSettings(SettingsSchema& schema) {
  // A default-built struct supplies the defaults passed as d, so changing one in the header
  // changes it here too.
  const ServicesSettings d;
  schema.declare("ads", "enabled", d.adsEnabled, "false: no advert loads, every ad point goes on without one");
  schema.declare("ads", "test_mode", d.adsTestMode, "ask the first ad network for its test adverts");
  declareFill(schema, "ads", "first ad network");
  declareFill(schema, "video", "second ad network");
  schema.declareFloat("services", "load_delay", d.loadDelaySeconds, 0, 60, "seconds from a load to its outcome");
  schema.declareFloat("services", "video_seconds", d.videoSeconds, 0, 600, "a video's length in seconds");
  schema.declare("services", "ads_app_id", d.adsAppId);
  schema.declare("services", "interstitial_id", d.interstitialId);
  schema.declare("services", "start_interstitial_id", d.startInterstitialId);
  schema.declare("services", "banner_id", d.bannerId);
  schema.declare("services", "rewarded_video_id", d.rewardedVideoId);
  schema.declare("services", "video_game_id", d.videoGameId);
  // The struct holds this default as a list, so it is spelled out here as text and has to be
  // changed together with the header's.
  schema.declare("services", "video_placements", std::string("video,rewardedVideo"), "default first");
  schema.declare("services", "leaderboard_id", d.leaderboardId);
  schema.declare("services", "sign_in", d.signIn, "the social sign-in at launch succeeds");
  schema.declareFloat("services", "sign_in_delay", d.signInDelaySeconds, 0, 60, "seconds from launch to the sign-in's outcome");
}

ServicesSettings servicesSettingsFrom(const Settings& settings) {
  ServicesSettings s;
  s.adsEnabled = settings.getBool("ads.enabled");
  s.adsTestMode = settings.getBool("ads.test_mode");
  s.ads = fillFrom(settings, "ads");
  s.videos = fillFrom(settings, "video");
  s.loadDelaySeconds = float(settings.getFloat("services.load_delay"));
  s.videoSeconds = float(settings.getFloat("services.video_seconds"));
  s.adsAppId = settings.getString("services.ads_app_id");
  s.interstitialId = settings.getString("services.interstitial_id");
  s.startInterstitialId = settings.getString("services.start_interstitial_id");
  s.bannerId = settings.getString("services.banner_id");
  s.rewardedVideoId = settings.getString("services.rewarded_video_id");
  s.videoGameId = settings.getString("services.video_game_id");
  s.videoPlacements = splitList(settings.getString("services.video_placements"));
  s.leaderboardId = settings.getString("services.leaderboard_id");
  s.signIn = settings.getBool("services.sign_in");
  s.signInDelaySeconds = float(settings.getFloat("services.sign_in_delay"));
  return s;
}

}  // namespace engine
