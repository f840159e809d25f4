// The menus' settings of the build: the hidden unlock code, the feedback address, the publisher's
// store name and the store's host, and the store and mail addresses built from them.
//
//   [cheats] unlock_code = "Qim"                       typed into the settings' code field
//   [links]  feedback_address = "feedback@velkaro.example", publisher = "Velkaro Games"
//   [net]    store_host = "https://store.velkaro.example"  (the engine's; read here)
//
// The developer page is STORE/store/apps/developer?id=PUBLISHER, the game's page
// STORE/store/apps/details?id=PACKAGE ([app] package), each id percent-encoded.
#pragma once

#include <string>

namespace engine {
class Settings;
class SettingsSchema;
}  // namespace engine

namespace game {

struct MenuSettings {
  std::string unlockCode = "Qim";
  std::string feedbackAddress = "feedback@velkaro.example";
  std::string publisher = "Velkaro Games";
  std::string storeHost = "https://store.velkaro.example";

  // The values the game reads; starts at the defaults above, the runner applies the file.
  static MenuSettings& instance();
};

void declareMenuSettings(engine::SettingsSchema& schema);
void applyMenuSettings(const engine::Settings& settings, MenuSettings& menus = MenuSettings::instance());

// The store pages.
std::string storeDeveloperPage();
std::string storeGamePage();

}  // namespace game
