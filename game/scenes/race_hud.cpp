/*
 * Builds what the race draws over the track on one canvas and returns the handles for other code
 * to drive; no click handlers are attached here. The parts are added in drawing order: gauges,
 * driving controls, pause panel, results and the loading cover, each later one lying over the
 * earlier. The gauges must come before the controls, which take the nitro button's UIController.
 * The pause and result panels start hidden.
 */
#include "game/scenes/race_hud.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "game/menus/ui_controller.h"
#include "game/race/start_countdown.h"
#include "game/scenes/menu_kit.h"
#include "game/scenes/race_scene_parts.h"

namespace game {

using namespace engine;

namespace {

const Color kBacking{0.06f, 0.07f, 0.09f, 0.72f};  // lighter than the menus' backing, over the track
const Color kWon = Color::from255(120, 220, 110);
const Color kLost = Color::from255(240, 90, 80);

// The HUD's texts keep to one line whatever their width.
Text* label(const std::string& name, GameObject* parent, const std::string& text, Vector2 anchor, Vector2 size,
            Vector2 offset, int fontSize, bool bold = false, TextAnchor align = TextAnchor::MiddleCenter) {
  // Here bold comes before align, the reverse of kit::text, so a call moved from one to the other
  // needs its last two arguments swapped.
  Text* t = kit::text(name, parent, text, anchor, size, offset, fontSize, align, bold);
  t->wrap = false;
  return t;
}

// Gives back the object rather than the Button, so whoever attaches a handler has to fetch the
// component from it.
GameObject* button(const std::string& name, GameObject* parent, const std::string& text, Vector2 anchor, Vector2 size,
                   Vector2 offset, Color face = kit::kAccent) {
  const kit::ButtonWidget w = kit::captioned(name, parent, text, anchor, size, offset, face, 26);
  w.label->wrap = false;
  return w.object;
}

void hud(RaceHud& h) {
  // The gauges sit in a fixed 1280 by 720 frame centred on the canvas. Offsets run from the given
  // anchor with y upwards, so {20, -20} at the top left means 20 right and 20 down.
  GameObject* top = kit::node("HUD", h.canvas, {0.5f, 0.5f}, {1280, 720});
  // Place, top left (the standings show it 10 s in).
  h.placePanel = kit::node("Place", top, {0, 1}, {180, 64}, {20, -20});
  kit::card(h.placePanel, kBacking);
  h.place = label("Text", h.placePanel, "1 / 6", {0.5f, 0.5f}, {170, 60}, {}, 34, true);
  h.placePanel->setActive(false);
  // Clock, top centre (the clock races).
  h.clockPanel = kit::node("Clock", top, {0.5f, 1}, {200, 72}, {0, -16});
  kit::card(h.clockPanel, kBacking);
  label("Caption", h.clockPanel, "TIME", {0.5f, 1}, {190, 20}, {0, -4}, 16);
  h.clock = label("Time", h.clockPanel, "0", {0.5f, 0}, {190, 48}, {0, 4}, 40, true);
  h.clockPanel->setActive(false);
  h.bonusBadge = kit::node("Bonus", top, {0.5f, 1}, {140, 44}, {0, -96});
  kit::card(h.bonusBadge, kit::kAccent, 12);
  label("Text", h.bonusBadge, "+10 s", {0.5f, 0.5f}, {130, 40}, {}, 28, true);
  h.bonusBadge->setActive(false);
  // Coins, top right.
  GameObject* coins = kit::node("Coins", top, {1, 1}, {220, 60}, {-20, -20});
  kit::card(coins, kBacking);
  // Right-aligned and shifted 20 left of centre, so longer amounts grow away from the dollar sign
  // instead of into it.
  h.coins = label("Text", coins, "0", {0.5f, 0.5f}, {150, 56}, {-20, 0}, 32, true, TextAnchor::MiddleRight);
  label("Unit", coins, "$", {1, 0.5f}, {40, 56}, {-8, 0}, 32, true);
  // Pause, below the coins on the right.
  h.pauseButton = button("Pause", top, "II", {1, 1}, {64, 64}, {-20, -96});
  // Nitro gauge and button, right.
  GameObject* gauge = kit::node("Nitro Gauge", top, {1, 0.5f}, {28, 220}, {-40, 40});
  kit::card(gauge, {1, 1, 1, 0.22f}, 12);
  // Zero height and anchored at the bottom, because the slider sizes this rect from its value and
  // fills it upwards.
  GameObject* fill = kit::node("Fill", gauge, {0.5f, 0}, {28, 0});
  kit::card(fill, Color::from255(80, 190, 255), 12);
  h.nitroGauge = gauge->addComponent<Slider>();
  h.nitroGauge->direction = SliderDirection::BottomToTop;
  h.nitroGauge->maxValue = 100;
  h.nitroGauge->value = 100;
  h.nitroGauge->fillRect = fill->getComponent<RectTransform>();
  // Display only: a touch must not drag the amount.
  h.nitroGauge->interactable = false;
  h.nitroButton = kit::node("Nitro", top, {1, 0.5f}, {96, 96}, {-90, -80});  // clear of the gas pedal
  kit::card(h.nitroButton, Color::from255(80, 190, 255), 48);
  label("Label", h.nitroButton, "NOS", {0.5f, 0.5f}, {90, 40}, {}, 26, true);
  // The node has no Button of its own. buildRaceHud later fetches this UIController for the
  // driving controls, so it has to be added before they are built.
  h.nitroButton->addComponent<UIController>();
  h.nitroButton->addComponent<EventTrigger>();
  // Speedometer, bottom centre.
  GameObject* speed = kit::node("Speed", top, {0.5f, 0}, {150, 150}, {0, 20});
  kit::card(speed, kBacking, 75);
  // A full disc rather than a ring shape: the face, 112 wide, covers its middle and leaves (136 -
  // 112) / 2 = 12 showing all round. The face must therefore be created after the disc, and the
  // readout after the face.
  auto* ring = kit::node("Ring", speed, {0.5f, 0.5f}, {136, 136})->addComponent<Image>();
  ring->color = kit::kAccent;
  ring->type = ImageType::Filled;
  ring->fillMethod = FillMethod::Radial360;
  ring->cornerRadius = 68;
  ring->raycastTarget = false;
  GameObject* face = kit::node("Face", speed, {0.5f, 0.5f}, {112, 112});
  kit::card(face, Color{0.06f, 0.07f, 0.09f, 0.95f}, 56)->raycastTarget = false;
  auto* meter = speed->addComponent<Speedometer>();
  meter->ring = ring;
  meter->readout = label("Value", speed, "0", {0.5f, 0.5f}, {110, 50}, {0, 8}, 40, true);
  label("Unit", speed, "km/h", {0.5f, 0.5f}, {110, 24}, {0, -28}, 18);
  // Wrong way, and the picture hidden 3 s in.
  h.wrongWay = kit::node("Wrong Way", top, {0.5f, 0.5f}, {400, 60}, {0, 160});
  // Empty at the start and without a backing card, so nothing shows although the object is active.
  label("Text", h.wrongWay, "", {0.5f, 0.5f}, {400, 60}, {}, 40, true)->color = kLost;
  h.pic = kit::node("Pic", top, {0.5f, 0.5f}, {520, 80}, {0, 200});
  kit::card(h.pic, kBacking);
  label("Text", h.pic, "VELKARO RALLY", {0.5f, 0.5f}, {500, 70}, {}, 40, true);
  // Countdown, shown from 2 s.
  h.countdown = kit::node("Countdown", top, {0.5f, 0.5f}, {220, 220});
  kit::card(h.countdown, kBacking, 110);
  h.countdown->addComponent<CountdownDisplay>()->text = label("Digits", h.countdown, "3", {0.5f, 0.5f}, {200, 160}, {}, 110, true);
}

// Lays out the pause card: heading, run figures and steering choices measured from the top, the
// three buttons from the bottom. The figures are hidden separately, so switching the panel on does
// not bring them up.
void pausePanel(RaceHud& h) {
  h.pausePanel = kit::node("Pause Panel", h.canvas, {0.5f, 0.5f}, {520, 520});
  kit::card(h.pausePanel, kBacking, 18);
  label("Heading", h.pausePanel, "PAUSED", {0.5f, 1}, {480, 60}, {0, -20}, 44, true);
  h.playerSpecs = kit::node("Specs", h.pausePanel, {0.5f, 1}, {480, 110}, {0, -100});
  label("Near Caption", h.playerSpecs, "Near misses", {0, 1}, {260, 44}, {10, 0}, 26, false, TextAnchor::MiddleLeft);
  h.nearMisses = label("Near", h.playerSpecs, "0", {1, 1}, {200, 44}, {-10, 0}, 26, true, TextAnchor::MiddleRight);
  label("Speed Caption", h.playerSpecs, "Top speed", {0, 0}, {260, 44}, {10, 0}, 26, false, TextAnchor::MiddleLeft);
  h.topSpeed = label("Top Speed", h.playerSpecs, "0   km/h", {1, 0}, {200, 44}, {-10, 0}, 26, true, TextAnchor::MiddleRight);
  h.playerSpecs->setActive(false);
  // The steering mode, changeable mid-race: one choice a mode, its first child the marker under it.
  GameObject* steering = kit::node("Steering", h.pausePanel, {0.5f, 1}, {480, 52}, {0, -226});
  const char* modes[] = {"BUTTONS", "TILT", "WHEEL"};
  for (int m = 0; m < 3; ++m) {
    GameObject* choice = button(modes[m], steering, modes[m], {0.5f, 0.5f}, {150, 52}, {-160 + 160.0f * float(m), 0}, kit::kQuiet);
    choice->getComponentInChildren<Text>()->fontSize = 20;
    GameObject* bar = kit::node("Marker", choice, {0.5f, 0}, {126, 6}, {0, 4});
    kit::card(bar, kit::kAccent, 3)->raycastTarget = false;
    // The caption is already a child, so the marker is moved to index 0 to be the first one; that
    // also draws it behind the caption.
    bar->transform()->setSiblingIndex(0);
    bar->setActive(false);
    // Index 0 is BUTTONS, 1 TILT and 2 WHEEL, the same order as the steering choices in the
    // settings panel.
    h.steeringModes[std::size_t(m)] = choice;
  }
  h.resumeButton = button("Resume", h.pausePanel, "RESUME", {0.5f, 0}, {300, 72}, {0, 112});
  h.restartButton = button("Restart", h.pausePanel, "RESTART", {0.5f, 0}, {220, 64}, {-120, 28}, kit::kQuiet);
  h.pauseMenuButton = button("Menu", h.pausePanel, "MENU", {0.5f, 0}, {220, 64}, {120, 28}, kit::kQuiet);
  h.pausePanel->setActive(false);
}

// Lays out one card for the different kinds of race: the standings table and the checkpoint lines
// take up the same area. Nearly all the pieces start hidden, so showing a result means switching
// on the panel and then the pieces that fit it.
void resultPanel(RaceHud& h) {
  h.resultPanel = kit::node("Result Panel", h.canvas, {0.5f, 0.5f}, {1280, 720});
  kit::card(h.resultPanel, {0, 0, 0, 0.35f}, 0);
  h.panel = kit::node("Panel", h.resultPanel, {0.5f, 0.5f}, {820, 640});
  kit::card(h.panel, kBacking, 20);
  // Won and Lost have the same place on the card, so only one of them may be active at a time.
  h.wonHeading = label("Won", h.panel, "RACE WON", {0.5f, 1}, {760, 70}, {0, -16}, 52, true)->gameObject();
  h.wonHeading->getComponent<Text>()->color = kWon;
  h.lostHeading = label("Lost", h.panel, "RACE LOST", {0.5f, 1}, {760, 70}, {0, -16}, 52, true)->gameObject();
  h.lostHeading->getComponent<Text>()->color = kLost;
  h.anim = label("Finish", h.panel, "FINISH", {0.5f, 1}, {300, 30}, {0, -84}, 22)->gameObject();
  // The end table: place, name, reward.
  GameObject* table = kit::node("Table", h.panel, {0.5f, 1}, {700, 330}, {0, -120});
  h.positionHeading = label("Position Head", table, "POS", {0, 1}, {90, 36}, {10, 0}, 22, true)->gameObject();
  h.nameHeading = label("Name Head", table, "DRIVER", {0, 1}, {300, 36}, {120, 0}, 22, true, TextAnchor::MiddleLeft)->gameObject();
  h.standingsRewardHeading = label("Reward Head", table, "REWARD", {1, 1}, {200, 36}, {-10, 0}, 22, true, TextAnchor::MiddleRight)->gameObject();
  // This heading and the column array below have exactly the place of the standings reward heading
  // and its column. They are alternatives: with both switched on, the texts would print over each
  // other.
  h.columnHeading = label("Reward Column Head", table, "REWARD", {1, 1}, {200, 36}, {-10, 0}, 22, true, TextAnchor::MiddleRight)->gameObject();
  for (int i = 0; i < 6; ++i) {
    // Rows are 46 apart: the first starts at -44 and the sixth at -274, ending at -314 inside the
    // table's 330. A seventh would not fit.
    const float y = -44 - 46.0f * float(i);
    const std::string n = std::to_string(i + 1);
    h.places[std::size_t(i)] = label("Place " + n, table, n, {0, 1}, {90, 40}, {10, y}, 26, true);
    h.names[std::size_t(i)] = label("Name " + n, table, "", {0, 1}, {300, 40}, {120, y}, 26, false, TextAnchor::MiddleLeft);
    h.standingsColumn[std::size_t(i)] = label("Reward " + n, table, "", {1, 1}, {200, 40}, {-10, y}, 26, true, TextAnchor::MiddleRight);
    h.column[std::size_t(i)] = label("Column " + n, table, "", {1, 1}, {200, 40}, {-10, y}, 26, true, TextAnchor::MiddleRight);
  }
  // The table node itself stays active, so each heading and cell has to be switched on separately.
  for (GameObject* o : {h.positionHeading, h.nameHeading, h.standingsRewardHeading, h.columnHeading}) o->setActive(false);
  for (int i = 0; i < 6; ++i)
    for (Text* t : {h.places[std::size_t(i)], h.names[std::size_t(i)], h.standingsColumn[std::size_t(i)], h.column[std::size_t(i)]})
      t->gameObject()->setActive(false);
  // The checkpoint race's lines.
  GameObject* lines = kit::node("Checkpoint Lines", h.panel, {0.5f, 1}, {600, 200}, {0, -150});
  // Each line pairs a heading on the left with a value on the right, at 0, -64 and -128. The block
  // starts 30 below the table's top, so it would collide with table rows that are showing.
  h.checkpointsHeading = label("Checkpoints Head", lines, "CHECKPOINTS", {0, 1}, {300, 50}, {0, 0}, 28, true, TextAnchor::MiddleLeft)->gameObject();
  h.checkpoints = label("Checkpoints", lines, "0 / 4", {1, 1}, {250, 50}, {0, 0}, 30, true, TextAnchor::MiddleRight);
  h.timeHeading = label("Time Head", lines, "TIME LEFT", {0, 1}, {300, 50}, {0, -64}, 28, true, TextAnchor::MiddleLeft)->gameObject();
  h.timeTaken = label("Time Taken", lines, "0 sec", {1, 1}, {250, 50}, {0, -64}, 30, true, TextAnchor::MiddleRight);
  h.rewardHeading = label("Reward Head", lines, "REWARD", {0, 1}, {300, 50}, {0, -128}, 28, true, TextAnchor::MiddleLeft)->gameObject();
  h.reward = label("Reward", lines, "", {1, 1}, {250, 50}, {0, -128}, 30, true, TextAnchor::MiddleRight);
  for (GameObject* o : {h.checkpointsHeading, h.checkpoints->gameObject(), h.timeHeading, h.timeTaken->gameObject(),
                        h.rewardHeading, h.reward->gameObject(), h.wonHeading, h.lostHeading, h.anim})
    o->setActive(false);
  // The reveal: four bars under the table.
  for (int i = 0; i < 4; ++i) {
    // Centres run -255, -85, 85 and 255, symmetrical about the middle, with 10 between the bars.
    GameObject* bar = kit::node("Reveal " + std::to_string(i), h.panel, {0.5f, 0}, {160, 8}, {-255 + 170.0f * float(i), 176});
    kit::card(bar, kit::kAccent, 4);
    bar->setActive(false);
    h.revealImages[std::size_t(i)] = bar;
  }
  h.buttonAd = button("Ad", h.panel, "WATCH AD", {0.5f, 0}, {260, 56}, {0, 100}, kit::kQuiet);
  // Hidden separately from the panel, so showing the results does not by itself offer the ad.
  h.buttonAd->setActive(false);
  // Leaving: back to the menu, the same race again, or on to the track selection.
  h.resultMenuButton = button("Menu", h.panel, "MENU", {0.5f, 0}, {230, 64}, {-255, 24}, kit::kQuiet);
  h.retryButton = button("Retry", h.panel, "RETRY", {0.5f, 0}, {230, 64}, {0, 24}, kit::kQuiet);
  h.nextButton = button("Next", h.panel, "NEXT", {0.5f, 0}, {230, 64}, {255, 24});
  h.resultPanel->setActive(false);
}

}  // namespace

RaceHud buildRaceHud() {
  RaceHud h;
  h.canvas = kit::canvas();
  hud(h);
  h.controls = buildDrivingControls(h.canvas, h.nitroButton->getComponent<UIController>());
  pausePanel(h);
  resultPanel(h);
  // Made last, fully opaque and left active, so it covers the whole 1280 by 720 frame from the
  // moment the HUD is built until other code switches it off.
  h.loading = kit::node("Loading", h.canvas, {0.5f, 0.5f}, {1280, 720});
  kit::card(h.loading, {0.04f, 0.05f, 0.07f, 1}, 0);
  label("Text", h.loading, "LOADING", {0.5f, 0.5f}, {600, 80}, {}, 48, true);
  return h;
}

}  // namespace game
