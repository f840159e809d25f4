/*
 * Handles the button presses of the menu and race scenes and passes the outcome on through shared
 * values. The selection methods set the mode and track, which the delayed race start reads about
 * three seconds after the press. Scene moves leave WhichScene and levelSelection behind for the
 * menu that loads next, while the three race flags are read through `instance`. Pause and Resume
 * are a pair: Resume has to undo both what Pause did at once and what it only scheduled. The
 * control mode is read from storage in start and written back by every update.
 */
#include "game/menus/buttons_script.h"

#include <spdlog/spdlog.h>

#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/platform/application.h"
#include "engine/platform/links.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_manager.h"
#include "game/menus/level_loader.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/menus/menu_settings.h"
#include "game/menus/pause_freeze.h"
#include "game/race/game_controller_script.h"
#include "game/race/standings_link.h"
#include "game/scenes/scene_table.h"
#include "game/state/saved_state.h"

namespace game {

namespace {

engine::SceneManager& scenes() { return engine::Engine::current().scenes(); }

// White from the components (1, 1, 255, 255): above 1 saturates, so the button shows untinted.
const engine::Color kTintWhite{1, 1, 255, 255};
// Black marks the chosen one of the two sound buttons, white the other; the alpha of 1 keeps the
// black button opaque.
const engine::Color kTintBlack{0, 0, 0, 1};

// A missing or unassigned image is skipped, so a scene without the sound buttons can still call
// SoundOn and SoundOff.
void tint(const std::vector<engine::Ref<engine::Image>>& images, std::size_t i, engine::Color c) {
  if (i < images.size() && images[i]) images[i]->color = c;
}

void setActive(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

// The comparison is exact: case and surrounding blanks count.
bool isUnlockCode(std::string_view text) { return text == MenuSettings::instance().unlockCode; }

// Each newly loaded scene's handler takes over `instance` here and starts with the race neither
// complete nor lost.
void ButtonsScript::awake() {
  instance = this;
  compeleteboolqev = false;
  failboolqev = false;
}

void ButtonsScript::start() {
  engine::AudioListener::setVolume(1);
  // Only the look of the sound buttons is restored here, and only in the menu. With nothing
  // stored, or a value other than 0 and 1, they stay as the scene has them.
  if (engine::activeSceneIndex() == kMenuScene && saved::sound().exists()) {
    const int stored = saved::sound().get(0);
    if (stored == 1) {
      setActive(game_sound, true);
      tint(sound, 0, kTintBlack);
      tint(sound, 1, kTintWhite);
    } else if (stored == 0) {
      setActive(game_sound, false);
      tint(sound, 1, kTintBlack);
      tint(sound, 0, kTintWhite);
    }
  }
  // This must run before the first update, which writes indexvalue back under the same key and
  // would otherwise overwrite the stored mode. Without a stored mode it is 0, the buttons.
  indexvalue = saved::controlmode(controlmode).get(0);
  // A scene left while paused would otherwise pass its time scale of 0 on to this one.
  engine::Time::setTimeScale(1);
  // Multiplying first keeps the whole-number result close: 6 px at 420 dpi gives 6 * 420 / 210 =
  // 12, and at 160 dpi 960 / 210 = 4. A basePPI of 0 would divide by zero, so baseTH is then used
  // unscaled.
  dragTH = basePPI != 0 ? baseTH * int(engine::Screen::dpi()) / basePPI : baseTH;
  // The threshold takes effect only when the event system sits on this same object.
  if (auto* events = getComponent<engine::EventSystem>()) events->pixelDragThreshold = dragTH;
}

void ButtonsScript::update() {
  saved::controlmode(controlmode).set(indexvalue);
  if (score_text) score_text->text = std::to_string(saved::coins().get(0)) + " $ ";
  // Everything below belongs to the countdown and runs only while its text exists.
  if (!startText) return;
  timeLeft -= engine::Time::deltaTime();
  // Halves go to the even number: 2.5 and 1.5 both show "2", and 0.5 shows "0".
  startText->text = std::to_string(engine::Mathf::roundToIntHalfEven(timeLeft));
  // The text goes once the time is below 0, so the "0" stays up for about the last half second.
  if (timeLeft < 0) engine::destroy(startText.get());
  if (engine::Input::backPressed())
    if (engine::GameObject* canvas = engine::findGameObject("Canvas"); canvas && canvas->transform()->childCount() > 1)
      canvas->transform()->getChild(1)->gameObject()->setActive(true);
}

// Scene moves --------------------------------------------------------------------------------

void ButtonsScript::LoadMainScene() {
  // These two values outlive the scene change and tell the menu to open on its main page; Continue
  // sets the opposite pair to return to the track selection.
  LevelLoader::WhichScene = "Main";
  Mainmenuscruptad::levelSelection = false;
  scenes().loadScene(kMenuScene);
  pauseboolqev = false;
  engine::AudioListener::setVolume(1);
}

void ButtonsScript::Continue() {
  engine::Time::setTimeScale(1);
  // "Level" also makes gridLayoutScript refresh its track buttons in every update.
  LevelLoader::WhichScene = "Level";
  Mainmenuscruptad::levelSelection = true;
  compeleteboolqev = false;
  failboolqev = false;
  scenes().loadScene(kMenuScene);
}

// Reloading the active scene by name serves the normal races and the duel alike. The time scale is
// put back first because a restart can come from the frozen pause panel.
void ButtonsScript::Restart() {
  engine::Time::setTimeScale(1);
  scenes().loadScene(scenes().activeName());
  pauseboolqev = false;
  engine::AudioListener::setVolume(1);
}

// Only notes the track index; the race is loaded later by LoadLevelonNextbtn.
void ButtonsScript::LoadLevl(int LevelNo) { Levels = LevelNo; }

bool ButtonsScript::raceStartPending() const { return startRequested_; }

void ButtonsScript::LoadLevelonNextbtn() {
  // A second press while the first start runs would load the race twice (and restart it).
  if (startRequested_) return;
  // Stays set through both delays and is cleared only when the load is refused, so a later press
  // can try again.
  startRequested_ = true;
  invoke("showadHere", 1);
}

// Second step of the race start, 1 s after the press. In the editor the advert is left out, but
// the 2 s wait before loading stays the same.
void ButtonsScript::showadHere() {
  if (!engine::Application::isEditor()) AdsManager::instance().ShowArdoIntersitial();
  invoke("onloadingadsssssss", 2);
}

// Last step of the race start. Mode 4 has its own scene and starts at track 0 whatever LoadLevl
// set; the other modes share the race scene. Mode and track are read now, not at the press, so a
// change during the delay still counts.
void ButtonsScript::onloadingadsssssss() {
  int scene = kRaceScene;
  if (GameControllerScript::whichlevel == 4) {
    Levels = 0;
    scene = kDuelScene;
  }
  if (!scenes().loadSceneAsync(scene)) startRequested_ = false;
}

// Selection ----------------------------------------------------------------------------------

void ButtonsScript::CategorySelection(int Category) { GameControllerScript::whichlevel = Category; }

// Shows the panel of the stored mode and hides the other three: a stored 3 leaves only
// checkpointlevelsgo active. A value outside 1 to 4 changes no panel, which also keeps the array
// index below in range.
void ButtonsScript::panelssettingsqev() {
  const int last = saved::whichlevel().get(0);
  if (last < 1 || last > 4) return;
  const engine::Ref<engine::GameObject>* panels[] = {&classiclevelsgo, &Eliminationlevelsgo, &checkpointlevelsgo,
                                                     &deullevslsgo};
  // Modes count from 1 and the array from 0, so the order of `panels` must follow the mode
  // numbers.
  for (int mode = 1; mode <= 4; ++mode) setActive(*panels[mode - 1], mode == last);
}

// Pause ----------------------------------------------------------------------------------------

void ButtonsScript::Pause() {
  saved::continuegame().set(0);
  pauseboolqev = true;
  invoke("onlevelpauseadsqev", 0.2f);
  engine::AudioListener::setVolume(0);
  // The freeze is scheduled, not applied here, which leaves the advert call above time to run
  // first.
  schedulePauseFreeze(*this);
  // The player's stats (near misses, top speed) come with the standings in the classic and
  // elimination races.
  if (GameControllerScript::whichlevel == 1 || GameControllerScript::whichlevel == 2) callStandings("neardisplayText");
}

// Requests the same advert and advert button as Pause, without pausing the race.
void ButtonsScript::Addshow() { invoke("onlevelpauseadsqev", 0.2f); }

void ButtonsScript::onlevelpauseadsqev() {
  if (!engine::Application::isEditor()) AdsManager::instance().ShowKorraAd();
  setActive(buttonAd, true);
}

void ButtonsScript::ontimescalezeroqevii() { engine::Time::setTimeScale(0); }

void ButtonsScript::Resume() {
  engine::AudioListener::setVolume(1);
  engine::Time::setTimeScale(1);
  pauseboolqev = false;
  saved::continuegame().set(0);
  // A freeze or a pause advert still pending would freeze the resumed game with no panel up.
  cancelPauseFreezes();
  cancelInvoke("onlevelpauseadsqev");
}

// Sound and control modes -------------------------------------------------------------------

void ButtonsScript::SoundOn() {
  saved::sound().set(1);
  engine::AudioListener::setVolume(0);
  setActive(game_sound, true);
  tint(sound, 0, kTintBlack);
  tint(sound, 1, kTintWhite);
}

void ButtonsScript::SoundOff() {
  saved::sound().set(0);
  engine::AudioListener::setVolume(1);
  setActive(game_sound, false);
  tint(sound, 1, kTintBlack);
  tint(sound, 0, kTintWhite);
}

// Shared by the three mode buttons. Nothing is saved here: the next update stores indexvalue.
void ButtonsScript::setMode(int mode) {
  indexvalue = mode;
  spdlog::info("changed control {}", mode);
  checkControlPref();
}
void ButtonsScript::UI() { setMode(0); }
void ButtonsScript::Tilting() { setMode(1); }
void ButtonsScript::Steering() { setMode(2); }

void ButtonsScript::checkControlPref() {
  // Any mode other than 0 and 1 counts as 2, so one marker is picked even for an unexpected value.
  const std::size_t shown = indexvalue == 0 ? 0 : indexvalue == 1 ? 1 : 2;
  for (std::size_t i = 0; i < Controller.size(); ++i) {
    engine::Image* button = Controller[i].get();
    // An empty slot or a button without a marker child is skipped, because getChild(0) needs at
    // least one child.
    if (!button || button->transform()->childCount() == 0) continue;
    button->transform()->getChild(0)->gameObject()->setActive(i == shown);
  }
}

// The rest ---------------------------------------------------------------------------------

void ButtonsScript::CheckUnlockCode(engine::Ref<engine::InputField> field) {
  if (!field || !isUnlockCode(field->text)) return;
  // Sets every mode's unlock number to 10, replacing what was there. The grid opens track i while
  // i is at most that number, so tracks 0 to 10 become open.
  for (int mode = 1; mode <= kModeCount; ++mode) saved::unlock(mode).set(10);
}

void ButtonsScript::More() { engine::openLink(storeDeveloperPage()); }
void ButtonsScript::Rateit() { engine::openLink(storeGamePage()); }
void ButtonsScript::yes() { engine::Application::quit(); }

// The delayed calls above name their methods by text ("showadHere", "onloadingadsssssss",
// "onlevelpauseadsqev"); keep those texts and the names here the same when renaming.
VELKARO_REGISTER(ButtonsScript) {
  r.field("timeLeft", &ButtonsScript::timeLeft);
  r.field("startText", &ButtonsScript::startText);
  r.field("IsGameStart", &ButtonsScript::IsGameStart);
  r.field("baseTH", &ButtonsScript::baseTH);
  r.field("basePPI", &ButtonsScript::basePPI);
  r.field("dragTH", &ButtonsScript::dragTH);
  r.field("Controller", &ButtonsScript::Controller);
  r.field("controlmode", &ButtonsScript::controlmode);
  r.field("score_text", &ButtonsScript::score_text);
  r.field("game_sound", &ButtonsScript::game_sound);
  r.field("car_cam", &ButtonsScript::car_cam);
  r.field("sound", &ButtonsScript::sound);
  r.field("classiclevelsgo", &ButtonsScript::classiclevelsgo);
  r.field("Eliminationlevelsgo", &ButtonsScript::Eliminationlevelsgo);
  r.field("checkpointlevelsgo", &ButtonsScript::checkpointlevelsgo);
  r.field("deullevslsgo", &ButtonsScript::deullevslsgo);
  r.field("buttonAd", &ButtonsScript::buttonAd);
  r.field("compeleteboolqev", &ButtonsScript::compeleteboolqev);
  r.field("failboolqev", &ButtonsScript::failboolqev);
  r.field("pauseboolqev", &ButtonsScript::pauseboolqev);
  r.op("LoadMainScene", &ButtonsScript::LoadMainScene);
  r.op("Continue", &ButtonsScript::Continue);
  r.op("Restart", &ButtonsScript::Restart);
  r.op("LoadLevl", &ButtonsScript::LoadLevl);
  r.op("LoadLevelonNextbtn", &ButtonsScript::LoadLevelonNextbtn);
  r.op("showadHere", &ButtonsScript::showadHere);
  r.op("onloadingadsssssss", &ButtonsScript::onloadingadsssssss);
  r.op("CategorySelection", &ButtonsScript::CategorySelection);
  r.op("panelssettingsqev", &ButtonsScript::panelssettingsqev);
  r.op("Pause", &ButtonsScript::Pause);
  r.op("Addshow", &ButtonsScript::Addshow);
  r.op("onlevelpauseadsqev", &ButtonsScript::onlevelpauseadsqev);
  r.op("ontimescalezeroqevii", &ButtonsScript::ontimescalezeroqevii);
  r.op("Resume", &ButtonsScript::Resume);
  r.op("SoundOn", &ButtonsScript::SoundOn);
  r.op("SoundOff", &ButtonsScript::SoundOff);
  r.op("UI", &ButtonsScript::UI);
  r.op("Tilting", &ButtonsScript::Tilting);
  r.op("Steering", &ButtonsScript::Steering);
  r.op("checkControlPref", &ButtonsScript::checkControlPref);
  r.op("CheckUnlockCode", &ButtonsScript::CheckUnlockCode);
  r.op("More", &ButtonsScript::More);
  r.op("Rateit", &ButtonsScript::Rateit);
  r.op("yes", &ButtonsScript::yes);
}

}  // namespace game
