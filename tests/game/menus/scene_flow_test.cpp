// Moving between scenes: the start-up loader, starting a race, the loading overlay, and leaving a
// race by its buttons.
#include "engine/audio/audio_source.h"
#include "game/ads/ad_initialize.h"
#include "game/ads/ads_manager.h"
#include "game/menus/buttons_script.h"
#include "game/menus/level_loader.h"
#include "game/menus/load_main_menu_script.h"
#include "game/menus/loadingamplayyyy.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/race/game_controller_script.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

// Follows the player between the start-up scene 0, the menu 1, the race 2 and the duel 3, checking
// when each scene arrives and what state is carried over. The constructor registers a builder for
// each scene, and the tests then load one, press its buttons by calling their handlers and step
// time forward. Much of the state is static or held in a single instance, such as the chosen mode,
// the track, the scene marker and the ads manager. It therefore survives a scene change, and tests
// that loop over cases reset what would leak into the next one.
class SceneFlowTest : public MenuWorld {
protected:
  SceneFlowTest() {
    content[0] = [] {
      engine::GameObject* music = engine::GameObject::create("Music");
      music->addComponent<engine::AudioSource>();
      auto* loader = engine::GameObject::create("Loader")->addComponent<loadMainMenuScript>();
      loader->musicaudioSource = music;
      engine::GameObject::create("Ads")->addComponent<adInitialize>();
    };
    for (int race : {2, 3})
      content[race] = [this] {
        engine::GameObject* overlay = widget("Loading");
        engine::GameObject* controls = engine::GameObject::create("Controls");
        controls->addComponent<loadingamplayyyy>()->loadinggameplaygo = overlay;
        controls->addComponent<ButtonsScript>();
      };
    content[1] = [] { engine::GameObject::create("Buttons")->addComponent<ButtonsScript>(); };
  }
  // Seconds of frames until the menu scene is up; -1 when it is not up after `limit`.
  float secondsUntilMenu(float limit) {
    // The time is returned before the next frame runs, so it moves in steps of 0.02 s. The
    // callers' tolerance of 0.05 covers that.
    for (float t = 0; t <= limit; t += 0.02f) {
      if (scene() == 1) return t;
      frame();
    }
    return -1;
  }
};

TEST_F(SceneFlowTest, StartUpLoadsTheMenuByTheStartInterstitialsOutcome) {
  // Without the ad services the start interstitial fails at launch: the loader counts 4 s. A
  // start interstitial closed 1 s in loads the menu at once.
  struct Case {
    const char* name;
    void (AdsManager::*at1s)();  // null: nothing more is heard
    float menuAfter;             // seconds from launch
  };
  const Case cases[] = {
      {"no network", nullptr, 4},
      {"shown and closed", &AdsManager::HandleOnStartAdClosed, 1},
      {"failed again later", &AdsManager::HandleOnStartAdFailedToLoad, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start-up flags are static, so without this the second case would not be a first launch.
    resetProcessWideValues();
    load(0);
    step(1);
    // The inner parentheses are needed because a call binds more tightly than the member pointer
    // operator.
    if (c.at1s) (AdsManager::instance().*c.at1s)();
    const float t = secondsUntilMenu(10);
    // One second has already passed before the measuring starts, so it is added back. For the
    // closed interstitial the measured part is close to 0.
    EXPECT_NEAR(1 + t, c.menuAfter, 0.05f);
  }
}

TEST_F(SceneFlowTest, StartUpWithoutAnAdSourceFailsAndAppliesTheStoredMusicVolume) {
  // The volume is stored before the load because the loader applies it as the scene starts.
  saved::musicVol().set(0.25f);
  load(0);
  frame();
  EXPECT_FLOAT_EQ(engine::findGameObject("Music")->getComponent<engine::AudioSource>()->volume(), 0.25f);
  EXPECT_TRUE(loadMainMenuScript::startScene);
  EXPECT_FALSE(adInitialize::initializeOnce) << "the first start-up initialised the ads";
  EXPECT_NEAR(secondsUntilMenu(10), 4, 0.05f);
}

TEST_F(SceneFlowTest, TheNextButtonLoadsTheRaceOrTheDuelWithTrackZeroThreeSecondsLater) {
  struct Case {
    int mode, track;
    int scene, levels;
  };
  // Modes 1 and 3 go to scene 2 and keep the chosen track. Mode 4 goes to scene 3 with Levels at
  // 0, even when track 6 was picked.
  const Case cases[] = {{1, 4, 2, 4}, {3, 8, 2, 8}, {4, 0, 3, 0}, {4, 6, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " track " << c.track);
    load(1);
    auto* buttons = ButtonsScript::instance.get();
    buttons->CategorySelection(c.mode);
    buttons->LoadLevl(c.track);
    buttons->LoadLevelonNextbtn();
    // The steps bracket both deadlines. The interstitial is not asked for at 0.98 s but is at 1.02
    // s, and the menu is still up at 2.96 s but gone at 3.06 s.
    step(0.98f);
    EXPECT_EQ(AdsManager::instance().interstitialsAsked, 0);
    step(0.04f);
    EXPECT_EQ(AdsManager::instance().interstitialsAsked, 1) << "the interstitial 1 s after the press";
    step(1.94f);
    EXPECT_EQ(scene(), 1);
    step(0.1f);
    EXPECT_EQ(scene(), c.scene);
    EXPECT_EQ(ButtonsScript::Levels, c.levels);
    // A fresh manager sets the count of interstitials back to 0, which the next case expects at
    // its start.
    AdsManager::instance() = AdsManager{};
  }
}

TEST_F(SceneFlowTest, ASecondPressOfTheNextButtonStartsNoSecondLoad) {
  load(1);
  GameControllerScript::whichlevel = 1;
  ButtonsScript::instance->LoadLevelonNextbtn();
  step(0.5f);
  ButtonsScript::instance->LoadLevelonNextbtn();
  // This reaches 3.1 s after the first press, when its load is done. A load from the second press
  // would fall due at 3.5 s, and the next step runs well past that.
  step(2.6f);
  EXPECT_EQ(scene(), 2);
  step(3.5f);
  EXPECT_EQ(builds[2], 1) << "one race scene, not a second one that restarts the race";
  EXPECT_EQ(AdsManager::instance().interstitialsAsked, 1);
}

TEST_F(SceneFlowTest, TheLoadingOverlayHoldsTheListenerAtZeroForItsTwoSeconds) {
  load(2);
  float loudest = 0;
  for (float t = 0; t < 1.96f; t += 0.02f) {
    frame();
    // The maximum over the frames catches a volume that rises for a single frame, which a check at
    // the end would miss.
    loudest = std::max(loudest, engine::AudioListener::volume());
  }
  EXPECT_EQ(loudest, 0) << "the button handler's start sets 1; the overlay keeps it at 0";
  EXPECT_TRUE(engine::findGameObject("Canvas/Loading"));
  // This carries the time from about 1.96 s past the 2 s mark.
  step(0.06f);
  EXPECT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_FALSE(engine::findGameObject("Canvas/Loading")) << "hidden";
}

TEST_F(SceneFlowTest, LeavingARaceSetsTimeVolumeMarkerAndFlags) {
  struct Case {
    const char* button;
    int scene;
    std::string whichScene;
    bool levelSelection;
  };
  const Case cases[] = {{"Restart", 2, "Main", false}, {"Continue", 1, "Level", true}, {"LoadMainScene", 1, "Main", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    resetProcessWideValues();
    GameControllerScript::whichlevel = 2;
    ButtonsScript::Levels = 5;
    load(2);
    // The overlay's two seconds have to be over first, so that its handling of the volume does not
    // mix with the pause.
    step(2.2f);
    ButtonsScript* buttons = ButtonsScript::instance.get();
    buttons->Pause();
    // Both flags are raised by hand so that a button which clears one can be told from a button
    // which leaves it.
    buttons->compeleteboolqev = buttons->failboolqev = true;
    step(1.1f);
    ASSERT_EQ(engine::Time::timeScale(), 0) << "frozen 1 s after the pause";
    // The count runs on through the cases, so the restart is measured against its value just
    // before the button.
    const int racesBefore = builds[2];
    engine::callOperation(std::string("ButtonsScript.") + c.button, buttons, {});
    // The flags are copied before the frame because that frame changes the scene, and `buttons`
    // belongs to the old one.
    const bool pausedFlag = buttons->pauseboolqev, completeFlag = buttons->compeleteboolqev;
    frame();
    EXPECT_EQ(scene(), c.scene);
    frame();  // the new scene's starts
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(LevelLoader::WhichScene, c.whichScene);
    EXPECT_EQ(Mainmenuscruptad::levelSelection, c.levelSelection);
    EXPECT_EQ(pausedFlag, c.button == std::string("Continue")) << "Continue leaves the pause flag";
    EXPECT_EQ(completeFlag, c.button != std::string("Continue"));
    if (c.scene == 2) {
      EXPECT_EQ(builds[2], racesBefore + 1) << "the same race again";
      EXPECT_EQ(ButtonsScript::Levels, 5);
      EXPECT_EQ(GameControllerScript::whichlevel, 2);
      // The restarted race brings its own loading overlay, so the volume is back at 1 only after
      // another two seconds.
      step(2.1f);
      EXPECT_EQ(engine::AudioListener::volume(), 1);
    }
  }
}

TEST_F(SceneFlowTest, TheMenuOpensTheModesTrackPanelOnReturnOnly) {
  engine::GameObject* panels[4] = {};
  // The builder captures the local `panels` by reference, which holds because the scene is loaded
  // only while this test runs. Each load fills the array with the new scene's panels.
  content[1] = [&] {
    auto* loader = engine::GameObject::create("Loader")->addComponent<LevelLoader>();
    loader->LevelSelection = widget("Level Selection");
    for (auto*& p : panels) {
      p = widget("Panel", {}, {10, 10}, loader->LevelSelection.get());
      p->setActive(false);
    }
  };
  struct Case {
    const char* whichScene;
    int mode;
    int open;  // -1: none
  };
  // Mode n opens panel n - 1, so 2 opens index 1 and 4 opens index 3. Mode 0 has no panel, and
  // with the marker at "Main" none opens even for mode 3.
  const Case cases[] = {{"Level", 2, 1}, {"Level", 4, 3}, {"Level", 0, -1}, {"Main", 3, -1}};
  for (const Case& c : cases) {
    LevelLoader::WhichScene = c.whichScene;
    GameControllerScript::whichlevel = c.mode;
    load(1);
    frame();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(panels[i]->activeSelf(), i == c.open) << c.whichScene << " " << c.mode << " " << i;
  }
  LevelLoader* loader = engine::findObjectOfType<LevelLoader>();
  loader->back();
  EXPECT_EQ(LevelLoader::WhichScene, "Main");
  loader->NextLevel();
  frame();
  EXPECT_EQ(LevelLoader::WhichScene, "Level");
  // The loader is looked up again because a frame has run since NextLevel, and the earlier pointer
  // may belong to a scene that has been replaced.
  engine::findObjectOfType<LevelLoader>()->MainLoad();
  EXPECT_EQ(LevelLoader::WhichScene, "Main");
}

}  // namespace
}  // namespace game::testing
