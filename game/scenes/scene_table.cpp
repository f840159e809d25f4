#include "game/scenes/scene_table.h"

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/scenes/ai_track.h"
#include "game/scenes/effects_yard.h"
#include "game/scenes/race_scene.h"
#include "game/scenes/showcase.h"
#include "game/scenes/showroom.h"
#include "game/scenes/testyard.h"
#include "game/scenes/worldview.h"

namespace game {

namespace {

using namespace engine;

// Each scene's content is built by its own builder; until a scene has its content it shows the
// sky and its title, and holds its root, so that the flow between scenes can already be walked.
void placeholder(const char* root, const char* title) {
  GameObject::create(root);
  GameObject* eye = GameObject::create("Main Camera");
  eye->setTag("MainCamera");
  eye->transform()->setEulerAngles({-8, 0, 0});
  eye->addComponent<Camera>()->setClearFlags(CameraClearFlags::Skybox);
  if (Renderer* renderer = Renderer::active()) renderer->settings().skybox = Material::sky(SkyPreset::Sunset);

  GameObject* canvas = GameObject::create("Title Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  canvas->addComponent<CanvasScaler>();
  GameObject* heading = GameObject::create("Title", canvas->transform());
  heading->addComponent<RectTransform>()->place({0.5f, 0.5f}, {900, 120}, {0, 40});
  auto* text = heading->addComponent<Text>(title);
  text->fontSize = 64;
  text->bold = true;
  GameObject* hint = GameObject::create("Hint", canvas->transform());
  hint->addComponent<RectTransform>()->place({0.5f, 0.5f}, {900, 60}, {0, -50});
  hint->addComponent<Text>("Drive in the test yard: velkaro --scene testyard")->fontSize = 24;
}

}  // namespace

void registerGameScenes(SceneManager& scenes) {
  scenes.registerScene(kStartupScene, "startup", [](Scene&) { placeholder("StartupLoader", "Velkaro"); });
  scenes.registerScene(kMenuScene, "menu", [](Scene&) { placeholder("Canvas", "Velkaro"); });
  registerRaceScenes(scenes);
  registerShowcaseScene(scenes);
  registerTestyardScene(scenes);
  registerShowroomScene(scenes);
  registerWorldViewScenes(scenes);
  registerEffectsYardScene(scenes);
  registerAiTrackScene(scenes);
}

}  // namespace game
