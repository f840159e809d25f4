// The game's own settings sections of config/velkaro.toml, declared and applied in one place for the
// program and for the checks of the file: [vehicle] (vehicle_settings.h), [cheats] and [links]
// (menu_settings.h).
#pragma once

namespace engine {
class Settings;
class SettingsSchema;
}  // namespace engine

namespace game {

void declareGameSettings(engine::SettingsSchema& schema);
void applyGameSettings(const engine::Settings& settings);

}  // namespace game
