/*
 * Assembles the menu scene: stored settings first, then the camera, the root object with its
 * controllers, the closed garage, and the panels with their click bindings. The builders share a
 * MenuScene, a local of buildMenuScene that carries pointers from one step to the next and is gone
 * when building ends. Order matters, since later builders find the main panel's buttons by name to
 * bind them, and the controllers get their panels once these exist. Clicks then reach the
 * controllers through operation names such as "Mainmenuscruptad.playClicked", which must match
 * exactly.
 */
#include "game/scenes/menu_scene.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/platform/application.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/services/daily_rewards.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "game/menus/buttons_script.h"
#include "game/menus/level_loader.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/menus/menu_navigator.h"
#include "game/menus/player_settings.h"
#include "game/menus/rating_bar.h"
#include "game/menus/share_sheet.h"
#include "game/menus/version_check.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/menu_scene_internal.h"
#include "game/scenes/menu_scene_parts.h"

namespace game {

using namespace engine;

// Keeps two parallel lists, in which a panel and its back button share an index; a null button
// still takes up its place. Dialogs go to the front and other panels to the end: adding the main
// menu, then Feedback, then Quit gives Quit, Feedback, Main Menu. The position is computed once,
// before either insertion, so both lists must have the same length on entry.
void MenuScene::navigable(GameObject* panel, Button* back, bool dialog) {
  auto at = dialog ? 0 : navigator->panels.size();
  navigator->panels.insert(navigator->panels.begin() + std::ptrdiff_t(at), panel);
  navigator->backButtons.insert(navigator->backButtons.begin() + std::ptrdiff_t(at), back);
}

namespace {

void backdrop() {
  GameObject* eye = GameObject::create("Main Camera");
  eye->setTag("MainCamera");
  eye->transform()->setEulerAngles({-12, 200, 0});
  eye->addComponent<Camera>()->setClearFlags(CameraClearFlags::Skybox);
  eye->addComponent<AudioListener>();
  eye->addComponent<SlowTurn>();
  // The sky belongs to the renderer's settings, not to the camera, so the Skybox clear flag alone
  // does not choose it. Without an active renderer this is skipped and the rest of the scene is
  // still built.
  if (Renderer* renderer = Renderer::active()) renderer->settings().skybox = Material::sky(SkyPreset::Sunset);
}

// Must run before buildFeedbackPanel and buildDialogs, which look up "Column/..." and "Row/..."
// under s.mainPanel. The object names given here are therefore part of the wiring, not just
// labels.
void buildMainPanel(MenuScene& s) {
  s.mainPanel = kit::fill("Main Menu", s.canvas);
  GameObject* title = kit::node("Title", s.mainPanel, {0, 1}, {520, 140}, {60, -30});
  kit::text("Name", title, "VELKARO", {0, 1}, {520, 100}, {}, 88, TextAnchor::UpperLeft, true);
  kit::text("Tagline", title, "RALLY", {0, 1}, {520, 44}, {8, -88}, 34, TextAnchor::UpperLeft, true)->color = kit::kAccent;

  GameObject* coins = kit::node("Coins", s.mainPanel, {1, 1}, {260, 64}, {-30, -30});
  kit::card(coins, kit::kBacking);
  // The text is a placeholder; the label is handed to ButtonsScript, as is the hidden mute notice
  // below.
  s.buttons->score_text = kit::text("Amount", coins, "0 $ ", {0.5f, 0.5f}, {230, 60}, {}, 32, TextAnchor::MiddleRight, true);
  GameObject* muted = kit::node("Muted", s.mainPanel, {1, 1}, {260, 40}, {-30, -104});
  kit::card(muted, kit::kBacking, 12);
  kit::text("Label", muted, "Sound is off", {0.5f, 0.5f}, {240, 40}, {}, 20)->color = kit::kMuted;
  muted->setActive(false);
  s.buttons->game_sound = muted;

  GameObject* column = kit::node("Column", s.mainPanel, {0, 0.5f}, {360, 420}, {60, -40});
  // Two bindings on one button: the controller's operation is added first, then the one that hides
  // this panel.
  kit::button("Play", column, "PLAY", {0, 1}, {360, 88}, {}, kit::Look::Accent, 44)
      .onClick(s.menu, "Mainmenuscruptad.playClicked")
      .shows(s.mainPanel, false);
  const char* names[] = {"Settings", "Feedback", "Daily Rewards", "Leaderboard"};
  for (int i = 0; i < 4; ++i) {
    // The first small button starts 112 down, 24 below the 88 high Play button, and the rest
    // follow every 74, a gap of 14. The fourth ends at 112 + 222 + 60 = 394, inside the column's
    // 420.
    auto b = kit::button(names[i], column, names[i], {0, 1}, {360, 60}, {0, -112 - 74.0f * float(i)}, kit::Look::Quiet);
    // Only Leaderboard is bound here, with no target object and the board's name as argument.
    // Feedback and Daily Rewards are bound by the builders of their dialogs.
    if (i == 3) b.onClick(nullptr, "LeaderBoard.GC_ReportHighScore", std::string("velkaro-coins"));
  }
  // Four buttons of 156 with gaps of 14 make 666; the last one starts at 510 and ends exactly at
  // the row's edge.
  GameObject* row = kit::node("Row", s.mainPanel, {1, 0}, {4 * 170 - 14, 60}, {-30, 30});
  const char* small[] = {"Rate", "More Games", "Share", "Quit"};
  for (int i = 0; i < 4; ++i) kit::button(small[i], row, small[i], {0, 0}, {156, 60}, {170.0f * float(i), 0}, kit::Look::Quiet, 24);
  kit::text("Version", s.mainPanel, "Version " + Application::version(), {0, 0}, {300, 30}, {60, 24}, 18,
            TextAnchor::LowerLeft)
      ->color = kit::kMuted;
  // The main menu has no back button of its own, hence the null.
  s.navigable(s.mainPanel, nullptr);
}

// Feedback: the five stars, then the store review prompt (four or five) or the mail (one to three).
void buildFeedbackPanel(MenuScene& s) {
  GameObject* dim = kit::dialog("Feedback", s.canvas, {720, 440});
  // kit::dialog returns the dim, whose first child is the panel. Content goes into the panel,
  // while the controller and the navigator get the dim, so that both vanish together.
  GameObject* panel = dim->transform()->getChild(0)->gameObject();
  s.menu->feedbackpanel = dim;
  kit::heading(panel, "Enjoying Velkaro?");
  GameObject* stars = kit::node("Stars", panel, {0.5f, 0.5f}, {5 * 84, 84}, {0, 30});
  auto* rating = panel->addComponent<RatingBar>();
  rating->RatingBarpannel = stars;
  for (int j = 0; j < 5; ++j) {
    GameObject* star = kit::node("Star " + std::to_string(j + 1), stars, {0, 0.5f}, {76, 76}, {84.0f * float(j), 0});
    auto* empty = star->addComponent<Image>();
    empty->texture = kit::starTexture();
    empty->color = kit::kQuiet;
    // The argument counts from zero, so "Star 3" passes 2. It matches the star's index in
    // rating->stars only because the lit images are pushed in this same order.
    star->addComponent<Button>()->onClick.add(rating, "RatingBar.onStarCheck", j);
    auto* lit = kit::fill("Lit", star)->addComponent<Image>();
    lit->texture = kit::starTexture();
    lit->color = kit::kAccent;
    // The lit image covers the whole star, so it must let presses through to the button beneath.
    // It starts disabled, leaving the quiet star visible.
    lit->raycastTarget = false;
    lit->setEnabled(false);
    rating->stars.push_back(lit);
  }
  // The hint is a child of the stars, so it disappears with them when that node is hidden.
  kit::text("Hint", stars, "Tap a star", {0.5f, 0}, {600, 32}, {0, -44}, 22)->color = kit::kMuted;
  GameObject* review = kit::node("Review", panel, {0.5f, 0}, {600, 60}, {0, 96});
  kit::button("Store", review, "Rate us on the store", {0.5f, 0.5f}, {420, 60}).onClick(rating, "RatingBar.OkFeedback");
  review->setActive(false);
  GameObject* mail = kit::node("Mail", panel, {0.5f, 0.5f}, {640, 200}, {0, -10});
  kit::text("Ask", mail, "Tell us what to make better", {0.5f, 1}, {620, 40}, {0, 0}, 26, TextAnchor::MiddleCenter, true);
  kit::button("Send", mail, "Write to us", {0.5f, 0.5f}, {260, 60}, {-140, -10}).onClick(rating, "RatingBar.sendMail");
  kit::button("Not Now", mail, "Not now", {0.5f, 0.5f}, {260, 60}, {140, -10}, kit::Look::Quiet)
      .onClick(rating, "RatingBar.nomail");
  mail->setActive(false);
  rating->MailPannel = mail;
  // Both follow-ups start hidden, and this component receives them along with the stars. The mail
  // panel is also known to RatingBar, whose operations its two buttons call.
  auto* followUp = panel->addComponent<RatingFollowUp>();
  followUp->reviewPrompt = review;
  followUp->mailPanel = mail;
  followUp->starsPanel = stars;
  // The event component has to exist before a handler can be added to it.
  rating->onRatingSet = panel->addComponent<RatingEvent>();
  rating->onRatingSet->handlers.add(followUp, "RatingFollowUp.OnRating");
  // Declared with plain auto, the widget is copied out of the chain before the temporary dies, so
  // close.button can be used below.
  auto close = kit::button("Close", panel, "Close", {1, 0}, {140, 56}, {-24, 24}, kit::Look::Quiet)
                   .onClick(s.menu, "Mainmenuscruptad.onfeedbackpaneloff");
  s.navigable(dim, close.button, true);
  // The main menu's Feedback and Rate buttons open it.
  for (const char* opener : {"Column/Feedback", "Row/Rate"})
    s.mainPanel->transform()->find(opener)->gameObject()->getComponent<Button>()->onClick.add(
        s.menu, "Mainmenuscruptad.onfeedbackpanelon");
}

// Each dialog follows one pattern: build it hidden, fill its panel, bind the main menu button that
// opens it, and register it with the navigator. The update dialog has no such button. Dialogs
// registered later land ahead of earlier ones in the navigator's lists.
void buildDialogs(MenuScene& s) {
  Transform* row = s.mainPanel->transform()->find("Row");
  // Searches the bottom row only; the Daily Rewards button sits in the column and is looked up by
  // its full path further down.
  auto opener = [&](const char* path) { return row->find(path)->gameObject()->getComponent<Button>(); };

  // Quit, with the more-games tile beside its question.
  GameObject* quit = kit::dialog("Quit", s.canvas, {640, 340});
  GameObject* qp = quit->transform()->getChild(0)->gameObject();
  kit::heading(qp, "Leave Velkaro?");
  kit::button("Yes", qp, "Yes, quit", {0.5f, 0}, {220, 60}, {-125, 36}, kit::Look::Quiet)
      .onClick(s.menu, "Mainmenuscruptad.onquitgameyesss");
  kit::button("No", qp, "Keep racing", {0.5f, 0}, {220, 60}, {125, 36}).onClick(s.menu, "Mainmenuscruptad.onquitgameNooooo");
  // The chain ends in .object because the controller keeps the whole tile, not its button. The
  // tile starts hidden.
  s.menu->buttonad = kit::button("More Games Tile", qp, "More games by us", {0.5f, 0.5f}, {360, 56}, {0, 10}, kit::Look::Quiet, 22)
                         .onClick(s.menu, "Mainmenuscruptad.MoreGamesftn")
                         .object;
  s.menu->buttonad->setActive(false);
  // The Yes and No buttons carry no SetActive binding, so closing this dialog is left to the
  // controller, which needs this pointer for it.
  s.menu->quitpanel = quit;
  opener("Quit")->onClick.add(s.menu, "Mainmenuscruptad.onquitgame");
  s.navigable(quit, nullptr, true);  // the menu's own back key closes it

  // More games.
  GameObject* more = kit::dialog("More Games", s.canvas, {640, 320});
  GameObject* mp = more->transform()->getChild(0)->gameObject();
  kit::heading(mp, "More games");
  kit::text("About", mp, "Our other games wait on the store.", {0.5f, 0.5f}, {560, 40}, {0, 20}, 24)->color = kit::kMuted;
  kit::button("Open", mp, "Open the store", {0.5f, 0}, {260, 60}, {-140, 36})
      .onClick(s.menu, "Mainmenuscruptad.MoreGamesftn")
      .shows(more, false);
  auto closeMore = kit::button("Close", mp, "Close", {0.5f, 0}, {220, 60}, {140, 36}, kit::Look::Quiet)
                       .onClick(s.menu, "Mainmenuscruptad.closeMoreGamePanelftn")
                       .shows(more, false);
  opener("More Games")->onClick.add(s.menu, "Mainmenuscruptad.openMoreGamePanelftn");
  // The controller is not given this dialog, so the scene opens it with a second binding, and the
  // dialog's own two buttons hide it with shows.
  opener("More Games")->onClick.add(more, "GameObject.SetActive", true);
  s.navigable(more, closeMore.button, true);

  // Daily rewards: the calendar and its own canvas group, shown together.
  GameObject* daily = kit::dialog("Daily Rewards", s.canvas, {760, 380});
  GameObject* dp = daily->transform()->getChild(0)->gameObject();
  kit::heading(dp, "Daily rewards");
  auto* calendar = dp->addComponent<DailyRewards>();
  calendar->panel = daily;
  // One table feeds both the calendar's prizes and the labels, so the amounts cannot drift apart.
  // The cell positions assume seven days: the last starts at 28 + 600 = 628 and ends at 716 in a
  // panel 760 wide.
  const int prizes[] = {100, 150, 200, 250, 300, 400, 500};
  for (int day = 0; day < 7; ++day) {
    calendar->prizes.push_back({"coins", prizes[day]});
    GameObject* cell = kit::node("Day " + std::to_string(day + 1), dp, {0, 0.5f}, {88, 110}, {28 + 100.0f * float(day), 10});
    kit::card(cell, kit::kCard);
    kit::text("Day", cell, "Day " + std::to_string(day + 1), {0.5f, 1}, {88, 30}, {0, -8}, 18)->color = kit::kMuted;
    kit::text("Prize", cell, std::to_string(prizes[day]) + " $", {0.5f, 0.5f}, {88, 40}, {0, -12}, 22, TextAnchor::MiddleCenter,
              true);
  }
  kit::button("Claim", dp, "Claim today's", {0.5f, 0}, {260, 60}, {-140, 30}).onClick(calendar, "DailyRewards.Claim");
  auto closeDaily = kit::button("Close", dp, "Close", {0.5f, 0}, {220, 60}, {140, 30}, kit::Look::Quiet).shows(daily, false);
  s.menu->DailyRewardPanel = daily;
  s.menu->Canvas = kit::fill("Daily Canvas", daily);  // shown and hidden with the calendar
  // Moves the canvas node ahead of the panel among the siblings. From here on child 0 of daily is
  // no longer the panel, so dp had to be fetched earlier.
  s.menu->Canvas->transform()->setSiblingIndex(0);
  s.mainPanel->transform()->find("Column/Daily Rewards")->gameObject()->getComponent<Button>()->onClick.add(
      s.menu, "Mainmenuscruptad.OpenDailyRewardPanelFtn");
  s.navigable(daily, closeDaily.button, true);

  // The share chooser.
  GameObject* share = kit::dialog("Share", s.canvas, {760, 400});
  GameObject* sp = share->transform()->getChild(0)->gameObject();
  auto* sheet = sp->addComponent<ShareSheet>();
  sheet->panel = share;
  sheet->title = kit::heading(sp, "Share Via");
  sheet->subject = kit::text("Subject", sp, "", {0.5f, 1}, {680, 36}, {0, -92}, 26, TextAnchor::MiddleCenter, true);
  sheet->text = kit::text("Text", sp, "", {0.5f, 1}, {680, 60}, {0, -140}, 20);
  sheet->text->color = kit::kMuted;
  // The labels and the operations are paired by index, so a change to one array needs the same
  // change in the other. At 236 apart, the 220 wide buttons leave gaps of 16 and stay centred on
  // the panel.
  const char* choices[] = {"Copy link", "Open in browser", "E-mail"};
  const char* ops[] = {"ShareSheet.CopyToClipboard", "ShareSheet.OpenInBrowser", "ShareSheet.Email"};
  for (int i = 0; i < 3; ++i)
    kit::button(choices[i], sp, choices[i], {0.5f, 0}, {220, 60}, {-236 + 236.0f * float(i), 110}).onClick(sheet, ops[i]);
  auto closeShare = kit::button("Close", sp, "Close", {0.5f, 0}, {200, 56}, {0, 30}, kit::Look::Quiet)
                        .onClick(sheet, "ShareSheet.Close");
  opener("Share")->onClick.add(s.menu, "Mainmenuscruptad.sharebtnftn");
  s.navigable(share, closeShare.button, true);

  // The update panel, which the store-version check opens at the set openings of the menu.
  GameObject* update = kit::dialog("Update", s.canvas, {640, 300});
  GameObject* up = update->transform()->getChild(0)->gameObject();
  kit::heading(up, "A new version is out");
  // The check sits on the menu's root rather than inside the dialog, because kit::dialog leaves
  // its object inactive and the check has to be able to open it.
  auto* check = s.root->addComponent<CheckForUpdate>();
  check->VersionUpdatePanel = update;
  kit::button("Update", up, "Update", {0.5f, 0}, {220, 60}, {125, 36}).onClick(check, "CheckForUpdate.CheckVersionYes");
  kit::button("Later", up, "Later", {0.5f, 0}, {220, 60}, {-125, 36}, kit::Look::Quiet)
      .onClick(check, "CheckForUpdate.CheckVersionLater");
  s.navigable(update, nullptr, true);  // the back key leaves the update question open
}

}  // namespace

// Stored settings are applied before anything is created, so the objects below are built with them
// already in force.
void buildMenuScene() {
  PlayerSettings::applyStored();
  ensureFrameRateReadout();
  backdrop();
  MenuScene s;
  s.root = GameObject::create("Menu");
  s.root->addComponent<EventSystem>();
  s.buttons = s.root->addComponent<ButtonsScript>();
  s.menu = s.root->addComponent<Mainmenuscruptad>();
  s.loader = s.root->addComponent<LevelLoader>();
  s.navigator = s.root->addComponent<MenuNavigator>();

  GameObject* music = GameObject::create("Music");
  auto* musicSource = music->addComponent<AudioSource>();
  musicSource->setClip(builtinClip("music_menu"));
  musicSource->setLoop(true);
  GameObject* clicks = GameObject::create("Sound");
  // The click source must not sound when the scene starts, unlike the looping music. The
  // controller is given the game objects, not the AudioSource components.
  clicks->addComponent<AudioSource>()->setPlayOnAwake(false);
  s.menu->musicaudioSource = music;
  s.menu->soundaudioSource = clicks;

  s.canvas = kit::canvas();
  GarageOptions closed;
  // The garage is open by default; here it has to start hidden behind the main menu.
  closed.open = false;
  s.garage = buildGarage(s.canvas->transform(), closed);
  s.garagePanel = s.garage.panels;
  s.menu->shopModels = s.garage.room;
  // Finds the figure panel by the name the garage gives it, so renaming "Specs" there breaks this
  // line.
  s.menu->carspecs = s.garagePanel->transform()->find("Specs")->gameObject();
  buildMainPanel(s);
  // The garage was built before the main panel and so came first among the canvas's children. The
  // child count is one past the last index, which sends it to the end; the dialogs built
  // afterwards still follow it.
  s.garagePanel->transform()->setSiblingIndex(s.canvas->transform()->childCount());
  buildSelection(s);
  buildSettingsPanel(s);
  buildFeedbackPanel(s);
  buildDialogs(s);
  // These pointers are copied only now because the builders above fill them in; doing it earlier
  // would hand over unset ones.
  s.menu->mainmenupanel = s.mainPanel;
  s.menu->carshowroompanel = s.garagePanel;
  s.menu->modeselectionpanel = s.modePanel;
  s.menu->levelselection = s.trackPanel;
  s.navigator->highlight = kit::focusFrame();
}

}  // namespace game
