// The player's own settings over the config's defaults, the key rebinding, the frame-rate readout,
// and the keyboard's way through the panels.
#include "engine/render/renderer.h"
#include "engine/ui/selectable.h"
#include "game/menus/key_bindings.h"
#include "game/menus/menu_navigator.h"
#include "game/menus/player_settings.h"
#include "game/menus/ui_controller.h"
#include "tests/game/menus/menu_fixture.h"

namespace game::testing {
namespace {

// Drives the player's settings, key rebinding, frame-rate readout and keyboard navigation with
// simulated keys and frames, and checks what is stored and what is applied. Two fixtures extend
// MenuWorld by giving scene 1 a builder. The builder runs when load(1) is called, so `settings`,
// `nav` and the widget pointers are null until then and are replaced on a later load. Stored
// values pass through engine::Prefs, and the tests look both at the keys there and at the live
// renderer, input and display. A key press takes two frames, one with the key down and one with it
// up.
class PlayerSettingsTest : public MenuWorld {
protected:
  PlayerSettingsTest() {
    renderer = &engine.addService(engine::Renderer::createNull());
    content[1] = [this] { settings = engine::GameObject::create("Settings")->addComponent<PlayerSettings>(); };
  }
  // The press and the release each get their own frame, so two taps of the same key in a row
  // arrive as two presses and not as one long hold.
  void tap(engine::KeyCode key) {
    input->keyDown(key);
    frame();
    input->keyUp(key);
    frame();
  }
  engine::Renderer* renderer = nullptr;
  PlayerSettings* settings = nullptr;
};

TEST_F(PlayerSettingsTest, StoredSettingsWinOverTheConfigAndAbsentOnesLeaveIt) {
  auto* app = engine.service<engine::ApplicationService>();
  // With nothing stored, applying leaves the display without a size and keeps the quality at Low
  // and the dead zone at 0.2. These are the values the second half must see replaced.
  PlayerSettings::applyStored();
  EXPECT_FALSE(app->display.fullscreen);
  EXPECT_FALSE(app->display.size);
  EXPECT_EQ(renderer->quality(), engine::RenderQuality::Low);
  EXPECT_FLOAT_EQ(input->stickDeadZone(), 0.2f);

  engine::Prefs::setInt("settings.fullscreen", 1);
  engine::Prefs::setInt("settings.width", 1920);
  engine::Prefs::setInt("settings.height", 1080);
  engine::Prefs::setString("settings.quality", "high");
  engine::Prefs::setFloat("settings.deadzone", 0.35f);
  PlayerSettings::applyStored();
  EXPECT_EQ(app->display.fullscreen, true);
  EXPECT_EQ(app->display.size, (std::pair{1920, 1080}));
  EXPECT_EQ(renderer->quality(), engine::RenderQuality::High);
  EXPECT_FLOAT_EQ(input->stickDeadZone(), 0.35f);
  // The stick's tilt: a third of the way out reads nothing within a dead zone of 0.35.
  input->connectGamepad(1);
  input->setGamepadAxis(1, engine::GamepadAxis::LeftX, 0.3f);
  frame();
  EXPECT_EQ(input->acceleration().x, 0);
  // The travel left beyond the dead zone is rescaled: (0.3 - 0.2) / 0.8 = 0.125, times 0.7 gives
  // 0.0875. The tilt is read after a frame, since the new dead zone shows in the next reading.
  input->setStickDeadZone(0.2f);
  frame();
  EXPECT_NEAR(input->acceleration().x, (0.3f - 0.2f) / 0.8f * 0.7f, 1e-5f);
}

TEST_F(PlayerSettingsTest, ThePanelsButtonsStoreAndApplyAndDefaultsForgetThem) {
  load(1);
  frame();
  settings->ToggleFullscreen();
  // The fallback of -1 tells a missing key from a stored 0.
  EXPECT_EQ(engine::Prefs::getInt("settings.fullscreen", -1), 1);
  EXPECT_TRUE(engine::Screen::fullscreen());
  settings->NextResolution();
  EXPECT_EQ(engine::Prefs::getInt("settings.width"), 1600) << "the next size after the 1280 x 720 screen";
  // Three more presses make four in all, which brings the width from 1600 round to the 1280 it
  // started from.
  settings->NextResolution();
  settings->NextResolution();
  settings->NextResolution();
  EXPECT_EQ(engine::Prefs::getInt("settings.width"), 1280) << "round again";
  settings->ToggleQuality();
  EXPECT_EQ(renderer->quality(), engine::RenderQuality::High);
  EXPECT_EQ(engine::Prefs::getString("settings.quality"), "high");
  settings->SetDeadZone(0.1f);
  EXPECT_FLOAT_EQ(input->stickDeadZone(), 0.1f);
  // A rebind is stored under its own key, "keys.gas", so the reset has to clear the bindings as
  // well as the settings.
  KeyBindings::rebind("gas", 0, engine::KeyCode::G);
  settings->ResetToDefaults();
  // The keys themselves must be gone. Comparing values would not tell a forgotten setting from one
  // stored with its default.
  for (const char* key : {"settings.fullscreen", "settings.width", "settings.quality", "settings.deadzone", "keys.gas"})
    EXPECT_FALSE(engine::Prefs::hasKey(key)) << key;
  EXPECT_FLOAT_EQ(input->stickDeadZone(), 0.2f);
}

TEST_F(PlayerSettingsTest, ARebindTakesTheNextKeyAndTheButtonFollowsIt) {
  load(1);
  auto* rebinder = engine::GameObject::create("Keys")->addComponent<KeyRebinder>();
  auto* label = widget("Gas 1")->addComponent<engine::Text>();
  rebinder->labels = {label};
  auto* gas = widget("Gas")->addComponent<UIController>();
  gas->action = "gas";
  // The row's button, pressed from the keyboard: Return presses it, and is not the answer.
  engine::GameObject* row = widget("Row", {400, 400});
  row->addComponent<engine::Image>();
  // The argument holds the action and the slot to replace: "gas 0" is the first of the two gas
  // keys.
  row->addComponent<engine::Button>()->onClick.add(rebinder, "KeyRebinder.Rebind", std::string("gas 0"));
  auto* nav = engine::GameObject::create("Navigator")->addComponent<MenuNavigator>();
  nav->panels = {canvas};
  frame();
  EXPECT_EQ(label->text, "Up");
  tap(engine::KeyCode::Return);  // shows the focus
  tap(engine::KeyCode::Return);  // presses the row
  EXPECT_EQ(label->text, "Press a key");
  // The navigator stays paused while the rebinder waits for its key, and resumes once G has been
  // taken.
  EXPECT_TRUE(MenuNavigator::paused);
  tap(engine::KeyCode::G);
  EXPECT_EQ(KeyBindings::keys("gas")[0], engine::KeyCode::G);
  EXPECT_EQ(KeyBindings::keys("gas")[1], engine::KeyCode::W) << "the other slot stays";
  // Both slots are stored together, in slot order and separated by a comma, so changing one
  // rewrites the other unchanged.
  EXPECT_EQ(engine::Prefs::getString("keys.gas"), "G,W");
  EXPECT_EQ(label->text, "G");
  EXPECT_FALSE(MenuNavigator::paused);
  // The key is held here because tap() would release it before the button's input is read.
  input->keyDown(engine::KeyCode::G);
  step(0.1f);
  EXPECT_EQ(gas->input, 1) << "the rebound key presses the gas button";
  input->keyUp(engine::KeyCode::G);
  rebinder->Rebind("gas 0");
  frame();
  tap(engine::KeyCode::Escape);
  EXPECT_EQ(KeyBindings::keys("gas")[0], engine::KeyCode::G) << "Escape cancels";
  // This is written past KeyBindings, straight into the store, and the next call to keys() already
  // reflects it. Slot 0 then falls back to the up arrow by itself.
  engine::Prefs::setString("keys.gas", "Nonsense,W");
  EXPECT_EQ(KeyBindings::keys("gas")[0], engine::KeyCode::UpArrow) << "an unreadable name reads its default";
  rebinder->Rebind("brakes 0");
  EXPECT_TRUE(rebinder->waitingFor.empty()) << "no such action";
}

TEST_F(PlayerSettingsTest, TheFrameRateReadoutShowsOnlyWhenSwitchedOn) {
  load(1);
  // Asking twice must still leave a single readout, as the count below confirms.
  ensureFrameRateReadout();
  ensureFrameRateReadout();
  auto all = engine::findObjectsOfType<FrameRateReadout>(true);
  ASSERT_EQ(all.size(), 1u) << "one readout for the whole run";
  step(1);
  EXPECT_FALSE(all[0]->readout->enabled());
  settings->ToggleFrameRate();
  load(1);  // it lives on across scenes
  step(1);
  all = engine::findObjectsOfType<FrameRateReadout>(true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(all[0]->readout->enabled());
  // A frame lasts 0.02 s in this world, and 1 / 0.02 gives 50.
  EXPECT_EQ(all[0]->readout->text, "50 fps");
}

class NavigatorTest : public MenuWorld {
protected:
  NavigatorTest() {
    content[1] = [this] {
      nav = engine::GameObject::create("Navigator")->addComponent<MenuNavigator>();
      // A panel with a 2 x 2 grid of buttons, and a dialog over it with one button and a back.
      main = widget("Main", {0, 0}, {1280, 720});
      // The column is i % 2 and the row i / 2, with y growing upwards: B0 is at (100, 500), B1 at
      // (400, 500), B2 at (100, 300) and B3 at (400, 300).
      for (int i = 0; i < 4; ++i) grid[i] = button("B" + std::to_string(i), {100.0f + 300 * float(i % 2), 500.0f - 200 * float(i / 2)}, main);
      dialog = widget("Dialog", {0, 0}, {1280, 720});
      dialog->addComponent<engine::Image>()->color = {0, 0, 0, 0.5f};  // it covers the main panel
      ok = button("Ok", {600, 300}, dialog);
      back = button("Back", {600, 100}, dialog);
      dialog->setActive(false);
      // The dialog is listed before the panel it covers. The back buttons are matched to the
      // panels by index, and null means that the panel has none.
      nav->panels = {dialog, main};
      nav->backButtons = {back, nullptr};
    };
  }
  // Each button appends its name to `pressed`, so that list gives the presses in order. The
  // listener copies the name because it runs long after this call has returned.
  engine::Button* button(const std::string& name, engine::Vector2 at, engine::GameObject* parent) {
    engine::GameObject* o = widget(name, at, {200, 100}, parent);
    o->addComponent<engine::Image>();
    auto* b = o->addComponent<engine::Button>();
    b->onClick.addListener([this, name] { pressed.push_back(name); });
    return b;
  }
  void tap(engine::KeyCode key) {
    input->keyDown(key);
    frame();
    input->keyUp(key);
    frame();
  }
  std::string focus() { return nav->focused ? nav->focused->gameObject()->name() : "none"; }

  MenuNavigator* nav = nullptr;
  engine::GameObject *main = nullptr, *dialog = nullptr;
  engine::Button* grid[4] = {};
  engine::Button *ok = nullptr, *back = nullptr;
  std::vector<std::string> pressed;
};

TEST_F(NavigatorTest, ArrowsMoveReturnPressesAndTheDialogAboveWins) {
  load(1);
  frame();
  tap(engine::KeyCode::Return);
  EXPECT_EQ(focus(), "B0") << "the first key only shows the focus";
  EXPECT_TRUE(pressed.empty());
  tap(engine::KeyCode::RightArrow);
  EXPECT_EQ(focus(), "B1");
  tap(engine::KeyCode::DownArrow);
  EXPECT_EQ(focus(), "B3");
  tap(engine::KeyCode::LeftArrow);
  EXPECT_EQ(focus(), "B2");
  tap(engine::KeyCode::Tab);
  EXPECT_EQ(focus(), "B3");
  tap(engine::KeyCode::Tab);
  EXPECT_EQ(focus(), "B0") << "Tab wraps round";
  // With B1 out, B3 is the remaining button to the right of B0, although a row lower. B2 shares
  // B0's x and so does not count as being to the right.
  grid[1]->interactable = false;
  tap(engine::KeyCode::RightArrow);
  EXPECT_EQ(focus(), "B3") << "the nearest pressable one that way";
  tap(engine::KeyCode::Return);
  EXPECT_EQ(pressed, std::vector<std::string>{"B3"});

  dialog->setActive(true);
  frame();
  // The focus was on B3 in the covered panel, so this Return just brings it to Ok. It presses
  // nothing, which is why "Ok" appears once in the list below, from the later Return.
  tap(engine::KeyCode::Return);
  tap(engine::KeyCode::DownArrow);
  EXPECT_EQ(focus(), "Back") << "only the dialog's buttons: the main panel is under it";
  tap(engine::KeyCode::UpArrow);
  tap(engine::KeyCode::Return);
  // The focus is on Ok at this point, yet Escape presses Back: the key goes by the panel's back
  // button and not by the focus.
  tap(engine::KeyCode::Escape);
  EXPECT_EQ(pressed, (std::vector<std::string>{"B3", "Ok", "Back"})) << "the back key presses the dialog's back";
  dialog->setActive(false);
  tap(engine::KeyCode::Escape);
  EXPECT_EQ(pressed.size(), 3u) << "the main panel has no back button";
}

}  // namespace
}  // namespace game::testing
