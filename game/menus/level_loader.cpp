#include "game/menus/level_loader.h"

#include "engine/core/registry.h"

namespace game {

std::string LevelLoader::WhichScene = "Main";

void LevelLoader::resetProcessWideValues() {
  WhichScene = "Main";
}

VELKARO_REGISTER(LevelLoader) {
  r.value("WhichScene", &LevelLoader::WhichScene);
}

}  // namespace game
