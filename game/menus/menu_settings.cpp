/*
 * Carries the build's settings into one shared struct and puts the store links together from it.
 * The declared defaults come from the struct's own initial values, loaded settings then overwrite
 * them, and the page builders read the struct at each call, so a link follows the values applied
 * by then.
 */
#include "game/menus/menu_settings.h"

#include "engine/platform/application.h"
#include "engine/platform/links.h"
#include "engine/platform/settings.h"

namespace game {

MenuSettings& MenuSettings::instance() {
  static MenuSettings settings;
  return settings;
}

void declareMenuSettings(engine::SettingsSchema& schema) {
  // A fresh struct rather than instance(), so values applied earlier can't turn into the defaults.
  const MenuSettings d;
  schema.declare("cheats", "unlock_code", d.unlockCode, "typed into the settings' code field, it opens every track");
  schema.declare("links", "feedback_address", d.feedbackAddress, "where the feedback mail goes");
  schema.declare("links", "publisher", d.publisher, "the publisher's name on the store (its developer page)");
}

void applyMenuSettings(const engine::Settings& settings, MenuSettings& menus) {
  menus.unlockCode = settings.getString("cheats.unlock_code");
  menus.feedbackAddress = settings.getString("links.feedback_address");
  menus.publisher = settings.getString("links.publisher");
  menus.storeHost = settings.getString("net.store_host");
}

std::string storeDeveloperPage() {
  const MenuSettings& s = MenuSettings::instance();
  // Encoding keeps a space from breaking the query: "Velkaro Games" goes in as Velkaro%20Games.
  return s.storeHost + "/store/apps/developer?id=" + engine::percentEncode(s.publisher);
}

std::string storeGamePage() {
  return MenuSettings::instance().storeHost + "/store/apps/details?id=" +
         engine::percentEncode(engine::Application::identifier());
}

}  // namespace game
