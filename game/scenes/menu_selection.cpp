// The way from the main menu to a race: the garage's ways in and out, the mode selection (one card a mode,
// from the mode table) and the track panels (one a mode, a grid of nine tracks each, locked ones
// grey with a padlock), the start button and the short wait while the race loads.
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/menus/buttons_script.h"
#include "game/menus/grid_layout_script.h"
#include "game/menus/level_loader.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/menu_scene_internal.h"
#include "game/scenes/menu_scene_parts.h"

namespace game {

using namespace engine;

namespace {

constexpr int kTracksPerMode = 9;

struct ModeCard {
  const char* title;
  std::string about;
};

ModeCard modeCard(int mode) {
  switch (mode) {
    case 1: return {"Classic", "Race your rivals to the finish line. The first three places pay."};
    case 2: return {"Elimination", "Lead the field when the 40 s clock runs out."};
    case 3: return {"Checkpoint", "Reach every checkpoint and the finish before 150 s are up."};
    default: return {"Duel", "Weave through the traffic and stay ahead."};
  }
}

// What opens the garage: its panels with the car's figures, and the studio with its
// camera, which draws over the menu's own sky.
void opensGarage(const MenuScene& s, Button* b) {
  for (GameObject* o : {s.garagePanel, s.garage.room, s.menu->carspecs.get()}) b->onClick.add(o, "GameObject.SetActive", true);
}
void closesGarage(const MenuScene& s, Button* b, GameObject* next) {
  for (GameObject* o : {s.garagePanel, s.garage.room}) b->onClick.add(o, "GameObject.SetActive", false);
  b->onClick.add(next, "GameObject.SetActive", true);
}

// The garage's ways out: back to the main menu, its race button on to the modes.
void wireGarage(MenuScene& s) {
  opensGarage(s, s.mainPanel->transform()->find("Column/Play")->gameObject()->getComponent<Button>());
  closesGarage(s, s.garage.back, s.mainPanel);
  closesGarage(s, s.garage.race, s.modePanel);
  s.navigable(s.garagePanel, s.garage.back);
}

void buildModes(MenuScene& s) {
  s.modePanel = kit::fill("Mode Selection", s.canvas);
  GameObject* bar = kit::node("Top Bar", s.modePanel, {0.5f, 1}, {1280, 90});
  auto back = kit::button("Back", bar, "Back", {0, 0.5f}, {160, 60}, {30, 0}, kit::Look::Quiet)
                  .shows(s.modePanel, false);
  opensGarage(s, back.button);
  kit::text("Heading", bar, "Choose a mode", {0.5f, 0.5f}, {600, 60}, {}, 40, TextAnchor::MiddleCenter, true);
  for (int mode = 1; mode <= 4; ++mode) {
    const ModeCard c = modeCard(mode);
    auto card = kit::button(c.title, s.modePanel, "", {0.5f, 0.5f}, {270, 340}, {-435 + 290.0f * float(mode - 1), -20},
                            kit::Look::Quiet);
    card.face->color = kit::kBacking;
    kit::text("Number", card.object, std::to_string(mode), {0.5f, 1}, {240, 90}, {0, -20}, 72, TextAnchor::MiddleCenter, true)
        ->color = kit::kAccent;
    kit::text("Title", card.object, c.title, {0.5f, 1}, {250, 50}, {0, -120}, 32, TextAnchor::MiddleCenter, true);
    kit::text("About", card.object, c.about, {0.5f, 1}, {230, 120}, {0, -176}, 20, TextAnchor::UpperCenter)->color = kit::kMuted;
    card.onClick(s.buttons, "ButtonsScript.CategorySelection", mode);
  }
  s.modePanel->setActive(false);
  s.navigable(s.modePanel, back.button);
}

// One mode's track panel: the grid of nine, the chosen track's name and the start button.
GameObject* buildTrackPanel(MenuScene& s, GameObject* parent, int mode, GameObject* starting) {
  GameObject* panel = kit::fill(std::string(modeCard(mode).title) + " Tracks", parent);
  GameObject* gridCard = kit::panel("Card", panel, {0.5f, 0.5f}, {480, 480}, {-200, -30});
  GameObject* grid = kit::node("Grid", gridCard, {0.5f, 0.5f}, {420, 420});
  auto* picker = panel->addComponent<TrackPicker>();
  for (int i = 0; i < kTracksPerMode; ++i) {
    const Vector2 at{-140 + 140.0f * float(i % 3), 140 - 140.0f * float(i / 3)};
    auto b = kit::button("Track " + std::to_string(i + 1), grid, "", {0.5f, 0.5f}, {120, 120}, at, kit::Look::Quiet, 44);
    b.object->transform()->setSiblingIndex(i);
    b.label->transform()->setSiblingIndex(0);  // the grid numbers the first child
    b.label->bold = true;
    b.button->interactable = false;
    b.onClick(s.buttons, "ButtonsScript.LoadLevl", i);
    auto* lock = b.object->addComponent<LockMark>();
    lock->button = b.button;
    lock->padlock = kit::padlock(b.object, 56);
    picker->tracks.push_back(b.button);
  }
  // Behind the grid (whose children are the track buttons only), centred like it.
  GameObject* ring = kit::node("Chosen", gridCard, {0.5f, 0.5f}, {136, 136});
  kit::card(ring, kit::kAccent, 20)->raycastTarget = false;
  ring->transform()->setSiblingIndex(0);
  picker->ring = ring->getComponent<RectTransform>();
  grid->addComponent<gridLayoutScript>();

  GameObject* side = kit::panel("Side", panel, {0.5f, 0.5f}, {400, 480}, {260, -30});
  kit::text("Mode", side, modeCard(mode).title, {0.5f, 1}, {360, 50}, {0, -30}, 36, TextAnchor::MiddleCenter, true)->color =
      kit::kAccent;
  picker->title = kit::text("Track", side, "Track 1", {0.5f, 1}, {360, 60}, {0, -96}, 44, TextAnchor::MiddleCenter, true);
  kit::text("Hint", side, "Win a race to open the next track.", {0.5f, 0.5f}, {340, 80}, {0, 10}, 22)->color = kit::kMuted;
  picker->start = kit::button("Start", side, "START", {0.5f, 0}, {320, 84}, {0, 40}, kit::Look::Accent, 40)
                      .onClick(s.buttons, "ButtonsScript.LoadLevelonNextbtn")
                      .shows(starting, true)
                      .button;
  panel->setActive(false);
  return panel;
}

void buildTracks(MenuScene& s) {
  s.trackPanel = kit::fill("Level Selection", s.canvas);
  GameObject* bar = kit::node("Top Bar", s.trackPanel, {0.5f, 1}, {1280, 90});
  auto back = kit::button("Back", bar, "Back", {0, 0.5f}, {160, 60}, {30, 0}, kit::Look::Quiet)
                  .onClick(s.loader, "LevelLoader.back")
                  .shows(s.trackPanel, false)
                  .shows(s.modePanel, true);
  kit::text("Heading", bar, "Choose a track", {0.5f, 0.5f}, {600, 60}, {}, 40, TextAnchor::MiddleCenter, true);

  GameObject* starting = kit::dialog("Starting", s.canvas, {520, 220});
  kit::heading(starting->transform()->getChild(0)->gameObject(), "Get ready", 44);
  kit::text("Loading", starting->transform()->getChild(0)->gameObject(), "The race is loading", {0.5f, 0}, {480, 40},
            {0, 40}, 24)
      ->color = kit::kMuted;

  GameObject* panels = kit::fill("Tracks", s.trackPanel);
  s.loader->LevelSelection = panels;
  GameObject* modePanels[4];
  for (int mode = 1; mode <= 4; ++mode) modePanels[mode - 1] = buildTrackPanel(s, panels, mode, starting);
  s.buttons->classiclevelsgo = modePanels[0];
  s.buttons->Eliminationlevelsgo = modePanels[1];
  s.buttons->checkpointlevelsgo = modePanels[2];
  s.buttons->deullevslsgo = modePanels[3];
  // A mode card opens its track panel: the others hidden, the grid refreshed.
  Transform* cards = s.modePanel->transform();
  for (int mode = 1; mode <= 4; ++mode) {
    Button* card = cards->find(modeCard(mode).title)->gameObject()->getComponent<Button>();
    card->onClick.add(s.modePanel, "GameObject.SetActive", false);
    card->onClick.add(s.trackPanel, "GameObject.SetActive", true);
    for (int other = 1; other <= 4; ++other) card->onClick.add(modePanels[other - 1], "GameObject.SetActive", other == mode);
    card->onClick.add(modePanels[mode - 1]->transform()->find("Card/Grid")->getComponent<gridLayoutScript>(),
                      "gridLayoutScript.OnEnableButton");
  }
  s.trackPanel->setActive(false);
  s.navigable(s.trackPanel, back.button);
}

}  // namespace

void buildSelection(MenuScene& s) {
  buildModes(s);
  wireGarage(s);
  buildTracks(s);
}

}  // namespace game
