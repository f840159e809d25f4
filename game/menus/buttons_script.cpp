#include "game/menus/buttons_script.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "game/ads/ads_manager.h"
#include "game/menus/pause_freeze.h"
#include "game/race/game_controller_script.h"
#include "game/race/standings_link.h"
#include "game/state/saved_state.h"

namespace game {

void ButtonsScript::awake() {
  instance = this;
  compeleteboolqev = false;
  failboolqev = false;
}

void ButtonsScript::start() {
  engine::AudioListener::setVolume(1);
  engine::Time::setTimeScale(1);
}

void ButtonsScript::Pause() {
  saved::continuegame().set(0);
  pauseboolqev = true;
  invoke("onlevelpauseadsqev", 0.2f);
  engine::AudioListener::setVolume(0);
  schedulePauseFreeze(*this);
  // The player's stats (near misses, top speed) come with the standings in the classic and
  // elimination races.
  if (GameControllerScript::whichlevel == 1 || GameControllerScript::whichlevel == 2)
    callStandings("neardisplayText");
}

void ButtonsScript::onlevelpauseadsqev() {
  AdsManager::instance().ShowKorraAd();
  if (buttonAd) buttonAd->setActive(true);
}

void ButtonsScript::ontimescalezeroqevii() { engine::Time::setTimeScale(0); }

void ButtonsScript::Resume() {
  engine::AudioListener::setVolume(1);
  engine::Time::setTimeScale(1);
  pauseboolqev = false;
  saved::continuegame().set(0);
  cancelPauseFreezes();
}

VELKARO_REGISTER(ButtonsScript) {
  r.field("buttonAd", &ButtonsScript::buttonAd);
  r.field("compeleteboolqev", &ButtonsScript::compeleteboolqev);
  r.field("failboolqev", &ButtonsScript::failboolqev);
  r.field("pauseboolqev", &ButtonsScript::pauseboolqev);
  r.op("Pause", &ButtonsScript::Pause);
  r.op("onlevelpauseadsqev", &ButtonsScript::onlevelpauseadsqev);
  r.op("ontimescalezeroqevii", &ButtonsScript::ontimescalezeroqevii);
  r.op("Resume", &ButtonsScript::Resume);
}

}  // namespace game
