/*
 * Builds ready-made scene objects out of primitives, UI widgets and effect components, and returns
 * the component that drives each piece so that the caller can adjust it. The race entry point runs
 * the track effects first, then adds a minimap per car and a badge on the overlay; the track
 * effects in turn place one puddle and one balloon. Road pieces share a helper that turns a
 * distance along the centre line into a position with axes, and it needs at least three road
 * points, which its callers check first. The mirror floor, the puddle and the balloon's parts go
 * through the same shape helper.
 */
#include "game/effects/placements.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/flipbook.h"
#include "game/effects/minimap.h"
#include "game/effects/mirror_reflection.h"
#include "game/effects/path_mover.h"

namespace game {

using namespace engine;

namespace {

// Eight dots in a ring, dot `lit` bright and a fading trail behind it.
std::shared_ptr<Texture> badgeFrame(int lit) {
  // The dots sit on a circle of radius 21 round the middle (32, 32) of the picture. With a dot
  // reaching at most 6.5 pixels out, the ring ends 27.5 pixels from the middle and stays clear of
  // the edges.
  constexpr int size = 64;
  // `lit` is captured by value, so the pixel function does not depend on this call's argument.
  auto texture = std::make_shared<Texture>(size, size, [lit] {
    std::vector<std::uint8_t> px(std::size_t(size) * size * 4, 0);
    for (int k = 0; k < 8; ++k) {
      const float a = float(k) / 8 * 2 * Mathf::kPi;
      const float cx = 32 + 21 * std::sin(a), cy = 32 + 21 * std::cos(a);
      // Age counts how many steps ago a dot was the bright one; adding 8 keeps the remainder from
      // going negative. With `lit` 2, dot 1 has age 1 and brightness 0.6, while dot 3 has (2 - 3 +
      // 8) % 8 = 7. From age 4 on the fade would fall to 0.15 or less, so the floor of 0.18 holds
      // and the whole ring stays visible.
      const int age = (lit - k + 8) % 8;
      const float brightness = age == 0 ? 1.0f : std::max(0.18f, 0.75f - 0.15f * float(age));
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          // Coverage is 1 up to 5.5 pixels from the dot's centre and falls to 0 at 6.5, which
          // gives a soft edge one pixel wide. The added 0.5 measures from the pixel's centre.
          const float cover = Mathf::clamp01(6.5f - std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy));
          if (cover <= 0) continue;
          std::uint8_t* p = &px[(std::size_t(y) * size + std::size_t(x)) * 4];
          // The colour is plain white and only alpha carries the shape, which leaves the colour to
          // the widget's tint.
          p[0] = p[1] = p[2] = 255;
          // The larger alpha is kept, so a dim dot could not darken a bright one if their edges
          // met.
          p[3] = std::uint8_t(std::max<float>(p[3], cover * brightness * 255));
        }
    }
    return px;
  });
  texture->setName("Loading badge " + std::to_string(lit + 1));
  texture->setMipmaps(false);
  return texture;
}

// A flat blob of water facing +y, about 1 x 1, its rim wobbling.
std::shared_ptr<Mesh> puddleMesh() {
  // The mesh is a fan: vertex 0 is the centre and vertices 1 to 28 are the rim.
  constexpr int kRim = 28;
  std::vector<Vector3> v{{0, 0, 0}};
  std::vector<std::uint32_t> t;
  for (int k = 0; k < kRim; ++k) {
    const float a = float(k) / kRim * 2 * Mathf::kPi;
    // The noise is sampled round a circle, so the last rim point runs into the first without a
    // jump. For noise between 0 and 1 the radius lies between 0.4 and 0.575.
    const float r = 0.5f * (0.8f + 0.35f * Mathf::perlinNoise(std::sin(a) * 1.7f + 3.3f, std::cos(a) * 1.7f + 1.1f));
    v.push_back({std::sin(a) * r, 0, std::cos(a) * r});
    // The remainder closes the fan: for k = 27 the triangle is 0, 28, 1. The order centre, k, k +
    // 1 makes the face point to +y; swapping two indices would turn it over.
    t.insert(t.end(), {0, std::uint32_t(1 + k), std::uint32_t(1 + (k + 1) % kRim)});
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->setName("Puddle");
  mesh->setVertices(std::move(v));
  mesh->setTriangles(std::move(t));
  mesh->recalculateNormals();
  return mesh;
}

// The road's point `metres` along its centre line (points in driving order, at its surface), and
// the road's frame there.
struct RoadSpot {
  // All three axes are unit vectors, and `up` leans with the slope of the road instead of staying
  // vertical.
  Vector3 position, forward, right, up;
};
// Gives a point of the line, not a place between two. With points 10 m apart, 40 m stops at index
// 4 and 25 m goes on to index 3, at 30 m. The index stays between 1 and size - 2, because the
// direction is taken from both neighbours; a road shorter than `metres` therefore gives its last
// point but one. The line must have at least three points.
RoadSpot roadSpot(const std::vector<Vector3>& line, float metres) {
  std::size_t i = 1;
  for (float walked = (line[1] - line[0]).magnitude(); walked < metres && i + 2 < line.size(); ++i)
    walked += (line[i + 1] - line[i]).magnitude();
  RoadSpot s;
  s.position = line[i];
  s.forward = (line[i + 1] - line[i - 1]).normalized();
  // The order of the factors matters: up x forward points right and forward x right points up, and
  // swapping either pair would flip that axis.
  s.right = Vector3::cross(Vector3::up(), s.forward).normalized();
  s.up = Vector3::cross(s.forward, s.right).normalized();
  return s;
}

}  // namespace

// Position, scale and angles are local to `parent`.
GameObject* placeShape(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                       Vector3 position, Vector3 scale, Vector3 euler) {
  GameObject* go = GameObject::create(name, parent);
  go->transform()->setLocalPosition(position);
  go->transform()->setLocalScale(scale);
  go->transform()->setLocalEulerAngles(euler);
  go->addComponent<MeshFilter>(std::move(mesh));
  go->addComponent<MeshRenderer>(std::move(material));
  return go;
}

MirrorReflection* placeMirrorFloor(const std::string& name, Vector3 centre, float size, Color tint, float reflectivity) {
  GameObject* floor = placeShape(name, nullptr, Primitives::plane({size, size}), Material::mirror(tint, reflectivity), centre);
  floor->setLayer(kMirrorLayer);
  return floor->addComponent<MirrorReflection>();
}

// The anchor and offset place the dark plate; the ring is centred in it, 80 units inside 96,
// leaving a margin of 8 on each side. Each call draws its own eight pictures, added in the order
// of the bright dot so that playing them in sequence moves it round.
horsseanim* placeLoadingBadge(Transform* parent, Vector2 anchor, Vector2 offset, Color tint) {
  GameObject* backing = GameObject::create("Badge backing", parent);
  backing->addComponent<RectTransform>()->place(anchor, {96, 96}, offset);
  auto* plate = backing->addComponent<Image>();
  plate->color = Color{0.05f, 0.06f, 0.08f, 0.7f};
  plate->cornerRadius = 14;
  GameObject* badge = GameObject::create("Loading badge", backing->transform());
  badge->addComponent<RectTransform>()->place({0.5f, 0.5f}, {80, 80});
  badge->addComponent<Image>()->color = tint;
  auto* flipbook = badge->addComponent<horsseanim>();
  flipbook->speed = 0.12f;
  for (int k = 0; k < 8; ++k) flipbook->tx.push_back(badgeFrame(k));
  return flipbook;
}

CarScript* placeBalloon(const std::string& name, const std::vector<Vector3>& path, float speed, float tangentLengths) {
  // The waypoints hang under a holder of their own, not under the balloon. As its children they
  // would travel with it, and scaling the balloon would scale its path too.
  GameObject* holder = GameObject::create(name + " path");
  auto* waypoints = holder->addComponent<AIWayPoints>();
  for (std::size_t i = 0; i < path.size(); ++i) {
    GameObject* p = GameObject::create("Waypoint " + std::to_string(i + 1), holder->transform());
    p->transform()->setPosition(path[i]);
    waypoints->waypoints.push_back(p->transform());
  }
  GameObject* balloon = GameObject::create(name);
  // The balloon starts on the first waypoint; with an empty path it stays where it was created,
  // and the mover finds nothing to follow.
  if (!path.empty()) balloon->transform()->setPosition(path[0]);
  auto box = Primitives::cube();
  placeShape("Envelope", balloon->transform(), Primitives::sphere(2.2f, 20, 14), Material::paint(Color::from255(230, 120, 40)),
             {0, 2.6f, 0}, {1, 1.15f, 1});
  placeShape("Band", balloon->transform(), Primitives::cylinder(1.9f, 0.5f, 20), Material::paint(Color::from255(246, 222, 90)),
             {0, 1.7f, 0});
  placeShape("Basket", balloon->transform(), box, Material::lit(Color::from255(120, 84, 50)), {0, 0, 0}, {0.9f, 0.7f, 0.9f});
  auto* mover = balloon->addComponent<CarScript>();
  mover->waypointscontainer = holder;
  mover->speed = speed;
  mover->tangentLengths = tangentLengths;
  return mover;
}

mapping* placeMinimap(GameObject* playerCar, Rect screenPart) {
  // A car model may bring its own map camera (drawing into a picture): it draws into the corner.
  Transform* own = playerCar->transform()->find("Camera");
  // A child called "Camera" counts only if it carries a Camera component; otherwise a new object
  // is made beside it.
  Camera* camera = own ? own->gameObject()->getComponent<Camera>() : nullptr;
  GameObject* map = camera ? own->gameObject() : GameObject::create("Camera", playerCar->transform());
  // A camera that came with the car keeps its own height, projection and background; these
  // defaults are for a new one. It sits 60 above the car, pitched 90 degrees to look straight
  // down.
  if (!camera) {
    map->transform()->setLocalPosition({0, 60, 0});
    map->transform()->setLocalEulerAngles({90, 0, 0});
    camera = map->addComponent<Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(22.5f);
    camera->setNearClipPlane(1);
    camera->setFarClipPlane(200);
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(Color::from255(30, 40, 34));
  }
  // From here on the settings apply to both kinds of camera. Clearing the target texture is what
  // sends a car's own camera to the screen instead of its picture.
  camera->setTargetTexture(nullptr);
  camera->setRect(screenPart);
  camera->setDepth(5);
  camera->setCullingMask(camera->cullingMask() & ~(1u << kMirrorLayer));  // puddles are not worth a reflection on the map

  // Under the map camera: the frame goes with the car, so no frame is left once the car is gone.
  GameObject* canvas = GameObject::create("Minimap", map->transform());
  canvas->addComponent<RectTransform>();
  auto* frame = canvas->addComponent<Canvas>();
  frame->sortingOrder = -1;  // under a scene's own canvas: its loading overlay and panels cover the map
  canvas->addComponent<CanvasScaler>()->scaleMode = ScaleMode::ConstantPixelSize;
  // Each bar stretches along one edge through its anchors and adds 4 units across it: "Top" spans
  // x from 0 to 1 at y = 1, with a size of {0, 4}.
  const struct {
    const char* name;
    Vector2 anchorMin, anchorMax, size;
  } bars[] = {{"Top", {0, 1}, {1, 1}, {0, 4}}, {"Bottom", {0, 0}, {1, 0}, {0, 4}},
              {"Left", {0, 0}, {0, 1}, {4, 0}}, {"Right", {1, 0}, {1, 1}, {4, 0}}};
  for (const auto& b : bars) {
    GameObject* bar = GameObject::create(b.name, canvas->transform());
    auto* rt = bar->addComponent<RectTransform>();
    rt->anchorMin = b.anchorMin, rt->anchorMax = b.anchorMax, rt->sizeDelta = b.size;
    bar->addComponent<Image>()->color = Color::from255(240, 240, 244, 220);
  }
  GameObject* dot = GameObject::create("Car dot", canvas->transform());
  dot->addComponent<RectTransform>()->place({0.5f, 0.5f}, {12, 12});
  auto* image = dot->addComponent<Image>();
  image->color = Color::from255(255, 214, 64);
  // Half of the 12-unit size, which rounds the square into a disc.
  image->cornerRadius = 6;

  auto* binding = canvas->addComponent<mapping>();
  binding->canvas = frame;
  return binding;
}

MirrorReflection* placePuddle(const std::vector<Vector3>& road, float metresAhead, float side) {
  // Two points are not enough, since the road's direction is taken from the points on either side
  // of the chosen one.
  if (road.size() < 3) return nullptr;
  const RoadSpot s = roadSpot(road, metresAhead);
  auto water = Material::mirror(Color::from255(178, 184, 194), 0.8f);
  water->setFloat("glossiness", 0.9f);
  // The mesh is about 1 x 1, so the scale makes a puddle some 4.5 m wide and 10 m long. The lift
  // of 0.06 goes along the road's own up, so the water clears a sloping surface as well and does
  // not flicker against it.
  GameObject* puddle = placeShape("Puddle", nullptr, puddleMesh(), water, s.position + s.right * side + s.up * 0.06f, {4.5f, 1, 10});
  // Turns the mesh's z along the road and its +y to the road's up, so the long side follows the
  // driving direction.
  puddle->transform()->setRotation(Quaternion::lookRotation(s.forward, s.up));
  puddle->setLayer(kMirrorLayer);
  return puddle->addComponent<MirrorReflection>();
}

void placeTrackEffects(const std::vector<Vector3>& road) {
  if (road.size() < 3) return;
  placePuddle(road, 40, 2.0f);
  // A loop 50 m round a point of the road 150 m on, 35 m over the start.
  const RoadSpot ahead = roadSpot(road, 150);
  const float height = road.front().y + 35;
  std::vector<Vector3> loop;
  // Six points, 60 degrees apart, make an uneven loop: the radius runs 50, 60.4, 39.6 and then
  // repeats, while the height is in turn 5 above and 5 below `height`.
  for (int k = 0; k < 6; ++k) {
    const float a = float(k) / 6 * 2 * Mathf::kPi;
    const float r = 50 + 12 * std::sin(a * 2);
    loop.push_back({ahead.position.x + std::sin(a) * r, height + 5 * std::cos(a * 3), ahead.position.z + std::cos(a) * r});
  }
  // Full size: a balloon about 15 m high, seen from the road a few hundred metres off.
  placeBalloon("Balloon", loop, 5, 25)->transform()->setLocalScale(Vector3::one() * 3);
}

// Each part stands alone: a short road gets no track effects, an empty car reference is skipped,
// and a null overlay gets no badge.
void placeRaceEffects(const std::vector<Ref<GameObject>>& playerCars, const std::vector<Vector3>& road, GameObject* loadingOverlay) {
  placeTrackEffects(road);
  for (const Ref<GameObject>& car : playerCars)
    if (car) placeMinimap(car.get());
  // Under the overlay's "LOADING".
  if (loadingOverlay) placeLoadingBadge(loadingOverlay->transform(), {0.5f, 0.5f}, {0, -110}, Color::from255(120, 200, 255));
}

}  // namespace game
