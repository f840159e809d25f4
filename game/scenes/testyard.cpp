/*
 * Builds a yard for trying out the car: ground first, then obstacles and walls, the car, its
 * camera and the readout. The driving surfaces are flat meshes at y = 0 laid over a terrain and
 * outer grass that sit 5 cm lower. Runway, pads, apron ends and walls take their ranges from
 * YardLayout, and so does the reset to the runway. Once the scene runs, YardHud looks the car up
 * by its tag, handles its keys in update and fills the readout in lateUpdate.
 */
#include "game/scenes/testyard.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/renderer.h"
#include "engine/render/terrain_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/race/chase_camera.h"
#include "game/scenes/driving_controls.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/car_wheel.h"
#include "game/race/vehicle/ground_materials.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/world/car_model.h"

namespace game {

using namespace engine;

namespace {

// The reset reuses x and y from here, so a new start height also changes how high the car is put
// back.
constexpr Vector3 kStart{0, 0.35f, 0};

// On the runway's centre line abreast of where the car is (inside the runway's ends), wheels down,
// heading as it was, standing still.
void putBackOnTheRunway(CarController& car) {
  using L = YardLayout;
  Transform* t = car.transform();
  const Vector3 forward = t->forward();
  // Only the horizontal part of the nose direction counts, which drops pitch and roll: forward (1,
  // 0, 0) gives 90 degrees, +z gives 0. A nose pointing straight up or down has no heading, so it
  // falls back to 0.
  const float yaw = std::fabs(forward.x) + std::fabs(forward.z) > 1e-4f ? std::atan2(forward.x, forward.z) * Mathf::kRad2Deg : 0;
  // Stays 10 m inside both ends, so z runs from -90 to 3890. A car at z = -250 on the apron comes
  // back at -90.
  const float z = Mathf::clamp(t->position().z, L::runwayStart + 10, L::runwayEnd - 10);
  t->setPositionAndRotation({kStart.x, kStart.y, z}, Quaternion::euler(0, yaw, 0));
  // Moving the transform leaves the body's motion as it was; without clearing both velocities the
  // car would go on sliding and spinning from its new place.
  if (Rigidbody* body = car.rigid()) {
    body->setVelocity({});
    body->setAngularVelocity({});
  }
}

// The yard's keys (C changes the camera view, R puts the car back on the runway) and, while the
// vehicle settings' telemetry flag is on, the readout of the player's car: speed, gear, rpm and the
// wheels' slips.
class YardHud : public Behaviour {
  VELKARO_COMPONENT(YardHud)
public:
  YardHud() = default;
  YardHud(const YardHud&) = default;
  Ref<GameObject> panel;
  Ref<Text> readout;

protected:
  void update() override {
    if (Input::getKeyDown(KeyCode::C))
      if (auto* chase = findObjectOfType<ChaseCamera>()) chase->ChangeCamera();
    if (Input::getKeyDown(KeyCode::R))
      if (CarController* car = playerCar()) putBackOnTheRunway(*car);
  }
  // Works out afresh each frame whether the panel shows, so switching the telemetry flag or losing
  // the car takes effect at once. The text is formatted only while it is visible.
  void lateUpdate() override {
    CarController* car = playerCar();
    const bool show = car && VehicleSettings::instance().useTelemetry;
    if (panel) panel->setActive(show);
    if (!show || !readout) return;
    // A wheel that is not linked reads as 0 instead of being dereferenced.
    auto slip = [](const Ref<CarWheel>& w) { return w ? w->totalSlip : 0.0f; };
    // Gears count from 0 inside the car and from 1 on screen, so currentGear 0 shows "1". Reverse
    // is told by direction, not by the gear number.
    const std::string gear = car->direction == -1 ? "R" : std::to_string(car->currentGear + 1);
    readout->text = fmt::format("Speed {:.0f} km/h\nGear {}   {:.0f} rpm\nSlip FL {:.2f}  FR {:.2f}\nSlip RL {:.2f}  RR {:.2f}",
                                car->speed, gear, car->engineRPM, slip(car->FrontLeftWheelCollider),
                                slip(car->FrontRightWheelCollider), slip(car->RearLeftWheelCollider),
                                slip(car->RearRightWheelCollider));
  }

private:
  // Null when nothing carries the tag or the tagged object has no CarController, so callers check
  // before use.
  static CarController* playerCar() {
    GameObject* player = findWithTag("Player");
    return player ? player->getComponent<CarController>() : nullptr;
  }
};

constexpr float kTerrainSize = 800, kTerrainHeight = 30;

// Eases x from 0 at e0 to 1 at e1; the two must differ, as their difference is the divisor.
float smooth(float e0, float e1, float x) { return Mathf::smoothStep(0, 1, (x - e0) / (e1 - e0)); }

// Flat around the surfaces, a hill to drive up at (130, 150).
float hillHeight(float x, float z) {
  // Distance from the hill's middle. The slope ends 70 m out, which just touches the grass pad's
  // edge at x = 60, z = 150, so a wider hill would push up through the pad.
  const float d = std::sqrt((x - 130) * (x - 130) + (z - 150) * (z - 150));
  // 9 m at 10 m from the middle, and 4.5 m at 40 m, where the ease is halfway: (40 - 10) / 60 =
  // 0.5.
  return 9.0f * (1 - smooth(10, 70, d));
}

std::shared_ptr<TerrainData> makeTerrain() {
  auto d = std::make_shared<TerrainData>();
  // The callback gets positions measured from the terrain's corner, so half the size is taken off
  // to reach world x and z. It returns a fraction of kTerrainHeight: the 9 m top becomes 0.3.
  d->fillHeights(257, {kTerrainSize, kTerrainHeight, kTerrainSize}, [](float x, float z) {
    return hillHeight(x - kTerrainSize / 2, z - kTerrainSize / 2) / kTerrainHeight;
  });
  // Texture 0 grass, 1 sand in patches.
  d->alphamapResolution = 128;
  d->alphamapLayers = 2;
  const int ares = d->alphamapResolution;
  d->alphamaps.resize(std::size_t(ares) * std::size_t(ares) * 2);
  for (int z = 0; z < ares; ++z)
    for (int x = 0; x < ares; ++x) {
      // Samples the middle of each cell: x = 0 lies at 0.5 / 128 * 800 - 400 = -396.875.
      const float wx = (float(x) + 0.5f) / float(ares) * kTerrainSize - kTerrainSize / 2;
      const float wz = (float(z) + 0.5f) / float(ares) * kTerrainSize - kTerrainSize / 2;
      // Noise of 0.55 gives grass alone, 0.7 sand alone, and 0.625 half of each.
      const float sand = smooth(0.55f, 0.7f, Mathf::perlinNoise(wx * 0.015f + 3, wz * 0.015f + 7));
      // The weights of a cell lie side by side, layer by layer, and add up to 1.
      float* w = &d->alphamaps[(std::size_t(z) * std::size_t(ares) + std::size_t(x)) * 2];
      w[0] = 1 - sand, w[1] = sand;
    }
  return d;
}

// A flat surface at the centre's height: a quad of triangles to drive on (exact under the wheels'
// probes at any length, where a long thin box is not), with a textured plane drawn on it.
GameObject* surface(const char* name, Vector3 centre, Vector2 size, const PhysicMaterialPtr& material,
                    std::shared_ptr<Texture> texture, float tile) {
  GameObject* go = GameObject::create(name);
  go->transform()->setPosition(centre);
  const float hx = size.x / 2, hz = size.y / 2;
  // This corner order makes both triangles face up; swapping two indices would turn one towards
  // the ground.
  auto* collider = go->addComponent<MeshCollider>(
      std::vector<Vector3>{{-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}}, std::vector<int>{0, 1, 2, 0, 2, 3});
  collider->setMaterial(material);
  GameObject* look = GameObject::create(std::string(name) + " Surface", go->transform());
  look->transform()->setLocalPosition({0, 0.01f, 0});
  auto mat = Material::lit(Color::white());
  mat->setMainTexture(std::move(texture));
  // Repeats follow the size, so the texture keeps its scale on any surface: the 30 m wide runway
  // at tile 15 repeats twice across.
  mat->setMainTextureScale({size.x / tile, size.y / tile});
  mat->setFloat("glossiness", 0.25f);
  look->addComponent<MeshFilter>(Primitives::plane(size, 1));
  look->addComponent<MeshRenderer>(mat);
  return go;
}

// The position is the middle of the box, so a block standing on the ground needs half its height
// as y. Collider and mesh share one size and so match.
GameObject* block(const char* name, Vector3 position, Vector3 size, Quaternion rotation, Color colour,
                  const PhysicMaterialPtr& material) {
  GameObject* go = GameObject::create(name);
  go->transform()->setPositionAndRotation(position, rotation);
  go->addComponent<BoxCollider>(size)->setMaterial(material);
  go->addComponent<MeshFilter>(Primitives::cube(size));
  go->addComponent<MeshRenderer>(Material::lit(colour));
  return go;
}

// Flat grass from the terrain's edges out to the horizon (the fog hides the far edges), in four
// pieces around the terrain, drawn like it with its grass layer; tile sizes divide every edge, so
// the textures run on across the seams.
constexpr float kGrassTile = 8, kDetailTile = 1.6f;

void groundToTheHorizon(const TerrainLayer& grass, const std::shared_ptr<Texture>& detail) {
  using L = YardLayout;
  constexpr float t = kTerrainSize / 2;
  struct Piece {
    const char* name;
    float x0, z0, x1, z1;
  };
  // South and North span the full width, while West and East fill only z -400 to 400 beside the
  // terrain, so the pieces meet without overlapping. The runway leaves the terrain at z = 400 and
  // runs on above North.
  const Piece pieces[] = {
      {"South", -L::groundReach, L::groundSouth, L::groundReach, -t},
      {"North", -L::groundReach, t, L::groundReach, L::groundNorth},
      {"West", -L::groundReach, -t, -t, t},
      {"East", t, -t, L::groundReach, t},
  };
  GameObject* root = GameObject::create("Ground");
  for (const Piece& p : pieces) {
    GameObject* go = GameObject::create(p.name, root->transform());
    // Placed by its south-west corner, as the mesh and heights below run from 0 to w and l. The
    // height equals the terrain's, which keeps the seam level.
    go->transform()->setPosition({p.x0, -0.05f, p.z0});
    const float w = p.x1 - p.x0, l = p.z1 - p.z0;
    go->addComponent<MeshCollider>(std::vector<Vector3>{{0, 0, 0}, {0, 0, l}, {w, 0, l}, {w, 0, 0}},
                                   std::vector<int>{0, 1, 2, 0, 2, 3})
        ->setMaterial(GroundMaterials::grass());
    auto flat = std::make_shared<TerrainData>();
    flat->fillHeights(17, {w, 1, l}, [](float, float) { return 0.0f; });
    auto* look = go->addComponent<TerrainRenderer>(flat);
    look->setLayers({grass});
    look->setDetail(detail, kDetailTile);
  }
}

// Walls round the drivable yard, so a car that runs wide stays in it.
void barriers(const PhysicMaterialPtr& material) {
  using L = YardLayout;
  constexpr float height = 3, thickness = 2;
  // From -400 to 4000 this gives a length of 4400 and a middle of 1800.
  const float length = L::barrierNorth - L::barrierSouth, middle = (L::barrierNorth + L::barrierSouth) / 2;
  const Color concrete{0.62f, 0.6f, 0.56f, 1};
  GameObject* root = GameObject::create("Barriers");
  auto wall = [&](const char* name, Vector3 centre, Vector3 size) {
    block(name, centre, size, Quaternion::identity(), concrete, material)->transform()->setParent(root->transform());
  };
  // The side walls are longer by one thickness, 4402 m, so they reach the outer faces of the end
  // walls and close the corners.
  wall("Left", {-L::barrierSide, height / 2, middle}, {thickness, height, length + thickness});
  wall("Right", {L::barrierSide, height / 2, middle}, {thickness, height, length + thickness});
  wall("Back", {0, height / 2, L::barrierSouth}, {2 * L::barrierSide, height, thickness});
  wall("Front", {0, height / 2, L::barrierNorth}, {2 * L::barrierSide, height, thickness});
}

}  // namespace

void buildTestyard() {
  using L = YardLayout;
  GameObject* sun = GameObject::create("Sun");
  sun->transform()->setEulerAngles({45, 150, 0});
  auto* light = sun->addComponent<Light>();
  light->setIntensity(1.05f);
  // Sky and fog need a renderer; without one the yard is still built and can be driven.
  if (Renderer* renderer = Renderer::active()) {
    RenderSettings& look = renderer->settings();
    look.skybox = Material::sky(SkyPreset::ClearDay);
    look.fog = true;
    look.fogStartDistance = 80;
    look.fogEndDistance = 600;
    // Called after the skybox is set, because it works on the settings passed in.
    matchFogToSky(look);
    look.sun = light;
  }

  GameObject* ground = GameObject::create("Terrain");
  // Shifted by half its size to centre on the origin, and 5 cm down so the surfaces at y = 0 lie
  // clear above it.
  ground->transform()->setPosition({-kTerrainSize / 2, -0.05f, -kTerrainSize / 2});
  // Collider and renderer share this data, so the ground driven on has the shape of the ground
  // seen.
  auto data = makeTerrain();
  ground->addComponent<TerrainCollider>(data)->setMaterial(GroundMaterials::terrain());
  auto* terrain = ground->addComponent<TerrainRenderer>(data);
  const TerrainLayer grass{ProceduralTextures::grass(), kGrassTile};
  const auto detail = ProceduralTextures::detailNoise();
  // The order must match the weights from makeTerrain: grass first, sand second.
  terrain->setLayers({grass, {ProceduralTextures::sand(), 8}});
  terrain->setDetail(detail, kDetailTile);
  groundToTheHorizon(grass, detail);

  const float runwayLength = L::runwayEnd - L::runwayStart;
  surface("Runway", {0, 0, (L::runwayStart + L::runwayEnd) / 2}, {2 * L::runwayHalfWidth, runwayLength},
          GroundMaterials::asphalt(), ProceduralTextures::asphalt(), 15);
  // Each pad is 40 by 800 m with its middle at z = 300; the sign of padMiddle picks the side.
  const float padWidth = L::padOuter - L::padInner, padLength = L::padEnd - L::padStart;
  const float padMiddle = (L::padInner + L::padOuter) / 2, padZ = (L::padStart + L::padEnd) / 2;
  surface("Grass Pad", {padMiddle, 0, padZ}, {padWidth, padLength}, GroundMaterials::grass(),
          ProceduralTextures::grass(), 8);
  surface("Sand Pad", {-padMiddle, 0, padZ}, {padWidth, padLength}, GroundMaterials::sand(),
          ProceduralTextures::sand(), 8);
  surface("Apron", {0, 0, (L::apronStart + L::apronEnd) / 2}, {120, L::apronEnd - L::apronStart},
          GroundMaterials::asphalt(), ProceduralTextures::asphalt(), 15);

  // A ramp rising towards -z, a wall across the apron, the hill of the terrain beyond the grass.
  block("Ramp", {-30, 0.6f, -200}, {8, 1, 14}, Quaternion::euler(10, 0, 0), {0.55f, 0.55f, 0.58f, 1},
        GroundMaterials::asphalt());
  block("Wall", {25, 1.5f, -270}, {24, 3, 1.5f}, Quaternion::identity(), {0.7f, 0.62f, 0.5f, 1},
        GroundMaterials::asphalt());
  barriers(GroundMaterials::asphalt());

  buildCar({"Car", {0.75f, 0.08f, 0.06f, 1}, true, kStart, Quaternion::identity()});

  GameObject* rig = GameObject::create("Main Camera");
  GameObject* pivot = GameObject::create("Pivot", rig->transform());
  pivot->setTag("MainCamera");
  auto* cam = pivot->addComponent<Camera>();
  // Well past the fog's end at 600, so geometry is cut off only where fog already covers it.
  cam->setFarClipPlane(1500);
  pivot->addComponent<AudioListener>();
  auto* chase = rig->addComponent<ChaseCamera>();
  chase->pivot = pivot;

  GameObject* canvas = GameObject::create("Readout");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  canvas->addComponent<CanvasScaler>();
  auto* hud = canvas->addComponent<YardHud>();
  GameObject* panel = GameObject::create("Panel", canvas->transform());
  panel->addComponent<RectTransform>()->place({0, 1}, {300, 104}, {12, -12});
  auto* backing = panel->addComponent<Image>();
  backing->color = {0, 0, 0, 0.55f};
  backing->cornerRadius = 10;
  // The backing is only for show and must not catch touches.
  backing->raycastTarget = false;
  GameObject* lines = GameObject::create("Telemetry", panel->transform());
  lines->addComponent<RectTransform>()->place({0, 1}, {280, 96}, {12, -4});
  auto* text = lines->addComponent<Text>();
  text->fontSize = 22;
  text->alignment = TextAnchor::UpperLeft;
  text->wrap = false;
  hud->panel = panel;
  hud->readout = text;
  // Hidden until the first lateUpdate decides. The YardHud sits on the canvas, not on this panel,
  // so hiding the panel does not stop it from running.
  panel->setActive(false);
  buildDrivingControls(canvas, nullptr);  // the keys, a finger or the mouse drive through them
}

void registerTestyardScene(SceneManager& scenes) {
  scenes.registerScene(kTestyardScene, "testyard", [](Scene&) { buildTestyard(); });
}

// No fields are registered: buildTestyard sets both links in code.
VELKARO_REGISTER(YardHud) {}

}  // namespace game
