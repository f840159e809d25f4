// The two ad networks as the game's ad manager meets them: loads that fill or fail, events in
// order and never inside the call, rewarded videos that pay only when watched to the end, and
// the second network's placements with their results.
#include <optional>

#include "engine/core/registry.h"
#include "engine/platform/settings.h"
#include "tests/engine/services/services_world.h"

namespace engine::testing {
namespace {

// Drives both advert networks through a headless ServicesWorld, one frame at a time, and compares
// what the game's listeners heard with the expected event list. A test initialises a network,
// starts a load, steps frames until the outcome arrives, shows the advert, then acts on the shared
// overlay that stands for it. Every interstitial and rewarded video needs those steps in that
// order, because a call only queues its events and a later frame delivers them. Load outcomes come
// either from the fill settings or from a scripted queue.
InterstitialListener recording(ServicesWorld& w) {
  return {w.log("loaded"), w.log("failed"), w.log("opened"), w.log("closed")};
}

TEST(ServicesSettings, TheSectionReadsBackIntoTheServicesSettings) {
  SettingsSchema schema;
  declareServicesSettings(schema);
  Settings settings = Settings::fromDefaults(schema);
  const ServicesSettings defaults = servicesSettingsFrom(settings);
  EXPECT_EQ(defaults.videoPlacements, (std::vector<std::string>{"video", "rewardedVideo"}));
  // Compares against a default-constructed struct, so the defaults declared in the schema and
  // those written in the struct cannot drift apart.
  EXPECT_EQ(defaults.interstitialId, ServicesSettings{}.interstitialId);

  // The list is split at commas, each name is trimmed and empty entries are dropped, so " bonus ,
  // video," gives "bonus" and "video" with nothing for the trailing comma. A set that succeeds
  // returns a value that tests false.
  ASSERT_FALSE(settings.set("services.video_placements", std::string(" bonus , video,")));
  ASSERT_FALSE(settings.set("services.ads_always_fail", true));
  ASSERT_FALSE(settings.set("services.video_fill_rate", 0.25));
  const ServicesSettings read = servicesSettingsFrom(settings);
  EXPECT_EQ(read.videoPlacements, (std::vector<std::string>{"bonus", "video"}));
  // The two networks keep separate fill settings: failing the first must leave the second alone.
  EXPECT_TRUE(read.ads.alwaysFail);
  EXPECT_FALSE(read.videos.alwaysFail);
  EXPECT_FLOAT_EQ(read.videos.fillRate, 0.25f);
}

TEST(AdNetwork, LoadShowCloseRaisesEachEventInALaterFrameThanItsCall) {
  ServicesWorld w;
  AdNetwork& ads = w.services.ads();
  ads.initialize("app");
  const AdHandle ad = ads.createInterstitial("unit", recording(w));
  ads.scriptLoad(true);

  const int loadFrame = Time::frameCount();
  ads.load(ad);
  // The load delay is zero here, yet the outcome still has to wait for a frame. Game code can
  // therefore store the handle before any listener runs.
  EXPECT_TRUE(w.arrivals.empty());
  EXPECT_FALSE(ads.isLoaded(ad));
  w.frames(2);
  ASSERT_EQ(w.events(), (std::vector<std::string>{"loaded"}));
  EXPECT_GT(w.arrivals[0].frame, loadFrame);

  const int showFrame = Time::frameCount();
  ASSERT_TRUE(ads.show(ad));
  ASSERT_NE(w.services.overlay(), nullptr) << "the advert is up at once";
  EXPECT_EQ(w.arrivals.size(), 1u) << "opened waits for the next frame";
  EXPECT_FALSE(ads.show(ad)) << "an ad shows once";
  w.frames(3);
  ASSERT_EQ(w.events(), (std::vector<std::string>{"loaded", "opened"}));
  EXPECT_GT(w.arrivals[1].frame, showFrame);

  const int closeFrame = Time::frameCount();
  // An interstitial has no countdown, so close works at once. The closed event is still queued,
  // which is why the count stays at two until frames run.
  w.services.overlay()->close();
  EXPECT_EQ(w.arrivals.size(), 2u);
  w.frames(2);
  EXPECT_EQ(w.events(), (std::vector<std::string>{"loaded", "opened", "closed"}));
  EXPECT_GT(w.arrivals[2].frame, closeFrame);
  EXPECT_EQ(w.services.overlay(), nullptr);
}

TEST(AdNetwork, FillSettingsDecideTheLoadAndAFailedOneNeverShows) {
  struct Case {
    const char* what;
    AdFill fill;
    bool fills;
  };
  // Each fill is written as fill rate, always fill, always fail. The rates in the first three rows
  // contradict the expected result on purpose: a rate of 0 still fills under always fill, and a
  // rate of 1 still fails under always fail.
  const Case cases[] = {
      {"always fill", {0.0f, true, false}, true},
      {"always fail", {1.0f, false, true}, false},
      {"always fail wins over always fill", {1.0f, true, true}, false},
      {"fill rate 0", {0.0f, false, false}, false},
      {"fill rate 1", {1.0f, false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServicesSettings settings = quickSettings();
    settings.ads = c.fill;
    ServicesWorld w(settings);
    AdNetwork& ads = w.services.ads();
    ads.initialize("app");
    const AdHandle ad = ads.createInterstitial("unit", recording(w));
    ads.load(ad);
    w.frames(3);
    EXPECT_EQ(w.events(), (std::vector<std::string>{c.fills ? "loaded" : "failed"}));
    EXPECT_EQ(ads.show(ad), c.fills);
    EXPECT_EQ(w.services.overlay() != nullptr, c.fills);
    w.frames(2);
    // A filled ad has raised loaded and opened by now, and no closed because nobody closes the
    // overlay. A failed one has raised just its failure.
    EXPECT_EQ(w.arrivals.size(), c.fills ? 2u : 1u) << "no opened after a failed load";
  }
}

TEST(AdNetwork, LoadsTakeTheLoadDelayInRealTimeEvenWhenTheGameIsFrozen) {
  ServicesSettings settings = quickSettings();
  settings.loadDelaySeconds = 1.0f;
  ServicesWorld w(settings);
  // With the scale at zero, game time stands still, so a delay measured in scaled time would never
  // end.
  Time::setTimeScale(0);
  AdNetwork& ads = w.services.ads();
  ads.initialize("app");
  const AdHandle ad = ads.createInterstitial("unit", recording(w));
  ads.load(ad);
  // A delay of one second is 60 frames at 1/60 s. After 55 frames the load is still pending, and
  // after 65 it is done; the margins keep rounding from deciding the result.
  w.frames(55);
  EXPECT_FALSE(ads.isLoaded(ad));
  w.frames(10);
  EXPECT_TRUE(ads.isLoaded(ad));
}

TEST(AdNetwork, ScriptedOutcomesGoToLoadsInOrderAndALoadWithoutOneWaits) {
  ServicesWorld w;
  AdNetwork& ads = w.services.ads();
  ads.initialize("app");
  const AdHandle first = ads.createInterstitial("a", {w.log("a loaded"), w.log("a failed"), {}, {}});
  const AdHandle second = ads.createInterstitial("b", {w.log("b loaded"), w.log("b failed"), {}, {}});
  // One outcome is queued for two loads. The first load takes it, and the second stays pending
  // instead of falling back on the fill settings, until another outcome is scripted.
  ads.scriptLoad(false);
  ads.load(first);
  ads.load(second);
  w.frames(5);
  EXPECT_EQ(w.events(), (std::vector<std::string>{"a failed"})) << "b waits for its outcome";
  ads.scriptLoad(true);
  w.frames(2);
  EXPECT_EQ(w.events(), (std::vector<std::string>{"a failed", "b loaded"}));
}

TEST(AdNetwork, LoadBeforeInitialiseFailsAndADestroyedAdHearsNothing) {
  ServicesWorld w;
  AdNetwork& ads = w.services.ads();
  std::string message;
  // This listener writes to a local string and not to the world's log, so the check further down
  // that nothing arrived concerns the destroyed ad alone.
  const AdHandle early = ads.createInterstitial("unit", {{}, [&](const std::string& m) { message = m; }, {}, {}});
  ads.load(early);
  w.frames(2);
  EXPECT_EQ(message, "not initialised");

  ads.initialize("app");
  ads.initialize("other");
  EXPECT_EQ(ads.appId(), "app") << "initialised once";
  const AdHandle dropped = ads.createInterstitial("unit", recording(w));
  ads.load(dropped);
  ads.destroy(dropped);  // the game replaced it before it loaded
  w.frames(3);
  EXPECT_TRUE(w.arrivals.empty());
  EXPECT_FALSE(ads.isLoaded(dropped));
}

TEST(AdNetwork, OneAdvertAtATime) {
  ServicesWorld w;
  AdNetwork& ads = w.services.ads();
  ads.initialize("app");
  const AdHandle a = ads.createInterstitial("a");
  const AdHandle b = ads.createInterstitial("b");
  ads.load(a);
  ads.load(b);
  w.frames(2);
  ASSERT_TRUE(ads.show(a));
  // A refused show must not use up the ad: b stays loaded and can be shown once the overlay of a
  // has gone, one frame after its close.
  EXPECT_FALSE(ads.show(b));
  EXPECT_TRUE(ads.isLoaded(b)) << "still there for later";
  w.services.overlay()->close();
  w.frame();
  EXPECT_TRUE(ads.show(b));
}

// How the player leaves a rewarded video, and what it pays.
TEST(AdNetwork, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  // Each way of leaving runs in a fresh world, after the video has opened, and is judged by the
  // whole event list, so a missing, extra or misplaced event fails the case.
  struct Case {
    const char* what;
    std::function<void(ServicesWorld&)> leave;
    std::vector<std::string> events;
  };
  const std::vector<std::string> paid{"loaded", "opened", "started", "rewarded 10 coins", "closed"};
  const std::vector<std::string> unpaid{"loaded", "opened", "started", "closed"};
  const Case cases[] = {
      {"waits out the countdown, then closes", [](ServicesWorld& w) {
         // This waits 302 frames, just over five seconds, so the countdown has ended by the time
         // close is called. A close during the countdown would be ignored and the video would stay
         // up.
         w.frames(5 * 60 + 2);
         w.services.overlay()->close();
       }, paid},
      {"watches it to the end by name", [](ServicesWorld& w) { callOperation("AdOverlay.Finish", w.services.overlay(), {}); }, paid},
      {"skips it early", [](ServicesWorld& w) {
         // One second in, the countdown is still running, so leaving now must close the video
         // without the reward.
         w.frames(60);
         callOperation("AdOverlay.Skip", w.services.overlay(), {});
       }, unpaid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServicesWorld w;
    AdNetwork& ads = w.services.ads();
    ads.initialize("app");
    ads.setRewardedVideoListener({w.log("loaded"), w.log("failed"), w.log("opened"), w.log("started"),
                                  [&](const AdReward& r) {
                                    // Written by hand because the plain recorder drops its
                                    // arguments, and here the amount and type matter. The frame is
                                    // left at 0 since this test compares event names only.
                                    w.arrivals.push_back({"rewarded " + std::to_string(r.amount) + " " + r.type, 0});
                                  },
                                  w.log("closed")});
    ads.loadRewardedVideo("rewarded");
    w.frames(2);
    ASSERT_TRUE(ads.showRewardedVideo());
    w.frame();
    c.leave(w);
    w.frames(2);
    EXPECT_EQ(w.events(), c.events);
    EXPECT_EQ(w.services.overlay(), nullptr);
    // Unlike a placement of the second network, a rewarded video is not loaded again by itself;
    // the game has to ask for the next one.
    EXPECT_FALSE(ads.isRewardedVideoLoaded()) << "a shown video is used up";
  }
}

TEST(AdNetwork, BannerShowsWhenLoadedAndHides) {
  ServicesWorld w;
  AdNetwork& ads = w.services.ads();
  ads.initialize("app");
  // Creating a banner also starts its load, and it appears once loaded without a show call. Hiding
  // keeps it loaded, so showing it again takes effect at once.
  const AdHandle banner = ads.createBanner("banner", BannerSize::Banner, BannerPosition::Bottom);
  EXPECT_FALSE(ads.bannerVisible(banner));
  w.frames(2);
  EXPECT_TRUE(ads.bannerVisible(banner));
  ads.hideBanner(banner);
  EXPECT_FALSE(ads.bannerVisible(banner));
  ads.showBanner(banner);
  EXPECT_TRUE(ads.bannerVisible(banner));
}

// The second network: what the player does with a placement, and what the game hears.
TEST(VideoAdNetwork, PlacementsReportFinishedSkippedOrFailed) {
  struct Case {
    const char* what;
    std::optional<bool> scriptedFill;  // none: the settings decide (always fill)
    const char* placement;
    // Null also sets the expectations below: the placement must not become ready and no overlay
    // may open.
    const char* playerOperation;  // null: nothing to do, it never opens
    ShowResult result;
  };
  const Case cases[] = {
      {"watched to the end", true, "rewardedVideo", "AdOverlay.Finish", ShowResult::Finished},
      {"left early", true, "rewardedVideo", "AdOverlay.Skip", ShowResult::Skipped},
      {"the default placement, left early", true, "video", "AdOverlay.Skip", ShowResult::Skipped},
      {"a placement that did not fill", false, "video", nullptr, ShowResult::Failed},
      {"an unknown placement", std::nullopt, "bonus", nullptr, ShowResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServicesWorld w;
    VideoAdNetwork& videos = w.services.videoAds();
    if (c.scriptedFill) {
      // Initialising loads both default placements, so two outcomes have to be queued beforehand.
      // Both are the same, so a case does not depend on which placement takes which.
      videos.scriptLoad(*c.scriptedFill);  // "video", then "rewardedVideo"
      videos.scriptLoad(*c.scriptedFill);
    }
    EXPECT_FALSE(videos.isReady(c.placement)) << "nothing is ready before initialise";
    videos.initialize("game");
    w.frames(2);
    EXPECT_EQ(videos.isReady(c.placement), c.playerOperation != nullptr);

    std::vector<ShowResult> results;
    videos.show(c.placement, [&](ShowResult r) { results.push_back(r); });
    EXPECT_EQ(w.services.overlay() != nullptr, c.playerOperation != nullptr);
    if (c.playerOperation) {
      EXPECT_FALSE(videos.isReady(c.placement)) << "used up while it shows";
      w.frame();
      ASSERT_TRUE(callOperation(c.playerOperation, w.services.overlay(), {}).ok);
    }
    // Holds for failures too: showing a placement that is not ready must not call back from inside
    // show.
    EXPECT_TRUE(results.empty()) << "the result comes in a later frame";
    w.frames(2);
    // Comparing the whole vector also proves that the callback ran exactly once.
    EXPECT_EQ(results, std::vector<ShowResult>{c.result}) << showResultName(c.result);
  }
}

TEST(VideoAdNetwork, AShownPlacementLoadsAgain) {
  ServicesWorld w;
  VideoAdNetwork& videos = w.services.videoAds();
  videos.initialize("game");
  w.frames(2);
  ASSERT_TRUE(videos.isReady());
  // Without a name, isReady and show use the default placement. No load is requested after the
  // skip, so its being ready again shows that the network reloads it by itself.
  videos.show();
  w.frame();
  w.services.overlay()->skip();
  w.frames(3);
  EXPECT_TRUE(videos.isReady());
}

}  // namespace
}  // namespace engine::testing
