/*
 * Binds build indices and names to the functions that build the scenes. The start-up and menu
 * scenes are entered directly; the race and development modules add their own entries through the
 * same manager.
 */
#include "game/scenes/scene_table.h"

#include "engine/core/scene_manager.h"
#include "game/scenes/ai_track.h"
#include "game/scenes/effects_yard.h"
#include "game/scenes/menu_scene.h"
#include "game/scenes/race_scene.h"
#include "game/scenes/showcase.h"
#include "game/scenes/showroom.h"
#include "game/scenes/startup_scene.h"
#include "game/scenes/testyard.h"
#include "game/scenes/worldview.h"

namespace game {

using namespace engine;

void registerGameScenes(SceneManager& scenes) {
  // The builder needs nothing from the Scene it is handed.
  scenes.registerScene(kStartupScene, "startup", [](Scene&) { buildStartupScene(); });
  scenes.registerScene(kMenuScene, "menu", [](Scene&) { buildMenuScene(); });
  registerRaceScenes(scenes);
  registerShowcaseScene(scenes);
  registerTestyardScene(scenes);
  registerShowroomScene(scenes);
  registerWorldViewScenes(scenes);
  registerEffectsYardScene(scenes);
  registerAiTrackScene(scenes);
}

}  // namespace game
