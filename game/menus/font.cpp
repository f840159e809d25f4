/*
 * Rescales a text once at start, multiplying before dividing by 800 so whole-number division loses
 * little.
 */
#include "game/menus/font.h"

#include "engine/core/registry.h"
#include "engine/platform/application.h"
#include "engine/ui/graphic.h"

namespace game {

void font::start() {
  if (auto* text = getComponent<engine::Text>()) text->fontSize = text->fontSize * engine::Screen::width() / 800;
}

VELKARO_REGISTER(font) {}

}  // namespace game
