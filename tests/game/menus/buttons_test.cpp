// The button handler in a race: the coins, the start text and the back key, pause and resume, the
// sound buttons, the control modes and their markers, the drag threshold and the store links.
#include "engine/platform/links.h"
#include "game/menus/buttons_script.h"
#include "game/menus/menu_settings.h"
#include "game/race/game_controller_script.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

// The same ButtonsScript set-up is registered for the menu scene (1) and the race scene (2);
// nothing is built until a test calls load(). The tests then call the button operations, step
// frames of 0.02 s and read the widgets, the saved values, the time scale and the audio volume. A
// load builds the scene anew and points `buttons` at the new handler, so a pointer taken before a
// load must not be used after it.
class ButtonsTest : public MenuWorld {
protected:
  explicit ButtonsTest(engine::ApplicationInfo info = {}) : MenuWorld(info) {
    for (int s : {1, 2})
      content[s] = [this] {
        // Created first, so that the next widget becomes child 1, which backPanelShown() reads.
        widget("Pause Panel");
        widget("Back Panel")->setActive(false);  // the canvas's second child
        buttons = engine::GameObject::create("Buttons")->addComponent<ButtonsScript>();
        buttons->startText = widget("Start Text")->addComponent<engine::Text>();
        buttons->score_text = widget("Coins")->addComponent<engine::Text>();
        buttons->buttonAd = widget("Ad Button");
        buttons->buttonAd->setActive(false);
        buttons->game_sound = widget("Game Sound");
        for (int i = 0; i < 3; ++i) {
          engine::GameObject* mode = widget("Mode " + std::to_string(i));
          buttons->Controller.push_back(mode->addComponent<engine::Image>());
          // The marker has to be the first child of its mode image, because markers() looks there.
          widget("Marker", {}, {10, 10}, mode);
        }
        for (int i = 0; i < 2; ++i) buttons->sound.push_back(widget("Sound " + std::to_string(i))->addComponent<engine::Image>());
      };
  }
  bool backPanelShown() { return canvas->transform()->getChild(1)->gameObject()->activeSelf(); }
  // The key goes down before the frame that should see it and is released afterwards, so a later
  // call counts as a new press.
  void pressBack() {
    input->keyDown(engine::KeyCode::Escape);
    frame();
    input->keyUp(engine::KeyCode::Escape);
  }
  std::vector<bool> markers() {
    std::vector<bool> shown;
    for (auto& c : buttons->Controller) shown.push_back(c->transform()->getChild(0)->gameObject()->activeSelf());
    return shown;
  }
  ButtonsScript* buttons = nullptr;
};

TEST_F(ButtonsTest, TheStartTextCountsDownHalvesToEvenAndGoesAfterThreeSeconds) {
  saved::coins().set(1250);
  load(2);
  frame();
  EXPECT_EQ(buttons->score_text->text, "1250 $ ");
  EXPECT_EQ(buttons->startText->text, "3");
  struct Reading {
    float at;
    const char* shown;
  };
  float t = 0.02f;
  // The rows give seconds gone, not seconds left. 0.5 leaves 2.5 and shows 2, 1.5 leaves 1.5 and
  // also shows 2, and 2.5 leaves 0.5 and shows 0: a half goes to its even neighbour.
  for (Reading r : {Reading{0.5f, "2"}, Reading{0.6f, "2"}, Reading{1.5f, "2"}, Reading{2.0f, "1"}, Reading{2.5f, "0"}}) {
    buttons->timeLeft = 3 - r.at + 0.02f;  // the next frame's step lands it on 3 - at
    frame();
    t = r.at;
    EXPECT_EQ(buttons->startText->text, r.shown) << "at " << t;
  }
  // One step of 0.02 takes this below 0; the second frame lets the destruction take effect.
  buttons->timeLeft = 0.01f;
  frame();
  frame();
  EXPECT_FALSE(buttons->startText) << "destroyed once below 0";
}

TEST_F(ButtonsTest, TheBackKeyOpensTheCanvasSecondChildOnlyWhileTheStartTextIsUp) {
  load(2);
  step(1);
  pressBack();
  EXPECT_TRUE(backPanelShown());
  load(2);
  // Past the 3 s count, so the start text is gone.
  step(4);
  ASSERT_FALSE(buttons->startText);
  pressBack();
  frame();
  EXPECT_FALSE(backPanelShown()) << "4 s in the handler does nothing with the back key";
}

TEST_F(ButtonsTest, PauseMutesAtOnceShowsTheAdAtTwoTenthsAndFreezesAfterOneSecondInEveryMode) {
  for (int mode : {1, 2, 3, 4}) {
    SCOPED_TRACE(mode);
    GameControllerScript::whichlevel = mode;
    load(2);
    step(0.5f);
    buttons->Pause();
    EXPECT_TRUE(buttons->pauseboolqev);
    EXPECT_EQ(engine::AudioListener::volume(), 0);
    EXPECT_EQ(saved::continuegame().get(-1), 0);
    // Counted from the pause, the checks fall at 0.16, 0.22, 0.96 and 1.02 s, on both sides of 0.2
    // s and of 1 s.
    step(0.16f);
    EXPECT_FALSE(buttons->buttonAd->activeSelf());
    step(0.06f);
    EXPECT_TRUE(buttons->buttonAd->activeSelf());
    EXPECT_EQ(AdsManager::instance().videosAsked, 1);
    step(0.74f);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    step(0.06f);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    buttons->Resume();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(engine::AudioListener::volume(), 1);
    EXPECT_FALSE(buttons->pauseboolqev);
    // The manager outlives the scene, so its count is cleared for the next mode to find 1 again.
    AdsManager::instance() = AdsManager{};
  }
}

TEST_F(ButtonsTest, ResumeWithinTheSecondCancelsTheFreezeAndTheAdvert) {
  load(2);
  step(0.5f);
  buttons->Pause();
  step(0.1f);
  buttons->Resume();
  // This reaches 2 s after the pause, when both the advert and the freeze would have come if still
  // pending.
  step(1.9f);
  EXPECT_EQ(engine::Time::timeScale(), 1) << "no freeze with no panel up";
  EXPECT_FALSE(buttons->buttonAd->activeSelf());
  EXPECT_EQ(AdsManager::instance().videosAsked, 0);
}

TEST_F(ButtonsTest, SoundButtonsStoreTintAndSwitchAndTheMenuRestoresTheStoredState) {
  load(2);
  frame();
  // SoundOn() stores 1 and sets the volume to 0, SoundOff() stores 0 and sets it to 1, so a stored
  // 1 means muted.
  buttons->SoundOn();
  EXPECT_EQ(saved::sound().get(-1), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 0);
  EXPECT_TRUE(buttons->game_sound->activeSelf());
  EXPECT_EQ(buttons->sound[0]->color, engine::Color(0, 0, 0, 1));
  EXPECT_EQ(buttons->sound[1]->color, engine::Color(1, 1, 255, 255)) << "white that saturates";
  buttons->SoundOff();
  EXPECT_EQ(saved::sound().get(-1), 0);
  EXPECT_EQ(engine::AudioListener::volume(), 1);
  EXPECT_FALSE(buttons->game_sound->activeSelf());
  EXPECT_EQ(buttons->sound[1]->color, engine::Color(0, 0, 0, 1));
  load(1);
  frame();
  EXPECT_FALSE(buttons->game_sound->activeSelf()) << "scene 1 starts by the stored 0";
  EXPECT_EQ(buttons->sound[0]->color, engine::Color(1, 1, 255, 255));
  EXPECT_EQ(engine::AudioListener::volume(), 1);
}

TEST_F(ButtonsTest, TheControlModeIsStoredEveryFrameAndItsMarkerShown) {
  load(1);
  frame();
  EXPECT_EQ(saved::controlmode().get(-1), 0) << "a fresh install stores mode 0 at the first frame";
  buttons->Tilting();
  EXPECT_EQ(markers(), (std::vector<bool>{false, true, false}));
  frame();
  EXPECT_EQ(saved::controlmode().get(-1), 1);
  buttons->Steering();
  EXPECT_EQ(markers(), (std::vector<bool>{false, false, true}));
  buttons->UI();
  EXPECT_EQ(markers(), (std::vector<bool>{true, false, false}));
  // 7 belongs to none of the three modes; it is taken over unchanged, and only the marker falls
  // back to the third.
  saved::controlmode().set(7);
  load(1);
  frame();
  EXPECT_EQ(ButtonsScript::indexvalue, 7);
  buttons->checkControlPref();
  EXPECT_EQ(markers(), (std::vector<bool>{false, false, true})) << "any other mode marks the third";
}

TEST_F(ButtonsTest, TheStoreLinksOpenTheDeveloperAndTheGamePages) {
  engine::LinkCapture links;
  // The space and the ampersand show that the name is percent-encoded in the link, as %20 and %26.
  MenuSettings::instance().publisher = "Velkaro & Co";
  load(1);
  buttons->More();
  buttons->Rateit();
  // Put back before the checks, because a failing ASSERT leaves the test at once.
  MenuSettings::instance() = MenuSettings{};
  ASSERT_EQ(links.commands().size(), 2u);
  EXPECT_EQ(links.commands()[0][1], "https://store.velkaro.example/store/apps/developer?id=Velkaro%20%26%20Co");
  EXPECT_EQ(links.commands()[1][1], "https://store.velkaro.example/store/apps/details?id=com.velkaro.rally");
}

class DensityTest : public ButtonsTest, public ::testing::WithParamInterface<std::pair<float, int>> {
protected:
  // The density has to go through the base constructor, which sets up the application service.
  // GetParam() works there because gtest sets the parameter before it creates the fixture.
  DensityTest() : ButtonsTest(engine::ApplicationInfo{.dpi = GetParam().first}) {}
};

TEST_P(DensityTest, TheDragThresholdScalesFromSixPixelsAt210Dpi) {
  load(1);
  buttons->gameObject()->addComponent<engine::EventSystem>();
  frame();
  EXPECT_EQ(buttons->dragTH, GetParam().second);
  EXPECT_EQ(ui->dragThreshold(), GetParam().second);
}
// The result is cut, not rounded: 6 * 300 / 210 = 8.57 gives 8, 420 dpi gives exactly 12, and 96
// dpi gives 2.74 and so 2.
INSTANTIATE_TEST_SUITE_P(Densities, DensityTest,
                         ::testing::Values(std::pair{300.0f, 8}, std::pair{420.0f, 12}, std::pair{96.0f, 2},
                                           std::pair{300.9f, 8}));

}  // namespace
}  // namespace game::testing
