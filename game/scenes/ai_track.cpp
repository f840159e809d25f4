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
#include "engine/render/renderer.h"
#include "game/race/chase_camera.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/ai_navigation.h"
#include "game/race/vehicle/ai_route.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/ground_materials.h"
#include "game/scenes/race_scene.h"
#include "game/world/car_model.h"
#include "game/world/world_sky.h"

namespace game {

using namespace engine;

namespace {

using L = AiTrackLayout;

// The circuit in pieces from the start of the start straight, heading north (+z): straights of `length` metres and
// bends of `radius` turning `degrees` (right positive). The lengths close the loop on the line.
struct Piece {
  float length = 0;  // a straight
  float radius = 0, degrees = 0;  // a bend
};
constexpr std::array<Piece, 11> kPieces = {{
    {250},            // the start straight
    {0, 22, 180},     // the first hairpin
    {50},
    {0, 90, -90},     // a left sweeper
    {60},
    {0, 110, 90},     // a right sweeper
    {200},
    {0, 22, 90},      // the sharp right
    {142},            // the back straight
    {0, 140, 90},     // a long right sweeper onto the start straight
    {82},
}};
constexpr Vector3 kCircuitStart{0, 0, -100};  // where the start straight begins
// The start and finish line, this far up the start straight: the grid stands on the straight behind
// it, so the cars cross it at speed and every lap is timed at racing pace.
constexpr float kLineAlong = 130;
constexpr float kSampleStep = 2;  // metres between centre-line samples
constexpr float kWallThickness = 1.2f, kWallHeight = 1.2f;

// Walls and crates are slippery, so a car that slides into one glances off instead of clinging.
const PhysicMaterialPtr& barrierMaterial() {
  static const PhysicMaterialPtr m = std::make_shared<PhysicMaterial>(PhysicMaterial{"Barrier", 0.1f, 0.1f, 0.0f});
  return m;
}

// The centre line every kSampleStep metres from the start line round, with the unit vector to
// the right of the way, the bend's radius (0 on straights) and the piece of each sample.
struct Centreline {
  std::vector<Vector3> points, rights;
  std::vector<float> radii;
  std::vector<std::size_t> pieces;
  std::size_t size() const { return points.size(); }
  Vector3 at(std::size_t i) const { return points[i % points.size()]; }
  Vector3 right(std::size_t i) const { return rights[i % rights.size()]; }
  Vector3 forward(std::size_t i) const { return {-right(i).z, 0, right(i).x}; }
  std::size_t nearest(Vector2 p) const {
    std::size_t best = 0;
    for (std::size_t i = 1; i < size(); ++i)
      if (Vector2::distance({points[i].x, points[i].z}, p) < Vector2::distance({points[best].x, points[best].z}, p))
        best = i;
    return best;
  }
};

Centreline makeCentreline() {
  Centreline line;
  Vector3 at = kCircuitStart;
  float heading = 0;  // degrees from +z, turning right
  float carried = 0;  // metres into the piece of the next sample
  for (std::size_t p = 0; p < kPieces.size(); ++p) {
    const Piece& piece = kPieces[p];
    const float length = piece.length > 0 ? piece.length : piece.radius * std::fabs(piece.degrees) * Mathf::kDeg2Rad;
    const float turn = piece.length > 0 ? 0.0f : (piece.degrees > 0 ? 1.0f : -1.0f);
    const Vector3 start = at;
    const float startHeading = heading;
    auto pose = [&](float s, Vector3& position, float& h) {
      const float h0 = startHeading * Mathf::kDeg2Rad;
      if (turn == 0) {
        position = start + Vector3{std::sin(h0), 0, std::cos(h0)} * s;
        h = startHeading;
        return;
      }
      // Round the bend's centre, which lies `radius` to the side it turns to.
      const Vector3 side{std::cos(h0) * turn, 0, -std::sin(h0) * turn};
      const Vector3 centre = start + side * piece.radius;
      const float swept = s / piece.radius * turn;
      const float h1 = h0 + swept;
      position = centre - Vector3{std::cos(h1) * turn, 0, -std::sin(h1) * turn} * piece.radius;
      h = h1 * Mathf::kRad2Deg;
    };
    float s = carried;
    for (; s < length; s += kSampleStep) {
      Vector3 position;
      float h;
      pose(s, position, h);
      line.points.push_back(position);
      line.rights.push_back({std::cos(h * Mathf::kDeg2Rad), 0, -std::sin(h * Mathf::kDeg2Rad)});
      line.radii.push_back(piece.radius);
      line.pieces.push_back(p);
    }
    carried = s - length;
    pose(length, at, heading);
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
  go->setLayer(kGroundLayer);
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

// A low wall along each edge: a band of its inner face, top and outer face, in colliders of
// kWallPiece samples each, so that a ray or a car meets only the pieces near it; one look for all.
void walls(const Centreline& line, Transform* track) {
  constexpr std::size_t kWallPiece = 8;  // 16 m
  const std::size_t n = line.size();
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  GameObject* root = GameObject::create("Walls", track);
  for (float sign : {-1.0f, 1.0f})
    for (std::size_t from = 0; from < n; from += kWallPiece) {
      const std::size_t to = std::min(n, from + kWallPiece);
      std::vector<Vector3> band;
      std::vector<int> faces;
      for (std::size_t i = from; i <= to; ++i) {
        const Vector3 inner = line.at(i) + line.right(i) * (sign * L::roadHalfWidth);
        const Vector3 outer = line.at(i) + line.right(i) * (sign * (L::roadHalfWidth + kWallThickness));
        for (Vector3 p : {inner, inner + Vector3{0, kWallHeight, 0}, outer + Vector3{0, kWallHeight, 0}, outer})
          band.push_back(p);
      }
      for (int i = 0; i < int(to - from); ++i)
        for (int f = 0; f < 3; ++f) {
          const int a = i * 4 + f, b = a + 1, c = a + 4, d = a + 5;
          if (sign > 0)
            faces.insert(faces.end(), {a, d, b, a, c, d});
          else
            faces.insert(faces.end(), {a, b, d, a, d, c});
        }
      GameObject::create("Wall", root->transform())->addComponent<MeshCollider>(band, faces)->setMaterial(barrierMaterial());
      const int first = int(vertices.size());
      vertices.insert(vertices.end(), band.begin(), band.end());
      for (int f : faces) indices.push_back(first + f);
    }
  auto look = std::make_shared<Mesh>();
  look->setVertices(std::move(vertices));
  look->setTriangles(std::vector<std::uint32_t>(indices.begin(), indices.end()));
  look->recalculateNormals();
  drawn("Band", root->transform(), look, Material::lit({0.8f, 0.78f, 0.74f, 1}));
}

// Flat grass under and around the circuit.
void grass() {
  constexpr float size = 1600;
  GameObject* go = GameObject::create("Grass");
  go->transform()->setPosition({160, -0.05f, 0});
  go->setLayer(kGroundLayer);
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
  const Crate placed[] = {{{164, 10}, 7}, {{304, -180}, 7}, {{220, -322}, -7}};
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

// A zone the drivers ease off in: the bend `piece` and the `approach` metres of road before it.
void brakeZone(const Centreline& line, Transform* parent, std::size_t piece, float approach, float targetSpeed) {
  const std::size_t n = line.size();
  std::size_t first = n, last = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (line.pieces[i] == piece) first = std::min(first, i), last = std::max(last, i);
  first -= std::size_t(approach / kSampleStep);
  Vector3 lo = line.at(first), hi = lo;
  for (std::size_t i = first; i <= last; ++i) {
    const Vector3 p = line.at(i);
    lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
  }
  const Vector3 margin{L::roadHalfWidth + 1, 0, L::roadHalfWidth + 1};
  lo -= margin, hi += margin;
  addBrakeZone(parent, (lo + hi) * 0.5f + Vector3{0, 2, 0}, Quaternion::identity(), {hi.x - lo.x, 4, hi.z - lo.z},
               targetSpeed);
}

// Waypoints from just past the start line round to the line itself, closer together in the bends.
void waypoints(const Centreline& line, Transform* track) {
  GameObject* root = GameObject::create("Waypoints", track);
  auto* route = root->addComponent<AIWaypointsContainer>();
  const float length = float(line.size()) * kSampleStep;
  std::vector<float> places;
  for (float s = kLineAlong + 20; s < kLineAlong + length - 15;) {
    places.push_back(s);
    const float radius = line.radii[std::size_t(s / kSampleStep) % line.size()];
    s += radius > 0 ? Mathf::clamp(0.6f * radius, 12, 32) : 32;
  }
  places.push_back(kLineAlong + length);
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
    // In single file from 12 m before the start straight, 10 m apart: 142 m to 182 m behind the line.
    const std::size_t at = line.size() - 6 - std::size_t(5 * i);
    CarModelOptions o;
    o.name = "Opponent " + std::to_string(i + 1);
    o.paint = paints[i];
    o.player = false;
    o.position = line.at(at) + Vector3{0, 0.35f, 0};
    o.rotation = Quaternion::lookRotation(line.forward(at));
    last = buildCar(o);
    last->setTag("Enemy");
    // The quicker cars start further back, so the field has to pass.
    auto* car = last->getComponent<CarController>();
    car->engineTorque = 3350 + 75 * float(i);
    car->maxspeed = 212 + 4 * float(i);
    auto* driver = last->addComponent<AICarController>();
    driver->nextWaypointPassRadius = L::passRadius;
    driver->obstacleLayers = ~(1 << kGroundLayer);  // the road and the grass are no obstacles
  }
  cameraRig->getComponent<ChaseCamera>()->playerCar = last->transform();
}


}  // namespace

NavBuildSettings aiTrackNavSettings() {
  NavBuildSettings s = raceMapNavSettings();
  s.agentRadius = 3.5f;
  return s;
}

void buildAiTrack() {
  GameObject* sun = GameObject::create("Sun");
  sun->addComponent<Light>();
  auto* sky = sun->addComponent<SkyLight>();
  if (Renderer* renderer = Renderer::active()) sky->apply(renderer->settings(), 0);  // the clear day

  grass();
  const Centreline line = makeCentreline();
  GameObject* track = GameObject::create("Track");
  road(line, track->transform());
  walls(line, track->transform());
  crates(line, track->transform());
  GameObject* zones = GameObject::create("Brake Zones", track->transform());
  brakeZone(line, zones->transform(), 1, 70, 55);
  brakeZone(line, zones->transform(), 7, 70, 55);
  waypoints(line, track->transform());

  GameObject* rig = GameObject::create("Main Camera");
  GameObject* pivot = GameObject::create("Pivot", rig->transform());
  pivot->setTag("MainCamera");
  pivot->addComponent<Camera>()->setFarClipPlane(1500);
  pivot->addComponent<AudioListener>();
  rig->addComponent<ChaseCamera>()->pivot = pivot;
  grid(line, rig->transform());

  // Baked as the scene wakes, before its first frame: every collider is in place by then.
  auto* nav = GameObject::create("Navigation")->addComponent<AINavigation>();
  nav->settings = aiTrackNavSettings();
  nav->seed = L::navSeed;
  nav->wait = true;
}

void registerAiTrackScene(SceneManager& scenes) {
  scenes.registerScene(kAiTrackScene, "aitrack", [](Scene&) { buildAiTrack(); });
}

}  // namespace game
