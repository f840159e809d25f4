#include "game/scenes/testyard.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/renderer.h"
#include "engine/render/terrain_renderer.h"
#include "engine/render/ui_draw_list.h"
#include "game/race/chase_camera.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/car_wheel.h"
#include "game/race/vehicle/ground_materials.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/world/car_model.h"

namespace game {

using namespace engine;

namespace {

// A 5 x 7 pixel font for the readout: each glyph is seven rows of five bits, top row first.
struct Glyph {
  char c;
  std::uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},     {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {31, 2, 4, 2, 1, 17, 14}},     {'4', {2, 6, 10, 18, 31, 2, 2}},    {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},      {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'A', {14, 17, 17, 31, 17, 17, 17}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}}, {'G', {14, 17, 16, 23, 17, 17, 15}},
    {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},     {'K', {17, 18, 20, 24, 20, 18, 17}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},
    {'/', {1, 1, 2, 4, 8, 16, 16}},      {'.', {0, 0, 0, 0, 0, 12, 12}},     {':', {0, 12, 12, 0, 12, 12, 0}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},
};

void drawText(UiDrawList& list, std::string_view text, float x, float y, float pixel, std::uint32_t rgba) {
  for (char ch : text) {
    for (const Glyph& g : kGlyphs) {
      if (g.c != ch) continue;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) {
          if (!(g.rows[row] & (16 >> col))) continue;
          const float px = x + float(col) * pixel, py = y + float(row) * pixel;
          const auto base = std::uint32_t(list.vertices.size());
          list.vertices.push_back({px, py, 0, 0, rgba});
          list.vertices.push_back({px + pixel, py, 0, 0, rgba});
          list.vertices.push_back({px + pixel, py + pixel, 0, 0, rgba});
          list.vertices.push_back({px, py + pixel, 0, 0, rgba});
          list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    x += 6 * pixel;
  }
}

// Speed, gear, rpm and slips of the player's car, while the settings' telemetry flag is on;
// C cycles the camera views.
class YardHud : public Behaviour {
  VELKARO_COMPONENT(YardHud)
public:
  YardHud() = default;
  YardHud(const YardHud&) = default;

protected:
  void update() override {
    if (Input::getKeyDown(KeyCode::C))
      if (auto* chase = findObjectOfType<ChaseCamera>()) chase->ChangeCamera();
  }
  void lateUpdate() override {
    Renderer* renderer = Renderer::active();
    if (!renderer || !VehicleSettings::instance().useTelemetry) return;
    GameObject* player = findWithTag("Player");
    CarController* car = player ? player->getComponent<CarController>() : nullptr;
    if (!car) return;
    auto slip = [](const Ref<CarWheel>& w) { return w ? w->totalSlip : 0.0f; };
    const std::string gear = car->direction == -1 ? "R" : std::to_string(car->currentGear + 1);
    const std::string lines[] = {
        fmt::format("SPEED {:.0f} KM/H", car->speed),
        fmt::format("GEAR {}  RPM {:.0f}", gear, car->engineRPM),
        fmt::format("SLIP FL {:.2f} FR {:.2f}", slip(car->FrontLeftWheelCollider), slip(car->FrontRightWheelCollider)),
        fmt::format("SLIP RL {:.2f} RR {:.2f}", slip(car->RearLeftWheelCollider), slip(car->RearRightWheelCollider)),
    };
    UiDrawList list;
    float y = 16;
    for (const std::string& line : lines) {
      drawText(list, line, 17, y + 1, 3, 0xC0000000u);
      drawText(list, line, 16, y, 3, 0xFFFFFFFFu);
      y += 27;
    }
    list.commands.push_back({nullptr, Rect{0, 0, float(renderer->width()), float(renderer->height())}, 0,
                             std::uint32_t(list.indices.size())});
    renderer->submitUi(std::move(list));
  }
};

constexpr float kTerrainSize = 800, kTerrainHeight = 30;

float smooth(float e0, float e1, float x) { return Mathf::smoothStep(0, 1, (x - e0) / (e1 - e0)); }

// Flat around the surfaces, a hill to drive up at (130, 150).
float hillHeight(float x, float z) {
  const float d = std::sqrt((x - 130) * (x - 130) + (z - 150) * (z - 150));
  return 9.0f * (1 - smooth(10, 70, d));
}

std::shared_ptr<TerrainData> makeTerrain() {
  auto d = std::make_shared<TerrainData>();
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
      const float wx = (float(x) + 0.5f) / float(ares) * kTerrainSize - kTerrainSize / 2;
      const float wz = (float(z) + 0.5f) / float(ares) * kTerrainSize - kTerrainSize / 2;
      const float sand = smooth(0.55f, 0.7f, Mathf::perlinNoise(wx * 0.015f + 3, wz * 0.015f + 7));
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
  auto* collider = go->addComponent<MeshCollider>(
      std::vector<Vector3>{{-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}}, std::vector<int>{0, 1, 2, 0, 2, 3});
  collider->setMaterial(material);
  GameObject* look = GameObject::create(std::string(name) + " Surface", go->transform());
  look->transform()->setLocalPosition({0, 0.01f, 0});
  auto mat = Material::lit(Color::white());
  mat->setMainTexture(std::move(texture));
  mat->setMainTextureScale({size.x / tile, size.y / tile});
  mat->setFloat("glossiness", 0.25f);
  look->addComponent<MeshFilter>(Primitives::plane(size, 1));
  look->addComponent<MeshRenderer>(mat);
  return go;
}

GameObject* block(const char* name, Vector3 position, Vector3 size, Quaternion rotation, Color colour,
                  const PhysicMaterialPtr& material) {
  GameObject* go = GameObject::create(name);
  go->transform()->setPositionAndRotation(position, rotation);
  go->addComponent<BoxCollider>(size)->setMaterial(material);
  go->addComponent<MeshFilter>(Primitives::cube(size));
  go->addComponent<MeshRenderer>(Material::lit(colour));
  return go;
}

}  // namespace

void buildTestyard() {
  using L = YardLayout;
  GameObject* sun = GameObject::create("Sun");
  sun->transform()->setEulerAngles({45, 150, 0});
  auto* light = sun->addComponent<Light>();
  light->setIntensity(1.05f);
  if (Renderer* renderer = Renderer::active()) {
    RenderSettings& look = renderer->settings();
    look.skybox = Material::sky(SkyPreset::ClearDay);
    look.fog = true;
    look.fogStartDistance = 80;
    look.fogEndDistance = 600;
    matchFogToSky(look);
    look.sun = light;
  }

  GameObject* ground = GameObject::create("Terrain");
  ground->transform()->setPosition({-kTerrainSize / 2, -0.05f, -kTerrainSize / 2});
  auto data = makeTerrain();
  ground->addComponent<TerrainCollider>(data)->setMaterial(GroundMaterials::terrain());
  auto* terrain = ground->addComponent<TerrainRenderer>(data);
  terrain->setLayers({{ProceduralTextures::grass(), 9}, {ProceduralTextures::sand(), 8}});
  terrain->setDetail(ProceduralTextures::detailNoise(), 1.7f);

  const float runwayLength = L::runwayEnd - L::runwayStart;
  surface("Runway", {0, 0, (L::runwayStart + L::runwayEnd) / 2}, {2 * L::runwayHalfWidth, runwayLength},
          GroundMaterials::asphalt(), ProceduralTextures::asphalt(), 15);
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

  buildCar({"Car", {0.75f, 0.08f, 0.06f, 1}, true, {0, 0.35f, 0}, Quaternion::identity()});

  GameObject* rig = GameObject::create("Main Camera");
  GameObject* pivot = GameObject::create("Pivot", rig->transform());
  pivot->setTag("MainCamera");
  auto* cam = pivot->addComponent<Camera>();
  cam->setFarClipPlane(1500);
  pivot->addComponent<AudioListener>();
  auto* chase = rig->addComponent<ChaseCamera>();
  chase->pivot = pivot;

  GameObject::create("Readout")->addComponent<YardHud>();
}

void registerTestyardScene(SceneManager& scenes) {
  scenes.registerScene(kTestyardScene, "testyard", [](Scene&) { buildTestyard(); });
}

VELKARO_REGISTER(YardHud) {}

}  // namespace game
