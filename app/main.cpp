// velkaro: the game's program. The engine's runner does the work; the game plugs in its settings,
// its scene table and its process-wide values.
#include "engine/app/runner.h"
#include "engine/platform/settings.h"
#include "game/game_settings.h"
#include "game/scenes/scene_table.h"
#include "game/state/process_values.h"

int main(int argc, char** argv) {
  engine::app::GameHooks hooks;
  hooks.declareSettings = &game::declareGameSettings;
  hooks.applySettings = &game::applyGameSettings;
  hooks.registerScenes = &game::registerGameScenes;
  hooks.resetProcessValues = &game::resetProcessWideValues;
  hooks.firstScene = game::kStartupScene;
  return engine::app::run(argc, argv, hooks);
}
