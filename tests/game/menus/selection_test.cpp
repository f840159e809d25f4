// Mode and track selection: the grid's numbering and refresh, the last raced mode's panel, and
// the hidden unlock code.
#include "engine/platform/log.h"
#include "engine/ui/input_field.h"
#include "game/menus/buttons_script.h"
#include "game/menus/grid_layout_script.h"
#include "game/menus/level_loader.h"
#include "game/race/game_controller_script.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

// The constructor only stores a builder for scene 1, so buttons and panels stay null until load(1)
// has run. The builder refills both pointers, which lets a test load the scene a second time and
// go on using the helpers.
class SelectionTest : public MenuWorld {
protected:
  SelectionTest() {
    content[1] = [this] {
      buttons = engine::GameObject::create("Buttons")->addComponent<ButtonsScript>();
      for (int mode = 0; mode < 4; ++mode) {
        // A panel per mode with a grid of nine locked buttons, as the scene makes them.
        panels[mode] = widget("Panel " + std::to_string(mode + 1));
        engine::GameObject* grid = widget("Grid", {}, {300, 300}, panels[mode]);
        for (int i = 0; i < 9; ++i) {
          engine::GameObject* b = widget("Track " + std::to_string(i + 1), {}, {64, 64}, grid);
          b->addComponent<engine::Image>();
          // Buttons start locked and labels empty, so a pressable button or a number seen later
          // was set by the grid's script.
          b->addComponent<engine::Button>()->interactable = false;
          widget("Label", {}, {64, 64}, b)->addComponent<engine::Text>("");
        }
        grid->addComponent<gridLayoutScript>();
        // The panels start hidden, so a grid's first refresh waits until choose() shows its panel.
        // Tests use the gap to store unlocks or remove a label.
        panels[mode]->setActive(false);
      }
      buttons->classiclevelsgo = panels[0];
      buttons->Eliminationlevelsgo = panels[1];
      buttons->checkpointlevelsgo = panels[2];
      buttons->deullevslsgo = panels[3];
    };
  }
  // Modes count from 1 and the array from 0: mode 3 is panels[2]. The grid is the panel's first
  // child.
  engine::Transform* grid(int mode) { return panels[mode - 1]->transform()->getChild(0); }
  engine::Button* track(int mode, int i) { return grid(mode)->getChild(i)->gameObject()->getComponent<engine::Button>(); }
  std::string label(int mode, int i) {
    return grid(mode)->getChild(i)->getChild(0)->gameObject()->getComponent<engine::Text>()->text;
  }
  // Opens a mode's panel as the mode button does.
  void choose(int mode) {
    buttons->CategorySelection(mode);
    panels[mode - 1]->setActive(true);
    frame();
  }
  int pressable(int mode) {
    int n = 0;
    for (int i = 0; i < 9; ++i) n += track(mode, i)->interactable;
    return n;
  }

  ButtonsScript* buttons = nullptr;
  engine::GameObject* panels[4] = {};
};

TEST_F(SelectionTest, AFreshInstallNumbersAndOpensTrackOneOfEveryModeOnly) {
  load(1);
  for (int mode = 1; mode <= 4; ++mode) {
    choose(mode);
    EXPECT_EQ(label(mode, 0), "1");
    EXPECT_TRUE(track(mode, 0)->interactable);
    EXPECT_EQ(pressable(mode), 1) << mode;
    EXPECT_EQ(label(mode, 1), "") << "locked buttons keep the scene's look";
    EXPECT_EQ(GameControllerScript::whichlevel, mode);
  }
}

TEST_F(SelectionTest, AfterAReturnTheGridFollowsTheUnlocksEveryFrameAndOnlyThatModesKey) {
  // The stored number counts the tracks open beyond the first, so 2 opens buttons 0 to 2, and the
  // third reads "3".
  saved::unlock(3).set(2);
  LevelLoader::WhichScene = "Level";
  load(1);
  choose(3);
  EXPECT_EQ(pressable(3), 3);
  EXPECT_EQ(label(3, 2), "3");
  saved::unlock(3).set(3);  // a won race raises it
  frame();
  EXPECT_EQ(pressable(3), 4);
  EXPECT_EQ(label(3, 3), "") << "the refresh leaves the texts";
  choose(1);
  // Mode 1 has nothing stored and keeps its single open track, although mode 3 now has four.
  EXPECT_EQ(pressable(1), 1);

  // After start-up ("Main") only OnEnableButton refreshes.
  LevelLoader::WhichScene = "Main";
  load(1);
  choose(3);
  saved::unlock(3).set(5);
  frame();
  // Showing the panel read the stored 3, giving four buttons. The 5 written afterwards is not
  // picked up by a frame, only by the explicit call below, which gives 5 + 1 = 6.
  EXPECT_EQ(pressable(3), 4);
  grid(3)->gameObject()->getComponent<gridLayoutScript>()->OnEnableButton();
  EXPECT_EQ(pressable(3), 6);
}

TEST_F(SelectionTest, AButtonWithoutALabelIsLoggedAndSkippedAndTheNextRefreshStillSetsIt) {
  // A stored 2 opens buttons 0, 1 and 2. The label is taken from the middle one, so that button 2
  // shows whether the loop survives the gap.
  saved::unlock(1).set(2);
  load(1);
  engine::destroyImmediate(grid(1)->getChild(1)->getChild(0)->gameObject());
  engine::LogCapture log;
  choose(1);
  EXPECT_EQ(log.count("has no label"), 1);
  EXPECT_FALSE(track(1, 1)->interactable);
  EXPECT_TRUE(track(1, 2)->interactable) << "the loop goes on";
  grid(1)->gameObject()->getComponent<gridLayoutScript>()->OnEnableButton();
  EXPECT_TRUE(track(1, 1)->interactable);
}

TEST_F(SelectionTest, TheLastRacedModesPanelShowsAndTheOthersHide) {
  load(1);
  for (int last : {1, 2, 3, 4, 0, 7}) {
    // Showing the four panels first makes the hiding visible and wipes the previous round. For 0
    // and 7, which name no mode, they must stay shown.
    for (auto* p : panels) p->setActive(true);
    saved::whichlevel().set(last);
    buttons->panelssettingsqev();
    for (int mode = 1; mode <= 4; ++mode)
      EXPECT_EQ(panels[mode - 1]->activeSelf(), last < 1 || last > 4 || mode == last) << last << " " << mode;
  }
}

TEST_F(SelectionTest, OnlyTheExactUnlockCodeOpensEveryTrackOfEveryMode) {
  load(1);
  auto* field = widget("Code")->addComponent<engine::InputField>();
  // The wrong codes go first, because the right one creates the keys whose absence is checked
  // here.
  for (const char* wrong : {"qim", "QIM", " Qim", "Qim ", "Qi", "Qimm", ""}) {
    field->text = wrong;
    buttons->CheckUnlockCode(field);
    for (int mode = 1; mode <= 4; ++mode) EXPECT_FALSE(saved::unlock(mode).exists()) << "'" << wrong << "'";
  }
  field->text = "Qim";
  buttons->CheckUnlockCode(field);
  for (int mode = 1; mode <= 4; ++mode) EXPECT_EQ(saved::unlock(mode).get(0), 10);
  EXPECT_EQ(field->text, "Qim") << "the field is not cleared";
  choose(2);
  // The stored 10 would open eleven tracks, but the grid has nine buttons and the count ends
  // there.
  EXPECT_EQ(pressable(2), 9);
  EXPECT_EQ(label(2, 8), "9");
}

}  // namespace
}  // namespace game::testing
