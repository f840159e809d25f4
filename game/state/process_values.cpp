#include "game/state/process_values.h"

#include "game/ads/ad_initialize.h"
#include "game/garage/car_selection.h"
#include "game/menus/buttons_script.h"
#include "game/menus/level_loader.h"
#include "game/menus/load_main_menu_script.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/menus/myvolume.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/player_postion_script.h"

namespace game {

void resetProcessWideValues() {
  GameControllerScript::resetProcessWideValues();
  LevelSuccessScript::resetProcessWideValues();
  PlayerPostionScript::resetProcessWideValues();
  ButtonsScript::resetProcessWideValues();
  LevelLoader::resetProcessWideValues();
  Mainmenuscruptad::resetProcessWideValues();
  loadMainMenuScript::resetProcessWideValues();
  myvolume::resetProcessWideValues();
  car_selection::resetProcessWideValues();
  adInitialize::resetProcessWideValues();
}

}  // namespace game
