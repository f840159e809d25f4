// The main menu: the opening panel, the sliders stored every frame, the back key and the quit
// dialog, sharing, and the two small components that go with it (myvolume, font).
#include "engine/audio/audio_source.h"
#include "engine/platform/links.h"
#include "engine/ui/slider.h"
#include "game/menus/buttons_script.h"
#include "game/menus/font.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/menus/myvolume.h"
#include "game/menus/share_sheet.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

// Scene 1 is built with the menu script, the button handler and the share sheet on one root
// object. The tests load it, run frames and work the menu through its own operations or the back
// key, then read the panels, the saved values and the captured links. State that has to reach a
// freshly loaded menu goes through saved values and static flags set before load(). A second
// fixture near the end sets the screen width for the font component.
class MainMenuTest : public MenuWorld {
protected:
  MainMenuTest() {
    content[1] = [this] {
      engine::GameObject* root = engine::GameObject::create("Menu");
      menu = root->addComponent<Mainmenuscruptad>();
      buttons = root->addComponent<ButtonsScript>();
      for (auto* field : {&menu->mainmenupanel, &menu->carshowroompanel, &menu->modeselectionpanel,
                          &menu->levelselection, &menu->DailyRewardPanel, &menu->Canvas, &menu->quitpanel,
                          &menu->feedbackpanel, &menu->buttonad, &menu->shopModels, &menu->carspecs})
        *field = widget("Panel");
      // widget() makes active objects, so what should start hidden is switched off by hand.
      menu->quitpanel->setActive(false);
      menu->buttonad->setActive(false);
      menu->musicaudioSource = engine::GameObject::create("Music");
      menu->musicaudioSource->addComponent<engine::AudioSource>();
      menu->soundaudioSource = engine::GameObject::create("Sound");
      menu->soundaudioSource->addComponent<engine::AudioSource>();
      menu->musicSlider = widget("Music Slider")->addComponent<engine::Slider>();
      menu->soundSlider = widget("Sound Slider")->addComponent<engine::Slider>();
      // The mode panel last raced shows on return.
      buttons->Eliminationlevelsgo = widget("Elimination Tracks");
      buttons->classiclevelsgo = widget("Classic Tracks");
      auto* sheet = root->addComponent<ShareSheet>();
      sheet->panel = widget("Share Panel");
      sheet->panel->setActive(false);
    };
  }
  // The frame after the release lets the menu see the key up, so that two calls in a row count as
  // two presses.
  void back() {
    input->keyDown(engine::KeyCode::Escape);
    frame();
    input->keyUp(engine::KeyCode::Escape);
    frame();
  }
  Mainmenuscruptad* menu = nullptr;
  ButtonsScript* buttons = nullptr;
};

TEST_F(MainMenuTest, AFreshInstallOpensTheMainMenuWithBothSlidersAtOneAndStoresThem) {
  load(1);
  frame();
  EXPECT_TRUE(menu->mainmenupanel->activeSelf());
  for (auto* hidden : {&menu->carshowroompanel, &menu->modeselectionpanel, &menu->levelselection, &menu->shopModels})
    EXPECT_FALSE((*hidden)->activeSelf());
  EXPECT_EQ(menu->musicSlider->value, 1);
  EXPECT_EQ(saved::musicVol().get(0), 1);
  EXPECT_EQ(saved::soundVol().get(0), 1);
  // One frame carries the slider's value both to the saved volume and to the music source.
  menu->musicSlider->setValue(0.3f);
  frame();
  EXPECT_FLOAT_EQ(saved::musicVol().get(0), 0.3f);
  EXPECT_FLOAT_EQ(menu->musicAS->volume(), 0.3f);
}

TEST_F(MainMenuTest, AfterContinueTheMenuOpensAtTheTrackPanelOfTheModeLastRaced) {
  // The flag, the mode and the sound level are set before the load, so that the menu finds them
  // when it starts.
  Mainmenuscruptad::levelSelection = true;
  saved::whichlevel().set(2);
  saved::soundVol().set(0.4f);
  load(1);
  frame();
  EXPECT_FALSE(menu->mainmenupanel->activeSelf());
  EXPECT_TRUE(menu->levelselection->activeSelf());
  EXPECT_FALSE(menu->Canvas->activeSelf());
  EXPECT_FALSE(menu->DailyRewardPanel->activeSelf());
  // Mode 2 shows the elimination tracks and hides the classic ones.
  EXPECT_TRUE(buttons->Eliminationlevelsgo->activeSelf());
  EXPECT_FALSE(buttons->classiclevelsgo->activeSelf());
  EXPECT_FLOAT_EQ(menu->soundSlider->value, 0.4f);
}

TEST_F(MainMenuTest, TheBackKeyOpensAndClosesTheQuitDialogOnlyWhileNothingElseIsOpen) {
  load(1);
  frame();
  back();
  EXPECT_TRUE(menu->quitpanel->activeSelf());
  EXPECT_TRUE(menu->isQuit);
  EXPECT_TRUE(menu->buttonad->activeSelf());
  back();
  EXPECT_FALSE(menu->quitpanel->activeSelf());
  EXPECT_FALSE(menu->isQuit);

  struct Case {
    const char* open;
    std::function<void()> opening;
  };
  // The lambdas read the member `menu` when they are called, not when the table is built, so each
  // acts on the scene loaded for its own row.
  const Case cases[] = {
      {"settings", [&] { menu->openSettingPanelftn(); }},
      {"feedback", [&] { menu->onfeedbackpanelon(); }},
      {"garage", [&] { menu->playClicked(); }},
      {"more games", [&] { menu->openMoreGamePanelftn(); }},
      {"update dialog", [&] { Mainmenuscruptad::IsversionOpen = true; }},
      {"track selection after Continue", [&] { Mainmenuscruptad::levelSelection = true; }},
  };
  for (const Case& c : cases) {
    load(1);
    frame();
    c.opening();
    back();
    EXPECT_FALSE(menu->quitpanel->activeSelf()) << c.open;
    // The last two rows set static flags, which a new load does not clear. Without this reset they
    // would carry over into later loads and keep the back key blocked.
    resetProcessWideValues();
  }
  load(1);
  frame();
  menu->onfeedbackpanelon();
  menu->onfeedbackpaneloff();
  back();
  EXPECT_TRUE(menu->quitpanel->activeSelf()) << "the panel closed, the back key is the menu's again";
}

TEST_F(MainMenuTest, ShareOpensTheChooserWithTheSubjectAndTheStorePage) {
  engine::LinkCapture links;
  load(1);
  menu->sharebtnftn();
  EXPECT_EQ(ShareSheet::lastIntent.chooserTitle, "") << "the intent is built at the end of the frame";
  frame();
  const ShareIntent& intent = ShareSheet::lastIntent;
  EXPECT_EQ(intent.action, "send");
  EXPECT_EQ(intent.type, "text/plain");
  EXPECT_EQ(intent.subject, "Velkaro");
  EXPECT_EQ(intent.text, "https://store.velkaro.example/store/apps/details?id=com.velkaro.rally");
  EXPECT_EQ(intent.chooserTitle, "Share Via");
  ShareSheet* sheet = engine::findObjectOfType<ShareSheet>();
  EXPECT_TRUE(sheet->panel->activeSelf());
  sheet->CopyToClipboard();
  sheet->OpenInBrowser();
  sheet->Email();
  // Copying is recorded as a share, while the browser and the mail each leave a command: one share
  // and two commands.
  ASSERT_EQ(links.shared().size(), 1u);
  EXPECT_EQ(links.shared()[0].text, intent.text);
  ASSERT_EQ(links.commands().size(), 2u);
  EXPECT_EQ(links.commands()[0][1], intent.text);
  // The page address is percent-encoded as a whole, so that its own ?, = and / are not taken for
  // parts of the mail link.
  EXPECT_EQ(links.commands()[1][1],
            "mailto:?subject=Velkaro&body=https%3A%2F%2Fstore.velkaro.example%2Fstore%2Fapps%2Fdetails%3Fid%3Dcom.velkaro.rally");
  EXPECT_FALSE(sheet->panel->activeSelf());
  menu->MoreGamesftn();
  EXPECT_EQ(links.commands().back()[1], "https://store.velkaro.example/store/apps/developer?id=Velkaro%20Games");
}

TEST_F(MainMenuTest, MyvolumeFollowsTheEngineSoundLevel) {
  load(1);
  auto* source = engine::GameObject::create("Engine Sound")->addComponent<engine::AudioSource>();
  // myvolume acts on the audio source of its own object, while the level it follows is static and
  // set through the class.
  source->gameObject()->addComponent<myvolume>();
  myvolume::soundstar = 0.6f;
  frame();
  EXPECT_FLOAT_EQ(source->volume(), 0.6f);
}

// Starts 799 pixels wide, one short of the 800 at which text keeps its size.
class FontTest : public MenuWorld {
protected:
  FontTest() : MenuWorld(engine::ApplicationInfo{.screenWidth = 799}) {}
};

TEST_F(FontTest, TextScalesWithTheScreenWidthInWholeNumbers) {
  load(1);
  struct Case {
    int width, size, scaled;
  };
  // The size is multiplied by width / 800 and cut to a whole number: 10 * 799 / 800 = 9.99 gives
  // 9, 24 at 1600 gives 48, and 31 at 800 stays 31.
  for (const Case& c : {Case{799, 10, 9}, Case{1600, 24, 48}, Case{800, 31, 31}}) {
    engine::Screen::setSize(c.width, 720);
    // A new label for each case, so that no text is scaled twice.
    auto* text = widget("Label")->addComponent<engine::Text>("1");
    // Set before font is added, since this is the size it has to scale.
    text->fontSize = c.size;
    text->gameObject()->addComponent<font>();
    frame();
    EXPECT_EQ(text->fontSize, c.scaled) << c.width;
  }
}

}  // namespace
}  // namespace game::testing
