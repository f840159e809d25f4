/*
 * Runs the main menu's panels, volume sliders, back key and share action. start picks the opening
 * panel from the process-wide levelSelection and loads the stored volumes into the sliders; from
 * then on update copies the sliders to the sources and the store every frame. The button handlers
 * mostly set flags, which backKeyBlocked combines to decide whether the back key may reach the
 * quit dialog. A new panel that should hold the back key needs its flag both there and in start's
 * reset.
 */
#include "game/menus/mainmenuscruptad.h"

#include <spdlog/spdlog.h>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/links.h"
#include "engine/ui/slider.h"
#include "game/menus/buttons_script.h"
#include "game/menus/menu_settings.h"
#include "game/menus/share_sheet.h"
#include "game/state/saved_state.h"

namespace game {

namespace {

// An unset reference is skipped, so a scene may leave out panels it does not have.
void setActive(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

// Null when the object is unset or carries no AudioSource; the slider functions test for that
// before they set a volume.
engine::AudioSource* sourceOn(const engine::Ref<engine::GameObject>& o) {
  return o ? o->getComponent<engine::AudioSource>() : nullptr;
}

}  // namespace

void Mainmenuscruptad::start() {
  isSetting = isfeedback = isQuit = moregamesbool = false;
  // These two flags are process-wide and would otherwise carry over from the last visit to the
  // menu, leaving the back key blocked.
  isStoreSelection = false;
  IsversionOpen = false;
  instance = this;
  // levelSelection is the flag, levelselection the panel; the names differ only in case.
  if (!levelSelection) {
    setActive(mainmenupanel, true);
    for (auto* o : {&carshowroompanel, &modeselectionpanel, &shopModels, &carspecs, &levelselection}) setActive(*o, false);
  } else {
    for (auto* o : {&mainmenupanel, &carshowroompanel, &carspecs, &modeselectionpanel, &shopModels}) setActive(*o, false);
    setActive(levelselection, true);
    setActive(Canvas, false);
    setActive(DailyRewardPanel, false);
    if (ButtonsScript::instance) ButtonsScript::instance->panelssettingsqev();
    // Both are switched off again after the call, so they end up hidden whatever panelssettingsqev
    // did to them.
    setActive(DailyRewardPanel, false);
    setActive(Canvas, false);
  }
  musicAS = sourceOn(musicaudioSource);
  soundAS = sourceOn(soundaudioSource);
  // The stored values must be in the sliders before the first update, which writes the sliders
  // back to the store and would replace the player's volume with the scene's.
  if (musicSlider) musicSlider->value = saved::musicVol().get(1);
  if (soundSlider) soundSlider->value = saved::soundVol().get(1);
}

bool Mainmenuscruptad::backKeyBlocked() const {
  // isQuit is left out on purpose of the key: with the quit dialog open, the back key must still
  // get through to close it.
  return isSetting || isfeedback || isStoreSelection || levelSelection || IsversionOpen || moregamesbool;
}

void Mainmenuscruptad::update() {
  // The sliders come before the early return, so they keep working while a panel blocks the back
  // key.
  musicSliderftn();
  soundSliderftn();
  if (!engine::Input::backPressed() || backKeyBlocked()) return;
  // The first back press opens the dialog and the next one closes it; quitting itself takes
  // onquitgameyesss.
  if (!isQuit) {
    spdlog::info("quit");
    onquitgame();
  } else {
    onquitgameNooooo();
  }
}

// While the slider exists it decides the volume: a value that other code puts into the source or
// the store is overwritten on the next frame. Without a source the setting is still stored.
void Mainmenuscruptad::musicSliderftn() {
  if (!musicSlider) return;
  if (musicAS) musicAS->setVolume(musicSlider->value);
  saved::musicVol().set(musicSlider->value);
}

// Works like musicSliderftn, with its own slider, source and key.
void Mainmenuscruptad::soundSliderftn() {
  if (!soundSlider) return;
  if (soundAS) soundAS->setVolume(soundSlider->value);
  saved::soundVol().set(soundSlider->value);
}

void Mainmenuscruptad::onquitgame() {
  setActive(quitpanel, true);
  isQuit = true;
  setActive(buttonad, true);
}
void Mainmenuscruptad::onquitgameyesss() { engine::Application::quit(); }
void Mainmenuscruptad::onquitgameNooooo() {
  setActive(quitpanel, false);
  isQuit = false;
}
// The flag and the panel must change together, or the back key would stay blocked with no panel in
// view, or open the quit dialog over this one.
void Mainmenuscruptad::onfeedbackpanelon() {
  isfeedback = true;
  setActive(feedbackpanel, true);
}
void Mainmenuscruptad::onfeedbackpaneloff() {
  setActive(feedbackpanel, false);
  isfeedback = false;
}
// Only the flag changes here; settingPanel itself is not touched.
void Mainmenuscruptad::openSettingPanelftn() { isSetting = true; }
void Mainmenuscruptad::offSetting() { isSetting = false; }
// Blocks the back key until the flag is cleared, at the latest by start when the menu scene loads
// again.
void Mainmenuscruptad::playClicked() { isStoreSelection = true; }
void Mainmenuscruptad::openMoreGamePanelftn() { moregamesbool = true; }
void Mainmenuscruptad::closeMoreGamePanelftn() { moregamesbool = false; }
void Mainmenuscruptad::MoreGamesftn() {
  // Opening the link also ends the more-games state, so the back key works when the player
  // returns.
  engine::openLink(storeDeveloperPage());
  moregamesbool = false;
}
void Mainmenuscruptad::OpenDailyRewardPanelFtn() {
  // The panel and Canvas are switched on as a pair, just as start hides both for the track
  // selection.
  setActive(DailyRewardPanel, true);
  setActive(Canvas, true);
}

void Mainmenuscruptad::sharebtnftn() { startRoutine(shareRoutine()); }

engine::Routine Mainmenuscruptad::shareRoutine() {
  // Waits until the frame is finished, so the share sheet does not start inside the button's own
  // call.
  co_await engine::EndOfFrame{};
  ShareIntent intent;
  intent.subject = "Velkaro";
  intent.text = storeGamePage();
  intent.chooserTitle = "Share Via";
  ShareSheet::startActivity(intent);
}

VELKARO_REGISTER(Mainmenuscruptad) {
  r.field("mainmenupanel", &Mainmenuscruptad::mainmenupanel);
  r.field("carshowroompanel", &Mainmenuscruptad::carshowroompanel);
  r.field("modeselectionpanel", &Mainmenuscruptad::modeselectionpanel);
  r.field("levelselection", &Mainmenuscruptad::levelselection);
  r.field("DailyRewardPanel", &Mainmenuscruptad::DailyRewardPanel);
  r.field("Canvas", &Mainmenuscruptad::Canvas);
  r.field("buttonad", &Mainmenuscruptad::buttonad);
  r.field("isSetting", &Mainmenuscruptad::isSetting);
  r.field("isfeedback", &Mainmenuscruptad::isfeedback);
  r.field("isQuit", &Mainmenuscruptad::isQuit);
  r.field("moregamesbool", &Mainmenuscruptad::moregamesbool);
  r.field("feedbackpanel", &Mainmenuscruptad::feedbackpanel);
  r.field("continueint", &Mainmenuscruptad::continueint);
  r.field("quitpanel", &Mainmenuscruptad::quitpanel);
  r.field("settingPanel", &Mainmenuscruptad::settingPanel);
  r.field("ispaused", &Mainmenuscruptad::ispaused);
  r.field("shopModels", &Mainmenuscruptad::shopModels);
  r.field("carspecs", &Mainmenuscruptad::carspecs);
  r.field("musicaudioSource", &Mainmenuscruptad::musicaudioSource);
  r.field("soundaudioSource", &Mainmenuscruptad::soundaudioSource);
  r.field("musicSlider", &Mainmenuscruptad::musicSlider);
  r.field("soundSlider", &Mainmenuscruptad::soundSlider);
  r.field("musicAS", &Mainmenuscruptad::musicAS);
  r.field("soundAS", &Mainmenuscruptad::soundAS);
  r.op("musicSliderftn", &Mainmenuscruptad::musicSliderftn);
  r.op("soundSliderftn", &Mainmenuscruptad::soundSliderftn);
  r.op("onquitgame", &Mainmenuscruptad::onquitgame);
  r.op("onquitgameyesss", &Mainmenuscruptad::onquitgameyesss);
  r.op("onquitgameNooooo", &Mainmenuscruptad::onquitgameNooooo);
  r.op("onfeedbackpanelon", &Mainmenuscruptad::onfeedbackpanelon);
  r.op("onfeedbackpaneloff", &Mainmenuscruptad::onfeedbackpaneloff);
  r.op("openSettingPanelftn", &Mainmenuscruptad::openSettingPanelftn);
  r.op("offSetting", &Mainmenuscruptad::offSetting);
  r.op("playClicked", &Mainmenuscruptad::playClicked);
  r.op("openMoreGamePanelftn", &Mainmenuscruptad::openMoreGamePanelftn);
  r.op("closeMoreGamePanelftn", &Mainmenuscruptad::closeMoreGamePanelftn);
  r.op("MoreGamesftn", &Mainmenuscruptad::MoreGamesftn);
  r.op("OpenDailyRewardPanelFtn", &Mainmenuscruptad::OpenDailyRewardPanelFtn);
  r.op("sharebtnftn", &Mainmenuscruptad::sharebtnftn);
  r.op("onfeedbackpanelyeesss", &Mainmenuscruptad::onfeedbackpanelyeesss);
  r.op("playbtnClick", &Mainmenuscruptad::playbtnClick);
}

}  // namespace game
