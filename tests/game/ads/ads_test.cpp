// The ad manager's cycle and start-up, the start interstitial's outcomes, and the two reward paths
// of the reward button, on the services' stand-ins.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/services/ad_overlay.h"
#include "engine/ui/selectable.h"
#include "game/ads/ad_initialize.h"
#include "game/ads/ads_manager.h"
#include "game/ads/ads_manager_settings.h"
#include "game/ads/rewarded_ads_button.h"
#include "game/menus/load_main_menu_script.h"
#include "game/state/saved_state.h"
#include "tests/game/ads/outside_fixture.h"

namespace game::testing {
namespace {

engine::AdNetwork& ardo() { return engine::Services::ads(); }

TEST(AdsManager, TheInterstitialIsRequestedAgainAfterEveryShowShownOrNot) {
  Outside w;
  AdsManager& ads = AdsManager::instance();
  ads.initads();
  ads.requestInterstitial();
  // The handle is kept because a new request hands out a different one; comparing handles is how
  // the test sees that a fresh interstitial was asked for even when nothing showed.
  const engine::AdHandle first = ads.interstitial;

  ads.ShowArdoIntersitial();  // before it loaded: nothing shows, a new one is asked for
  EXPECT_EQ(w.services->overlay(), nullptr);
  EXPECT_NE(ads.interstitial, first);
  w.frames(2);
  ASSERT_TRUE(ads.IsArdoInterstitialAvailable());

  ads.ShowArdoIntersitial();
  ads.ShowArdoIntersitial();  // on the fresh one, still loading
  w.frames(1);
  ASSERT_NE(w.services->overlay(), nullptr) << "the loaded one shows";
  w.services->overlay()->close();
  w.frames(2);
  EXPECT_EQ(ads.interstitialsAsked, 3);

  // Without focus a loaded interstitial is dropped for a new one.
  ASSERT_TRUE(ads.IsArdoInterstitialAvailable());
  const engine::AdHandle loaded = ads.interstitial;
  w.engine.applicationFocus(false);
  ads.ShowArdoIntersitial();
  w.frames(1);
  EXPECT_EQ(w.services->overlay(), nullptr);
  EXPECT_NE(ads.interstitial, loaded);
}

TEST(AdsManager, StartUpRunsOncePerProcessAndALaterCreationOnlySetsTheTimeScale) {
  Outside w;
  engine::GameObject::create("ads")->addComponent<adInitialize>();
  AdsManager& ads = AdsManager::instance();
  EXPECT_FALSE(adInitialize::initializeOnce);
  EXPECT_TRUE(ardo().initialized());
  EXPECT_TRUE(engine::Services::videoAds().isInitialized());
  EXPECT_EQ(engine::Screen::sleepTimeout(), -1);
  // Both handles are kept so that the second creation below can be checked against them: start-up
  // running again would replace them with new ones.
  const engine::AdHandle start = ads.startInterstitial, normal = ads.interstitial;
  EXPECT_NE(start, 0u);
  EXPECT_NE(normal, 0u);

  // The scale is set to 0 first, so the 1 read after the second creation can only come from that
  // creation.
  engine::Time::setTimeScale(0);
  engine::GameObject::create("ads again")->addComponent<adInitialize>();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(ads.startInterstitial, start);
  EXPECT_EQ(ads.interstitial, normal);
  ads.InitKorraadd();  // initialised already: nothing
  EXPECT_TRUE(engine::Services::videoAds().isInitialized());
}

TEST(AdsManager, TheStartInterstitialsThreeOutcomes) {
  struct Case {
    const char* name;
    bool fills;
    bool focused;
    bool shows;
  };
  // Only the first entry spells out Case: the list's element type is deduced from it and the bare
  // braces are then converted to it. The cases separate a failed load from a load that arrives
  // without focus.
  for (const Case c : {Case{"loaded with focus", true, true, true}, {"failed", false, true, false},
                       {"loaded without focus", true, false, false}}) {
    SCOPED_TRACE(c.name);
    Outside w;
    ardo().scriptLoad(c.fills);  // the start interstitial loads first
    w.engine.applicationFocus(c.focused);
    engine::GameObject::create("ads")->addComponent<adInitialize>();
    w.frames(2);
    engine::AdOverlay* overlay = w.services->overlay();
    EXPECT_EQ(overlay != nullptr, c.shows);
    EXPECT_EQ(loadMainMenuScript::startScene, !c.shows) << "the loader counts down by itself";
    if (!overlay) {
      // Two frames are too few for the loader's own countdown to finish, so the start-up scene is
      // still the active one.
      EXPECT_EQ(w.scene(), 0);
      continue;
    }
    overlay->close();
    w.frames(2);
    EXPECT_EQ(w.scene(), 1) << "closing it loads the menu";
  }
}

TEST(AdsManager, SwitchedOffEveryAdPointGoesOnWithoutAnAdvert) {
  OutsideOptions options;
  options.services.adsEnabled = false;
  Outside w(options);
  // With adverts off no closing event can ever lead on to the menu, so the loader has to be
  // started without one; otherwise the game would stay in the start-up scene.
  engine::GameObject::create("ads")->addComponent<adInitialize>();
  w.frames(3);
  EXPECT_TRUE(loadMainMenuScript::startScene);
  AdsManager& ads = AdsManager::instance();
  ads.ShowArdoIntersitial();
  ads.ShowKorraAd();
  w.frames(2);
  EXPECT_EQ(w.services->overlay(), nullptr);
  EXPECT_FALSE(ads.IsKorraAdAvailable());
}

TEST(AdsManagerSettings, TestModeAnswersWithTheTestIdsAndIgnoresWrites) {
  OutsideOptions options;
  options.services.adsTestMode = true;
  Outside w(options);
  AdsManagerSettings& s = AdsManagerSettings::instance();
  s.setInterstitalId("mine");
  EXPECT_EQ(s.InterstitalId(), engine::AdNetwork::testInterstitialId);
  EXPECT_EQ(s.LoadingInterstitalId(), engine::AdNetwork::testInterstitialId);
  EXPECT_EQ(s.BannerId(), engine::AdNetwork::testBannerId);
  EXPECT_EQ(s.ArdoAndroidAppId(), engine::AdNetwork::testAppId);
  // Leaving test mode uncovers the stored id. Reading it here tells a write that was ignored from
  // one that was stored and merely hidden behind the test id.
  s.IsTestModeEnabled = false;
  EXPECT_EQ(s.InterstitalId(), "velkaro-interstitial") << "the write was ignored";
  s.setInterstitalId("mine");
  EXPECT_EQ(s.InterstitalId(), "mine");
}

TEST(RewardRule, TwoHundredBeforeFiveHundredElseNothing) {
  // The rule searches inside the text and tries 200 first: "500 and 200" pays 200 although 500
  // stands earlier, and "2005" pays 200 because it contains it. "50" contains neither number and
  // pays 0.
  for (auto [item, reward] : {std::pair{"coins200", 200}, {"coins500", 500}, {"500 and 200", 200}, {"2005", 200},
                              {"50", 0}, {"", 0}, {"gems", 0}})
    EXPECT_EQ(videoReward(item), reward) << item;
}

// The manager's own handler of the second network's rewarded placement: only "rewardedVideo" is
// heard, only Finished pays, and a result the network does not know reads as Unknown.
TEST(AdsManager, TheRewardedPlacementsHandlerMapsTheResultAndPaysOnlyFinished) {
  Outside w;
  saved::currentlyPurchasedItem().set("coins500");
  AdsManager& ads = AdsManager::instance();
  std::vector<RewardedAdResult> heard;
  ads.OnRewardedAdDidFinish = [&](RewardedAdResult r, const std::string& message) {
    EXPECT_EQ(message, "");
    heard.push_back(r);
  };
  // The result is Finished, so only the placement's name can be what keeps the callback and the
  // coins from moving.
  ads.OnKorraAdsDidFinish("video", int(engine::ShowResult::Finished));
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(saved::coins().get(0), 0);
  // 7 stands for a result outside the known ones. Of these four calls only the last pays, which is
  // why the coins end at 500 and not at a multiple of it.
  for (int result : {int(engine::ShowResult::Skipped), int(engine::ShowResult::Failed), 7,
                     int(engine::ShowResult::Finished)})
    ads.OnKorraAdsDidFinish("rewardedVideo", result);
  EXPECT_EQ(heard, (std::vector<RewardedAdResult>{RewardedAdResult::Skipped, RewardedAdResult::Failed,
                                                  RewardedAdResult::Unknown, RewardedAdResult::Finished}));
  EXPECT_EQ(saved::coins().get(0), 500);
  ads.HandleRewardBasedVideoRewarded({"coins", 10});  // the rule pays, not the network's amount
  EXPECT_EQ(saved::coins().get(0), 1000);
}

class RewardButtons : public ::testing::Test {
protected:
  // The member w is built before this body runs, so the store and the services are already there
  // for the coins and the request. The two frames let the interstitial load before a test presses
  // anything.
  RewardButtons() {
    saved::coins().set(250);
    AdsManager::instance().initads();
    AdsManager::instance().requestInterstitial();
    w.frames(2);
  }
  RewardedAdsButton* makeButton(const char* name) {
    engine::GameObject* go = engine::GameObject::create(name);
    auto* button = go->addComponent<RewardedAdsButton>();
    // The two widgets are attached after addComponent returns, so code that runs while the
    // component is being added does not find them yet.
    button->f = engine::GameObject::create("f")->addComponent<engine::Button>();
    button->s = engine::GameObject::create("s")->addComponent<engine::Button>();
    return button;
  }
  // True only when all three are off together. A half-released button therefore also reads as not
  // locked, so a test that needs a full release checks a widget as well.
  bool locked(RewardedAdsButton* b) { return !b->interbool && !b->f->interactable && !b->s->interactable; }
  bool dirty() { return w.prefs->store().dirty(); }

  Outside w;
};

TEST_F(RewardButtons, TheInterstitialRewardPays200AtOnceAndLocksTheLastStartedButtonFor2s) {
  RewardedAdsButton* first = makeButton("first");
  RewardedAdsButton* last = makeButton("last");
  EXPECT_EQ(RewardedAdsButton::defInstance.get(), last);

  first->interstitial();
  EXPECT_EQ(saved::coins().get(0), 450);
  EXPECT_FALSE(dirty()) << "saved at once";
  EXPECT_TRUE(locked(last));
  EXPECT_TRUE(first->interbool) << "the lock runs on the button started last";
  w.frames(1);
  ASSERT_NE(w.services->overlay(), nullptr);
  w.services->overlay()->close();

  // The two waits add up to 2.1 s: the press after the first falls inside the 2 s lock, and the
  // second carries the clock just past its end.
  w.seconds(1.0);
  last->interstitial();  // within 2 s: nothing
  EXPECT_EQ(saved::coins().get(0), 450);
  w.seconds(1.1);
  EXPECT_FALSE(locked(last));
  EXPECT_TRUE(last->f->interactable);
}

TEST_F(RewardButtons, NoInterstitialOrNoFocusPaysNothingAndAnEditorRunPaysWithoutAnAdvert) {
  RewardedAdsButton* button = makeButton("button");
  w.engine.applicationFocus(false);
  button->interstitial();
  EXPECT_EQ(saved::coins().get(0), 250);
  EXPECT_FALSE(locked(button));

  // Focus is still off here, so it is the editor flag alone that turns the refusal above into a
  // payment of 200, from 250 to 450.
  w.engine.service<engine::ApplicationService>()->info().editor = true;
  button->interstitial();
  w.frames(1);
  EXPECT_EQ(saved::coins().get(0), 450);
  EXPECT_EQ(w.services->overlay(), nullptr);
}

TEST_F(RewardButtons, AFinishedVideoPaysByTheRuleAndASkippedOneNothing) {
  RewardedAdsButton* button = makeButton("button");
  w.frames(2);
  struct Case {
    const char* item;
    bool watched;
    int paid;
  };
  for (const Case c : {Case{"coins500", true, 500}, {"coins500", false, 0}, {"coins200", true, 200}, {"car", true, 0}}) {
    SCOPED_TRACE(std::string(c.item) + (c.watched ? " watched" : " skipped"));
    saved::currentlyPurchasedItem().set(c.item);
    // Read anew in each round because the coins add up over the cases: 250, then 750 after the
    // first, still 750 after the skipped one, then 950.
    const int before = saved::coins().get(0);
    ASSERT_TRUE(engine::Services::videoAds().isReady("rewardedVideo"));
    button->ShowRewardedVideo();
    w.frames(1);
    ASSERT_NE(w.services->overlay(), nullptr);
    if (c.watched)
      w.services->overlay()->finish();
    else
      w.services->overlay()->skip();
    // These frames deliver the reward and also let the next video load, which the next round's
    // isReady check depends on.
    w.frames(3);
    EXPECT_EQ(saved::coins().get(0), before + c.paid);
    EXPECT_TRUE(c.paid == 0 || !dirty()) << "saved at once";
  }
}

TEST_F(RewardButtons, ASecondEntryIntoTheMenuKeepsTheVideoNetworkAsItIs) {
  makeButton("first entry");
  w.frames(2);
  const std::string gameId = engine::Services::videoAds().gameId();
  ASSERT_TRUE(engine::Services::videoAds().isReady("rewardedVideo"));
  w.engine.scenes().loadSceneNow(1);
  RewardedAdsButton* again = makeButton("second entry");
  // No frame is stepped after the second button is made, so a network that had been started again
  // would be caught here before its new load could finish.
  EXPECT_EQ(engine::Services::videoAds().gameId(), gameId);
  EXPECT_TRUE(engine::Services::videoAds().isReady("rewardedVideo")) << "no new initialise, no new load";
  EXPECT_EQ(RewardedAdsButton::defInstance.get(), again);
}

}  // namespace
}  // namespace game::testing
