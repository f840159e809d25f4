/*
 * Registers scenes that place the car on a generated map under a chosen sky. Each builder runs the
 * same steps: sun and sky, map objects from the kept geometry, then car and camera at a start
 * pose. The rally scenes differ only in the track number, which picks both sky and pose.
 */
#include "game/scenes/worldview.h"

#include <memory>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "game/menus/buttons_script.h"
#include "game/race/chase_camera.h"
#include "game/world/car_model.h"
#include "game/world/duel_map.h"
#include "game/world/map_objects.h"
#include "game/scenes/kept_maps.h"
#include "game/world/rally_map.h"
#include "game/world/world_sky.h"

namespace game {

using namespace engine;

namespace {

// The sky of each track in the race setup's table.
constexpr int kTrackSky[kRallyTracks] = {0, 1, 2, 2, 0, 1, 0, 1, 2};

// The SkyLight sets up the render settings, so without a renderer the sun object is made but no
// sky is applied.
void sunAndSky(int sky) {
  GameObject* sun = GameObject::create("Sun");
  sun->addComponent<Light>();
  auto* light = sun->addComponent<SkyLight>();
  if (Renderer* renderer = Renderer::active()) light->apply(renderer->settings(), sky);
}

void carAndCamera(const WorldPose& start) {
  buildCar({"Car", {0.75f, 0.08f, 0.06f, 1}, true, start.position, start.rotation()});
  GameObject* rig = GameObject::create("Main Camera");
  GameObject* pivot = GameObject::create("Pivot", rig->transform());
  pivot->setTag("MainCamera");
  auto* cam = pivot->addComponent<Camera>();
  cam->setFarClipPlane(1000);  // past the fog's end nothing shows but the far hills' outline
  pivot->addComponent<AudioListener>();
  auto* chase = rig->addComponent<ChaseCamera>();
  chase->pivot = pivot;
  // Behind the car from the first frame: the chase camera eases from where it stands.
  rig->transform()->setPositionAndRotation(start.position + start.rotation() * Vector3{0, 2.5f, -7}, start.rotation());
}

void buildRallyView(int track) {
  // A number outside the table falls back to track 0, which keeps both lookups below in range: -1
  // and 9 both give 0.
  track = track < 0 || track >= kRallyTracks ? 0 : track;
  sunAndSky(kTrackSky[track]);
  buildMapObjects(keptRallyMap().geometry, "Rally Map");
  carAndCamera(kRallyStartPoses[std::size_t(track)]);
}

void buildDuelView() {
  sunAndSky(0);
  buildMapObjects(keptDuelMap().geometry, "Duel Map");
  // The duel map borrows the start pose of rally track 0.
  carAndCamera(kRallyStartPoses[0]);
}

}  // namespace

void registerWorldViewScenes(SceneManager& scenes) {
  // Levels is read when the scene is built, not here, so a later choice still counts.
  scenes.registerScene(kWorldViewScene, "worldview", [](Scene&) { buildRallyView(ButtonsScript::Levels); });
  for (int k = 0; k < kRallyTracks; ++k)
    scenes.registerScene(kWorldViewScene + 1 + k, "rally" + std::to_string(k), [k](Scene&) { buildRallyView(k); });
  // Follows the last rally scene: 102 + 1 + 9 = 112.
  scenes.registerScene(kWorldViewScene + 1 + kRallyTracks, "duelview", [](Scene&) { buildDuelView(); });
}

}  // namespace game
