/*
 * Sets up a hall with the cars of the catalogue in two rows and lets the keyboard choose what is
 * seen. The builder fills a Showroom component with the cars, their decal materials and the
 * caption. From then on update() only changes the focus, view and dressed fields, and lateUpdate()
 * brings the scene into line with them, so values set by other means take effect too. The cars and
 * decals lists run in parallel, with a car's catalogue index as the key to both.
 */
#include "game/scenes/showroom.h"

#include <spdlog/fmt/fmt.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/effects/placements.h"
#include "game/world/car_catalogue.h"
#include "game/world/car_kit.h"
#include "game/world/car_models.h"

namespace game {

using namespace engine;

namespace {

// Indexed by view, in the same order as the camera offsets in aim(). A new view needs an entry in
// both, and the wrap in update() and the clamp in aim() changed.
const char* const kViews[] = {"front", "chase", "side", "above"};

void block(const char* name, Vector3 centre, Vector3 size, const std::shared_ptr<Material>& material) {
  placeShape(name, nullptr, Primitives::cube(), material, centre, size);
}

void buildShowroom() {
  GameObject* sun = GameObject::create("Sun");
  sun->transform()->setEulerAngles({42, 150, 0});
  auto* light = sun->addComponent<Light>();
  light->setColor(Color::from255(255, 242, 220));
  light->setIntensity(1.05f);
  if (Renderer* renderer = Renderer::active()) {
    RenderSettings& look = renderer->settings();
    look.skybox = Material::sky(SkyPreset::ClearDay);
    look.ambientLight = Color::from255(116, 124, 140);
    look.fog = true;
    look.fogStartDistance = 80;
    look.fogEndDistance = 400;
    matchFogToSky(look);
    look.sun = light;
  }

  auto floor = Material::lit(Color::from255(104, 108, 114));
  floor->setFloat("glossiness", 0.35f);
  GameObject* ground = GameObject::create("Floor");
  ground->addComponent<MeshFilter>(Primitives::plane({400, 400}, 4));
  ground->addComponent<MeshRenderer>(floor);
  auto stage = Material::lit(Color::from255(200, 198, 192));
  stage->setFloat("glossiness", 0.5f);
  // The top is at 0.3 + 0.6 / 2 = 0.6 m, the height spot() gives the back row; change both
  // together.
  block("Back Stage", {-1.5f, 0.3f, -5.5f}, {17, 0.6f, 5.2f}, stage);

  CarKit kit;
  GameObject* room = GameObject::create("Showroom");
  auto* show = room->addComponent<Showroom>();
  // Cars are added in catalogue order, because aim() and dress() use the list position as the car
  // number.
  for (int i = 0; i < kCarCount; ++i) {
    GarageCarOptions o;
    o.active = true;
    o.position = Showroom::spot(i);
    o.rotation = Quaternion::euler(0, Showroom::heading(i), 0);
    GarageCar car = buildGarageCar(kit, i, o);
    show->cars.push_back(car.root);
    show->decals.push_back(car.decals);
  }

  GameObject* eye = GameObject::create("Main Camera");
  eye->setTag("MainCamera");
  auto* cam = eye->addComponent<Camera>();
  cam->setFieldOfView(50);
  cam->setNearClipPlane(0.2f);
  cam->setFarClipPlane(600);

  GameObject* canvas = GameObject::create("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  canvas->addComponent<CanvasScaler>();
  GameObject* band = GameObject::create("Caption", canvas->transform());
  band->addComponent<RectTransform>()->place({0.5f, 1}, {1180, 46}, {0, -14});
  auto* backing = band->addComponent<Image>();
  backing->color = {0.05f, 0.06f, 0.08f, 0.6f};
  backing->cornerRadius = 12;
  backing->raycastTarget = false;
  GameObject* line = GameObject::create("Text", band->transform());
  line->addComponent<RectTransform>()->place({0.5f, 0.5f}, {1160, 40}, {});
  auto* text = line->addComponent<Text>();
  text->fontSize = 22;
  show->caption = text;
}

}  // namespace

// Places are 3.1 m apart. Car 2 stands at x = 0, and car 5 at 2 * 3.1 - 1.55 = 4.65, between cars
// 0 and 1.
Vector3 Showroom::spot(int index) {
  // Front row 0-4 on the floor, back row 5-9 on the stage, half a place to the side.
  // Seen from the front (+z), car 0 stands on the left.
  if (index < 5) return {float(2 - index) * 3.1f, 0, 0};
  return {float(7 - index) * 3.1f - 1.55f, 0.6f, -5.5f};
}

float Showroom::heading(int index) { return index < 5 ? 28.0f : 22.0f; }

void Showroom::update() {
  // The focus runs in a ring from -1, which means all cars, to the last car: Right on the last car
  // returns to -1, and Left from -1 goes to the last car.
  if (Input::getKeyDown(KeyCode::RightArrow)) focus = focus >= kCarCount - 1 ? -1 : focus + 1;
  if (Input::getKeyDown(KeyCode::LeftArrow)) focus = focus <= -1 ? kCarCount - 1 : focus - 1;
  if (Input::getKeyDown(KeyCode::V)) view = (view + 1) % 4;
  if (Input::getKeyDown(KeyCode::K)) dressed = !dressed;
}

void Showroom::lateUpdate() {
  // Parts are switched only when the wanted state differs from the one last applied, while the
  // camera is aimed every frame.
  if (dressed != shownDressed_) dress(dressed);
  aim();
}

void Showroom::aim() {
  Camera* cam = Camera::main();
  if (!cam) return;
  Transform* eye = cam->transform();
  // Both fields are registered and can be set from elsewhere, so they are brought into range
  // before they index the arrays below.
  focus = Mathf::clamp(focus, -1, kCarCount - 1);
  view = Mathf::clamp(view, 0, 3);
  // One car on show stands alone.
  for (int i = 0; i < int(cars.size()); ++i)
    if (GameObject* car = cars[std::size_t(i)].get()) car->setActive(focus < 0 || focus == i);
  if (focus < 0) {
    eye->setPosition({-2.8f, 5.6f, 12.8f});
    eye->lookAt({-0.6f, 0.3f, -2.2f});
    if (caption) caption->text = "Velkaro showroom: the ten cars (Left / Right: one car, V: view, K: parts)";
    return;
  }
  const Vector3 at = spot(focus);
  const Quaternion turn = Quaternion::euler(0, heading(focus), 0);
  // Offsets are in the car's own frame and turned by its heading, so "front" means the front of
  // that car. The view from above keeps 0.01 m of z, since looking straight down would leave the
  // camera's roll undefined.
  const Vector3 offsets[] = {{-3.6f, 1.5f, 4.9f}, {0, 2.0f, -6.0f}, {6.8f, 1.0f, 0.0f}, {0, 9.0f, 0.01f}};
  eye->setPosition(at + turn * offsets[view]);
  // The chase view looks at a point 2 m ahead of the car's centre; the others look at the car
  // itself.
  eye->lookAt(view == 1 ? at + turn * Vector3{0, 0.9f, 2} : at + Vector3{0, 0.6f, 0});
  if (caption) {
    const CarDesign& d = carDesign(focus);
    caption->text = fmt::format("Car {}: \"{}\"  {:.0f} kg, {:.0f} Nm, {:.0f} km/h, {} - {} view", focus, d.model,
                                d.tuning.mass, d.tuning.engineTorque, d.tuning.maxspeed,
                                d.tuning.drive == WheelType::FWD   ? "FWD"
                                : d.tuning.drive == WheelType::RWD ? "RWD"
                                                                   : "AWD",
                                kViews[view]);
  }
}

// Shows each car with its own mix of parts, or with the plain set. It relies on the order of the
// car's children: wheels first, model second.
void Showroom::dress(bool on) {
  shownDressed_ = on;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    GameObject* car = cars[i].get();
    if (!car) continue;
    const int k = int(i);
    // The remainders spread the parts over the cars. When off, the spoiler and decal indices are
    // one past the optional ones, so each decal list needs kDecals + 1 entries.
    const int style = on ? k : 0, spoiler = on ? k % kSpoilers : kSpoilers, decal = on ? k % kDecals : kDecals;
    Transform* wheels = car->transform()->getChild(0);
    // A wheel holds its styles as children, and only the one with the chosen number stays active.
    for (int w = 0; w < wheels->childCount(); ++w)
      for (int s = 0; s < wheels->getChild(w)->childCount(); ++s) wheels->getChild(w)->getChild(s)->gameObject()->setActive(s == style);
    Transform* model = car->transform()->getChild(1);
    // Found by name and used at once, so a car's model must have a child called "Spoilers".
    Transform* spoilers = model->find("Spoilers");
    for (int s = 0; s < spoilers->childCount(); ++s) spoilers->getChild(s)->gameObject()->setActive(s == spoiler);
    const int decalChild = carDesign(k).decalChild;
    if (auto* r = model->getChild(decalChild)->gameObject()->getComponent<MeshRenderer>())
      r->setSharedMaterial(decals[i][std::size_t(decal)]);
  }
}

void registerShowroomScene(SceneManager& scenes) {
  scenes.registerScene(kShowroomScene, "showroom", [](Scene&) { buildShowroom(); });
}

// shownDressed_ is not registered: it records what dress() last applied, and lateUpdate() compares
// against it.
VELKARO_REGISTER(Showroom) {
  r.field("focus", &Showroom::focus);
  r.field("view", &Showroom::view);
  r.field("dressed", &Showroom::dressed);
  r.field("caption", &Showroom::caption);
  r.field("cars", &Showroom::cars);
  r.field("decals", &Showroom::decals);
}

}  // namespace game
