/*
 * Schedules and cancels the freeze by the operation's name, so the string must be the same in all
 * three calls.
 */
#include "game/menus/pause_freeze.h"

#include "engine/core/component.h"
#include "game/menus/buttons_script.h"
#include "game/race/game_controller_script.h"

namespace game {

void schedulePauseFreeze(engine::Behaviour& owner) { owner.invoke("ontimescalezeroqevii", kPauseFreezeDelay); }

// Either behaviour may have the freeze pending; one that doesn't exist is skipped.
void cancelPauseFreezes() {
  if (ButtonsScript::instance) ButtonsScript::instance->cancelInvoke("ontimescalezeroqevii");
  if (GameControllerScript::instance) GameControllerScript::instance->cancelInvoke("ontimescalezeroqevii");
}

}  // namespace game
