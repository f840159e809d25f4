#include "game/scenes/ai_track.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/math/mathf.h"
#include "engine/nav/nav_mark.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "game/race/chase_camera.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/ai_route.h"
#include "game/race/vehicle/ground_materials.h"
#include "game/world/car_model.h"

namespace game {

using namespace engine;

namespace {

using L = AiTrackLayout;

// The centre line's control points (x, z), clockwise seen from above, through a closed centripetal
// Catmull-Rom spline: the start straight up x = 0, the hairpins at the top left and top right.
constexpr std::array<Vector2, 24> kControl = {{
    {0, -120},   {0, 0},       {0, 120},     {6.4f, 164},  {36, 185.6f}, {68, 172},    {80, 132},    {83.2f, 80},
    {108, 36},   {168, 12},    {232, 28},    {276, 76},    {316, 102.4f}, {348, 89.6f}, {360, 48},   {344, -8},
    {304, -56},  {248, -92},   {184, -120},  {128, -152},  {88, -200},   {44, -220},   {9.6f, -204}, {0, -168},
}};
constexpr Vector2 kStartLine{0, -100};
constexpr float kSampleStep = 2;  // metres between centre-line samples
constexpr float kWallThickness = 1.2f, kWallHeight = 1.2f;

// Walls and crates are slippery, so a car that slides into one glances off instead of clinging.
const PhysicMaterialPtr& barrierMaterial() {
  static const PhysicMaterialPtr m = std::make_shared<PhysicMaterial>(PhysicMaterial{"Barrier", 0.1f, 0.1f, 0.0f});
  return m;
}

// The centre line every kSampleStep metres from the start line round, with the unit vector to
// the right of the way at each sample.
struct Centreline {
  std::vector<Vector3> points, rights;
  std::size_t size() const { return points.size(); }
  Vector3 at(std::size_t i) const { return points[i % points.size()]; }
  Vector3 right(std::size_t i) const { return rights[i % rights.size()]; }
  Vector3 forward(std::size_t i) const { return at(i + 1) - at(i + size() - 1); }
  // Radius of the bend at a sample, from the turn over 12 m (a large number on straights).
  float radius(std::size_t i) const {
    const Vector3 a = at(i + size() - 3), b = at(i), c = at(i + 3);
    const float turn = std::fabs(Mathf::deltaAngle(std::atan2(b.x - a.x, b.z - a.z) * Mathf::kRad2Deg,
                                                   std::atan2(c.x - b.x, c.z - b.z) * Mathf::kRad2Deg));
    return turn > 1e-3f ? 3 * kSampleStep / (turn * Mathf::kDeg2Rad) : 1e6f;
  }
  std::size_t nearest(Vector2 p) const {
    std::size_t best = 0;
    for (std::size_t i = 1; i < size(); ++i)
      if (Vector2::distance({points[i].x, points[i].z}, p) < Vector2::distance({points[best].x, points[best].z}, p))
        best = i;
    return best;
  }
};

Vector2 catmullRom(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float u) {
  auto knot = [](float t, Vector2 a, Vector2 b) { return t + std::sqrt(Vector2::distance(a, b)); };
  const float t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
  const float t = t1 + (t2 - t1) * u;
  auto mix = [t](Vector2 a, Vector2 b, float ta, float tb) { return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta)); };
  const Vector2 a1 = mix(p0, p1, t0, t1), a2 = mix(p1, p2, t1, t2), a3 = mix(p2, p3, t2, t3);
  return mix(mix(a1, a2, t0, t2), mix(a2, a3, t1, t3), t1, t2);
}

Centreline makeCentreline() {
  const std::size_t n = kControl.size();
  std::vector<Vector2> fine;
  for (std::size_t i = 0; i < n; ++i)
    for (int k = 0; k < 64; ++k)
      fine.push_back(catmullRom(kControl[(i + n - 1) % n], kControl[i], kControl[(i + 1) % n], kControl[(i + 2) % n],
                                float(k) / 64));
  // Even steps along the closed curve.
  std::vector<Vector2> even;
  float carried = 0;
  for (std::size_t i = 0; i < fine.size(); ++i) {
    const Vector2 a = fine[i], b = fine[(i + 1) % fine.size()];
    const float length = Vector2::distance(a, b);
    for (float s = carried; s < length; s += kSampleStep) even.push_back(a + (b - a) * (s / length));
    carried = std::fmod(carried - length, kSampleStep);
    if (carried < 0) carried += kSampleStep;
  }
  Centreline line;
  std::size_t first = 0;
  for (std::size_t i = 1; i < even.size(); ++i)
    if (Vector2::distance(even[i], kStartLine) < Vector2::distance(even[first], kStartLine)) first = i;
  for (std::size_t i = 0; i < even.size(); ++i) {
    const Vector2 p = even[(first + i) % even.size()];
    line.points.push_back({p.x, 0, p.y});
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Vector3 f = line.forward(i);
    line.rights.push_back(Vector3{f.z, 0, -f.x}.normalized());
  }
  return line;
}

std::shared_ptr<Material> textured(std::shared_ptr<Texture> texture, Vector2 tiling) {
  auto mat = Material::lit(Color::white());
  mat->setMainTexture(std::move(texture));
  mat->setMainTextureScale(tiling);
  mat->setFloat("glossiness", 0.2f);
  return mat;
}

GameObject* drawn(const char* name, Transform* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
  GameObject* go = GameObject::create(name, parent);
  go->addComponent<MeshFilter>(std::move(mesh));
  go->addComponent<MeshRenderer>(std::move(material));
  return go;
}

// The asphalt strip: a collider for the wheels and the navigation mesh, and its look (u across, v
// along the way every 16 m).
void road(const Centreline& line, Transform* track) {
  std::vector<Vector3> vertices;
  std::vector<Vector2> uv;
  std::vector<int> indices;
  const std::size_t n = line.size();
  for (std::size_t i = 0; i <= n; ++i) {
    const Vector3 p = line.at(i), side = line.right(i) * L::roadHalfWidth;
    vertices.push_back(p - side);
    vertices.push_back(p + side);
    const float v = float(i) * kSampleStep / 16;
    uv.push_back({0, v});
    uv.push_back({1, v});
    if (i == 0) continue;
    const int b = int(vertices.size()) - 4;
    indices.insert(indices.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
  }
  GameObject* go = GameObject::create("Road", track);
  go->addComponent<MeshCollider>(vertices, indices)->setMaterial(GroundMaterials::asphalt());
  go->addComponent<NavMark>(NavUse::walkable);
  auto mesh = std::make_shared<Mesh>();
  std::vector<Vector3> drawnVertices = vertices;
  for (Vector3& v : drawnVertices) v.y += 0.01f;
  mesh->setVertices(std::move(drawnVertices));
  mesh->setUv(std::move(uv));
  mesh->setTriangles(std::vector<std::uint32_t>(indices.begin(), indices.end()));
  mesh->recalculateNormals();
  drawn("Surface", go->transform(), mesh, textured(ProceduralTextures::asphalt(), {1, 1}));
}

// A low wall along each edge: box colliders every 6 m, drawn as one band per side.
void walls(const Centreline& line, Transform* track) {
  GameObject* root = GameObject::create("Walls", track);
  const std::size_t n = line.size();
  auto look = std::make_shared<Mesh>();
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  for (float sign : {-1.0f, 1.0f}) {
    const float middle = L::roadHalfWidth + kWallThickness / 2;
    for (std::size_t i = 0; i < n; i += 3) {
      const Vector3 a = line.at(i) + line.right(i) * (sign * middle), b = line.at(i + 3) + line.right(i + 3) * (sign * middle);
      GameObject* piece = GameObject::create("Wall", root->transform());
      piece->transform()->setPositionAndRotation((a + b) * 0.5f + Vector3{0, kWallHeight / 2, 0},
                                                 Quaternion::lookRotation(b - a));
      piece->addComponent<BoxCollider>(Vector3{kWallThickness, kWallHeight, Vector3::distance(a, b) + 0.6f})
          ->setMaterial(barrierMaterial());
    }
    // Inner face, top and outer face, from the road's edge out.
    const std::uint32_t first = std::uint32_t(vertices.size());
    for (std::size_t i = 0; i <= n; ++i) {
      const Vector3 inner = line.at(i) + line.right(i) * (sign * L::roadHalfWidth);
      const Vector3 outer = line.at(i) + line.right(i) * (sign * (L::roadHalfWidth + kWallThickness));
      for (Vector3 p : {inner, inner + Vector3{0, kWallHeight, 0}, outer + Vector3{0, kWallHeight, 0}, outer})
        vertices.push_back(p);
    }
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i)
      for (std::uint32_t f = 0; f < 3; ++f) {
        const std::uint32_t a = first + i * 4 + f, b = a + 1, c = a + 4, d = a + 5;
        if (sign > 0)
          indices.insert(indices.end(), {a, d, b, a, c, d});
        else
          indices.insert(indices.end(), {a, b, d, a, d, c});
      }
  }
  look->setVertices(std::move(vertices));
  look->setTriangles(std::move(indices));
  look->recalculateNormals();
  drawn("Band", root->transform(), look, Material::lit({0.8f, 0.78f, 0.74f, 1}));
}

// Flat grass under and around the circuit.
void grass() {
  constexpr float size = 1600;
  GameObject* go = GameObject::create("Grass");
  go->transform()->setPosition({160, -0.05f, 0});
  const float h = size / 2;
  go->addComponent<MeshCollider>(std::vector<Vector3>{{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}},
                                 std::vector<int>{0, 1, 2, 0, 2, 3})
      ->setMaterial(GroundMaterials::grass());
  drawn("Surface", go->transform(), Primitives::plane({size, size}, 1), textured(ProceduralTextures::grass(), {size / 8, size / 8}));
}

// Crates on the road, off the middle, which the drivers must swerve round.
void crates(const Centreline& line, Transform* track) {
  GameObject* root = GameObject::create("Obstacles", track);
  root->addComponent<NavMark>(NavUse::obstacle);
  struct Crate {
    Vector2 near;
    float across;  // metres to the right of the centre line
  };
  const Crate placed[] = {{{140, 22}, -7}, {{276, -78}, 7}};
  const auto look = Material::lit({0.62f, 0.42f, 0.2f, 1});
  const Vector3 size{2, 1.2f, 2};
  for (const Crate& c : placed) {
    const std::size_t i = line.nearest(c.near);
    GameObject* go = GameObject::create("Crate", root->transform());
    go->transform()->setPositionAndRotation(line.at(i) + line.right(i) * c.across + Vector3{0, size.y / 2, 0},
                                            Quaternion::lookRotation(line.forward(i)));
    go->addComponent<BoxCollider>(size)->setMaterial(barrierMaterial());
    go->addComponent<MeshFilter>(Primitives::cube(size));
    go->addComponent<MeshRenderer>(look);
  }
}

// A zone the drivers ease off in, over the `length` metres of road before the sample nearest `end`.
void brakeZone(const Centreline& line, Transform* parent, Vector2 end, float length, float targetSpeed) {
  const std::size_t last = line.nearest(end) + line.size();
  const std::size_t first = last - std::size_t(length / kSampleStep);
  const Vector3 a = line.at(first), b = line.at(last);
  GameObject* go = GameObject::create("Brake Zone", parent);
  go->transform()->setPositionAndRotation((a + b) * 0.5f + Vector3{0, 2, 0}, Quaternion::lookRotation(b - a));
  go->addComponent<BoxCollider>(Vector3{2 * L::roadHalfWidth, 4, Vector3::distance(a, b)})->setIsTrigger(true);
  go->addComponent<AIBrakeZone>()->targetSpeed = targetSpeed;
}

// Waypoints from just past the start line round to the line itself, closer together in the bends.
void waypoints(const Centreline& line, Transform* track) {
  GameObject* root = GameObject::create("Waypoints", track);
  auto* route = root->addComponent<AIWaypointsContainer>();
  const float length = float(line.size()) * kSampleStep;
  std::vector<float> places;
  for (float s = 20; s < length - 15;) {
    places.push_back(s);
    s += Mathf::clamp(0.6f * line.radius(std::size_t(s / kSampleStep)), 12, 32);
  }
  places.push_back(length);
  const int count = int(places.size());
  for (int i = 0; i < count; ++i) {
    GameObject* go = GameObject::create("Waypoint " + std::to_string(count - i), root->transform());
    go->transform()->setPosition(line.at(std::size_t(places[std::size_t(i)] / kSampleStep)) + Vector3{0, 0.5f, 0});
    route->waypoints.push_back(go->transform());
  }
}

void grid(const Centreline& line, Transform* cameraRig) {
  const Color paints[L::opponents] = {
      {0.1f, 0.3f, 0.8f, 1}, {0.9f, 0.75f, 0.1f, 1}, {0.1f, 0.6f, 0.25f, 1}, {0.95f, 0.45f, 0.05f, 1}, {0.55f, 0.1f, 0.6f, 1}};
  GameObject* last = nullptr;
  for (int i = 0; i < L::opponents; ++i) {
    const std::size_t at = line.size() - 6 - std::size_t(5 * i);  // 12 m behind the line, then 8 m apart
    const float across = 0.0f;
    CarModelOptions o;
    o.name = "Opponent " + std::to_string(i + 1);
    o.paint = paints[i];
    o.player = false;
    o.position = line.at(at) + line.right(at) * across + Vector3{0, 0.35f, 0};
    o.rotation = Quaternion::lookRotation(line.forward(at));
    last = buildCar(o);
    last->setTag("Enemy");
    last->addComponent<AICarController>()->nextWaypointPassRadius = L::passRadius;
  }
  cameraRig->getComponent<ChaseCamera>()->playerCar = last->transform();
}

// Bakes the track's navigation mesh as the scene wakes: every collider is in place by then.
class AiTrackNavigation : public Behaviour {
  VELKARO_COMPONENT(AiTrackNavigation)
public:
  AiTrackNavigation() = default;
  AiTrackNavigation(const AiTrackNavigation&) = default;

protected:
  void awake() override {
    NavigationSystem* nav = Engine::current().service<NavigationSystem>();
    if (!nav) return;
    nav->addMarkedColliders();
    nav->bake(aiTrackNavSettings(), L::navSeed);
  }
};

}  // namespace

NavBuildSettings aiTrackNavSettings() {
  NavBuildSettings s;
  s.cellSize = 0.5f;
  s.cellHeight = 0.25f;
  s.agentRadius = 3.5f;
  s.agentHeight = 2.0f;
  s.agentMaxClimb = 0.5f;
  s.agentMaxSlope = 30.0f;
  s.tileSize = 128;
  return s;
}

void buildAiTrack() {
  GameObject* sun = GameObject::create("Sun");
  sun->transform()->setEulerAngles({50, 120, 0});
  auto* light = sun->addComponent<Light>();
  light->setIntensity(1.05f);
  if (Renderer* renderer = Renderer::active()) {
    RenderSettings& look = renderer->settings();
    look.skybox = Material::sky(SkyPreset::ClearDay);
    look.fog = true;
    look.fogStartDistance = 150;
    look.fogEndDistance = 900;
    matchFogToSky(look);
    look.sun = light;
  }

  grass();
  const Centreline line = makeCentreline();
  GameObject* track = GameObject::create("Track");
  road(line, track->transform());
  walls(line, track->transform());
  crates(line, track->transform());
  GameObject* zones = GameObject::create("Brake Zones", track->transform());
  brakeZone(line, zones->transform(), {1, 146}, 70, 55);
  brakeZone(line, zones->transform(), {60, -214}, 60, 60);
  waypoints(line, track->transform());

  GameObject* rig = GameObject::create("Main Camera");
  GameObject* pivot = GameObject::create("Pivot", rig->transform());
  pivot->setTag("MainCamera");
  pivot->addComponent<Camera>()->setFarClipPlane(1500);
  pivot->addComponent<AudioListener>();
  rig->addComponent<ChaseCamera>()->pivot = pivot;
  grid(line, rig->transform());

  GameObject::create("Navigation")->addComponent<AiTrackNavigation>();
}

void registerAiTrackScene(SceneManager& scenes) {
  scenes.registerScene(kAiTrackScene, "aitrack", [](Scene&) { buildAiTrack(); });
}

VELKARO_REGISTER(AiTrackNavigation) {}

}  // namespace game
