/*
 * Steers the menu scene through WhichScene, which is process-wide and so survives the reload: the
 * buttons set it, and start reads it when the scene comes up again. The two small components each
 * act on one global value, the stored continue flag and the time scale.
 */
#include "game/menus/level_loader.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/race/game_controller_script.h"
#include "game/scenes/scene_table.h"
#include "game/state/saved_state.h"

namespace game {

namespace {
void loadMenuScene() { engine::Engine::current().scenes().loadScene(kMenuScene); }
}  // namespace

void LevelLoader::start() {
  if (engine::activeSceneIndex() != kMenuScene || WhichScene != "Level" || !LevelSelection) return;
  const int mode = GameControllerScript::whichlevel;
  engine::Transform* panels = LevelSelection->transform();
  // Mode 3 opens child 2; mode 5, or a mode with no matching child, opens nothing.
  if (mode >= 1 && mode <= 4 && mode <= panels->childCount()) panels->getChild(mode - 1)->gameObject()->setActive(true);
}

void LevelLoader::NextLevel() {
  WhichScene = "Level";
  loadMenuScene();
}

void LevelLoader::MainLoad() {
  loadMenuScene();
  WhichScene = "Main";
}

// Loads no scene, so the value counts the next time the menu scene starts.
void LevelLoader::back() { WhichScene = "Main"; }

void nextlevelnew::awake() { saved::continuegame().set(0); }

// The scale is global and stays at 0 until other code sets it.
void levelpausezertimeqevi::ontimescalezero() { engine::Time::setTimeScale(0); }

VELKARO_REGISTER(LevelLoader) {
  r.field("Main", &LevelLoader::Main);
  r.field("LevelSelection", &LevelLoader::LevelSelection);
  r.op("NextLevel", &LevelLoader::NextLevel);
  r.op("MainLoad", &LevelLoader::MainLoad);
  r.op("back", &LevelLoader::back);
}
VELKARO_REGISTER(nextlevelnew) {}
VELKARO_REGISTER(levelpausezertimeqevi) { r.op("ontimescalezero", &levelpausezertimeqevi::ontimescalezero); }

}  // namespace game
