/*
 * Hands the settings schema and the settings on to the vehicle and menu functions; a new section
 * needs both calls.
 */
#include "game/game_settings.h"

#include "game/menus/menu_settings.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace game {

void declareGameSettings(engine::SettingsSchema& schema) {
  declareVehicleSettings(schema);
  declareMenuSettings(schema);
}

void applyGameSettings(const engine::Settings& settings) {
  applyVehicleSettings(settings);
  applyMenuSettings(settings);
}

}  // namespace game
