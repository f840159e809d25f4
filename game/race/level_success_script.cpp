/*
 * Turns finish-line contacts and mode-specific verdicts into one win or loss, then runs the
 * delayed result sequence. The current race mode picks the path: a plain finish is judged by
 * crossing order, a checkpoint race by checkpoints and clock, and an elimination by a place handed
 * in from outside. The outcome lives in process-wide flags shared with the standings, and a
 * verdict path here first checks that neither flag is set. Each verdict schedules the panel step
 * by name, and that step schedules the interstitial and then the freeze.
 */
#include "game/race/level_success_script.h"

#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/platform/log.h"
#include "engine/ui/graphic.h"
#include "game/ads/ads_manager.h"
#include "game/menus/buttons_script.h"
#include "game/race/game_controller_script.h"
#include "game/race/race_modes.h"
#include "game/race/race_rules.h"
#include "game/race/standings_link.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/car_controller.h"
#include "game/state/saved_state.h"

namespace game {

namespace {
void show(const engine::Ref<engine::GameObject>& go) {
  if (go) go->setActive(true);
}
}  // namespace

// The outcome flags are process-wide and the previous race may have left time stopped and sound
// muted, so all of them are put back before this race can be judged. The player's car is looked up
// just for modes that do not end at the finish line.
void LevelSuccessScript::start() {
  engine::AudioListener::setVolume(1);
  engine::Time::setTimeScale(1);
  game_succed = false;
  game_failed = false;
  Adshow = false;
  IsgameOver = false;
  start_varible = false;
  if (const RaceMode* mode = currentRaceMode(); mode && mode->end != RaceEnd::Finish) myPlayerCar = engine::findWithTag("Player");
}

void LevelSuccessScript::update() {
  const RaceMode* mode = currentRaceMode();
  // This holds on each frame once the clock is at zero, so the request may be raised repeatedly; a
  // decided race turns further verdicts away.
  if (mode && mode->end == RaceEnd::ClockLead && GameControllerScript::timeLeft <= 0) raiseElimination(myPlayerCar.get());
}

void LevelSuccessScript::onTriggerEnter(engine::Collider& other) {
  // The tag and the driver are read from the root object, because the collider that touches the
  // line may sit on a child of the car.
  engine::GameObject* root = other.transform()->root()->gameObject();
  if (root->compareTag("Enemy")) {
    // A driver over the line drives on with its last inputs and may come round again: it counts once.
    if (const auto* driver = root->getComponent<AICarController>(); driver && driver->triggercrossed) return;
    // Starting from 1, the count is the place the player would take by crossing now: after two
    // opponents it is 3.
    playerPosition += 1;
    const auto stopped = engine::callOperation("AICarController.setEndBool", root, {});
    if (!stopped.ok) engine::logOnce("finish.setEndBool", spdlog::level::warn, "finish: " + stopped.error);
  } else if (root->compareTag("Player")) {
    const RaceMode* mode = currentRaceMode();
    // In a bonus-lead race the player may cross the line without ending anything.
    if (!mode || mode->end != RaceEnd::BonusLead) LevelComplete();
  }
}

// Routes the player's crossing by mode. Checkpoint races go to their own verdict, and modes ending
// in neither way are left undecided here. The crossing order is read at this moment, so opponents
// arriving later cannot change the result.
void LevelSuccessScript::LevelComplete() {
  const RaceMode* mode = currentRaceMode();
  if (!mode) return;
  if (mode->end == RaceEnd::CheckpointsClock) return CheckPointLevelComplete();
  if (mode->end != RaceEnd::Finish || decided()) return;
  decide(rules::classicWon(playerPosition));
  show(anim);
  invoke("ShowSuccessPanel", 1);
}

// The readouts and the verdict use the same checkpoint total and remaining time, so the panel
// shows the figures that decided the race.
void LevelSuccessScript::CheckPointLevelComplete() {
  if (IsgameOver || decided()) return;
  invoke("ShowSuccessPanel", 1);
  show(CheckPointsHead);
  if (noofCheckPointsText) noofCheckPointsText->gameObject()->setActive(true);
  show(timeTakenHead);
  if (TimeTaken) TimeTaken->gameObject()->setActive(true);
  if (noofCheckPointsText) noofCheckPointsText->text = rules::checkpointsReadout(totalGetCheckPoints);
  if (TimeTaken) TimeTaken->text = rules::timeTakenReadout(GameControllerScript::timeLeft);
  decide(rules::checkpointsWon(totalGetCheckPoints, GameControllerScript::timeLeft));
  IsgameOver = true;
}

// Place 1 wins, a higher place loses, and a place below 1 or an already decided race gives false
// with nothing changed. The flag is set before the panel step is scheduled, because that step
// reads it to choose the win or loss branch.
bool LevelSuccessScript::EliminationVerdict(int place) {
  if (place < 1 || decided()) return false;
  if (place > 1) {
    game_failed = true;
    if (myPlayerCar)
      if (auto* car = myPlayerCar->getComponent<CarController>()) car->setEnabled(false);
    ShowLevelCompleteDialogElemination();
    show(levelfailhead);
  } else {
    game_succed = true;
    unlock();
    ShowLevelCompleteDialogElemination();
    show(levelclearHead);
  }
  return true;
}

void LevelSuccessScript::ShowLevelCompleteDialogElemination() { invoke("ShowSuccessPanel", 1); }

void LevelSuccessScript::ShowSuccessPanel() {
  // The sequence starts once per object, even if the panel step is called again; the panel
  // activation below stays outside this guard.
  if (!Adshow) {
    Adshow = true;
    ButtonsScript* buttons = ButtonsScript::instance.get();
    if (game_succed) {
      // Delays count from this step, which itself runs 1 s after the verdict. The interstitial at
      // 1.2 is placed ahead of the freeze at 1.3, so it is requested while time still runs.
      invoke("onlevelcompleteadsqev", 1.2f);
      if (buttons) buttons->compeleteboolqev = true;
      invoke("ontimescalezeroqev", 1.3f);
      engine::AudioListener::setVolume(0);
    } else if (game_failed) {
      if (buttons) buttons->failboolqev = true;
      levelfailcount = saved::drop1().get(0) + 1;
      // The stored loss counter wraps at two: from 0 a loss stores 1, and the next loss reaches 2
      // and stores 0. The field keeps the unwrapped value, here 2.
      saved::drop1().set(levelfailcount >= 2 ? 0 : levelfailcount);
      invoke("onlevelfailadsqev", 1.2f);
      invoke("ontimescalezeroqev", 1.3f);
      engine::AudioListener::setVolume(0);
    }
  }
  // The parent is what gets shown; without a panel or a parent the sequence above still runs.
  if (Panel)
    if (engine::Transform* parent = Panel->transform()->parent()) parent->gameObject()->setActive(true);
}

void LevelSuccessScript::onlevelcompleteadsqev() {
  AdsManager::instance().ShowArdoIntersitial();
  show(buttonAd);
}
void LevelSuccessScript::onlevelfailadsqev() {
  AdsManager::instance().ShowArdoIntersitial();
  show(buttonAd);
}
// Time stays stopped until something sets the scale again, as start() does for the next race.
void LevelSuccessScript::ontimescalezeroqev() { engine::Time::setTimeScale(0); }

void LevelSuccessScript::decide(bool won) {
  if (won) {
    game_succed = true;
    show(levelclearHead);
    unlock();
  } else {
    game_failed = true;
    show(levelfailhead);
  }
}

// The mode supplies the save key, so progress is kept per key; a key never written counts as 0.
void LevelSuccessScript::unlock() {
  const RaceMode* mode = currentRaceMode();
  if (!mode) return;
  const IntKey key = mode->unlockKey();
  key.set(rules::unlockedAfterWin(key.get(0), ButtonsScript::Levels));
}

// Delayed calls such as the panel step name their targets by these strings, so renaming an
// operation means changing both places.
VELKARO_REGISTER(LevelSuccessScript) {
  r.field("anim", &LevelSuccessScript::anim);
  r.field("totalGetCheckPoints", &LevelSuccessScript::totalGetCheckPoints);
  r.field("myPlayerCar", &LevelSuccessScript::myPlayerCar);
  r.field("noofCheckPointsText", &LevelSuccessScript::noofCheckPointsText);
  r.field("TimeTaken", &LevelSuccessScript::TimeTaken);
  r.field("CheckPointsHead", &LevelSuccessScript::CheckPointsHead);
  r.field("timeTakenHead", &LevelSuccessScript::timeTakenHead);
  r.field("buttonAd", &LevelSuccessScript::buttonAd);
  r.field("playerPosition", &LevelSuccessScript::playerPosition);
  r.field("Panel", &LevelSuccessScript::Panel);
  r.field("levelclearHead", &LevelSuccessScript::levelclearHead);
  r.field("levelfailhead", &LevelSuccessScript::levelfailhead);
  r.field("levelfailcount", &LevelSuccessScript::levelfailcount);
  r.field("Adshow", &LevelSuccessScript::Adshow);
  r.field("IsgameOver", &LevelSuccessScript::IsgameOver);
  r.op("LevelComplete", &LevelSuccessScript::LevelComplete);
  r.op("CheckPointLevelComplete", &LevelSuccessScript::CheckPointLevelComplete);
  r.op("ShowSuccessPanel", &LevelSuccessScript::ShowSuccessPanel);
  r.op("ShowLevelCompleteDialogElemination", &LevelSuccessScript::ShowLevelCompleteDialogElemination);
  r.op("onlevelcompleteadsqev", &LevelSuccessScript::onlevelcompleteadsqev);
  r.op("onlevelfailadsqev", &LevelSuccessScript::onlevelfailadsqev);
  r.op("ontimescalezeroqev", &LevelSuccessScript::ontimescalezeroqev);
  r.op("EliminationVerdict", &LevelSuccessScript::EliminationVerdict);
}

}  // namespace game
