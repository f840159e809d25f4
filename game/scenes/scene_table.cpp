#include "game/scenes/scene_table.h"

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "game/scenes/showcase.h"
#include "game/scenes/testyard.h"

namespace game {

namespace {
// Each scene's content is built by its own builder; until a scene has its content, it holds its
// root so that the flow between scenes can already be walked.
void placeholder(const char* root) { engine::GameObject::create(root); }
}  // namespace

void registerGameScenes(engine::SceneManager& scenes) {
  scenes.registerScene(kStartupScene, "startup", [](engine::Scene&) { placeholder("StartupLoader"); });
  scenes.registerScene(kMenuScene, "menu", [](engine::Scene&) { placeholder("Canvas"); });
  scenes.registerScene(kRaceScene, "race", [](engine::Scene&) { placeholder("GameController"); });
  scenes.registerScene(kDuelScene, "duel", [](engine::Scene&) { placeholder("GameController"); });
  registerShowcaseScene(scenes);
  registerTestyardScene(scenes);
}

}  // namespace game
