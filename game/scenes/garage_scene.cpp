/*
 * Builds the garage's room and fills it: studio, light, camera, the controller, ten cars on one
 * turntable, and the panels on a given canvas. Each car's tuning becomes panel figures, which
 * travel with its object, model name and decals in a GarageEntry and are split between the
 * controller and the panels. The controller must exist before the cars, which fill its lists, and
 * the cars before the panels, which are bound to it. The registered scene adds a canvas and event
 * system of its own around the same buildGarage that takes a caller's canvas.
 */
#include "game/scenes/garage_scene.h"

#include <algorithm>
#include <array>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/garage/appearance.h"
#include "game/effects/mirror_reflection.h"
#include "game/effects/placements.h"
#include "game/effects/spinners.h"
#include "game/garage/car_selection.h"
#include "game/scenes/garage_panels.h"
#include "game/state/saved_state.h"
#include "game/world/car_catalogue.h"
#include "game/world/car_kit.h"
#include "game/world/car_models.h"

namespace game {

namespace {

using namespace engine;

const Color kAccent = Color::from255(255, 140, 40);

// Position and angles (in degrees) are relative to the parent. Mesh and material are shared
// pointers, so one material can serve many parts, as the backdrop's do.
GameObject* part(const std::string& name, GameObject* parent, std::shared_ptr<Mesh> mesh,
                 std::shared_ptr<Material> material, Vector3 position, Vector3 euler = {}) {
  GameObject* o = GameObject::create(name, parent->transform());
  o->transform()->setLocalPositionAndRotation(position, Quaternion::euler(euler));
  o->addComponent<MeshFilter>(std::move(mesh));
  o->addComponent<MeshRenderer>(std::move(material));
  return o;
}

// A dark studio: a glossy floor, the stand with a glowing edge, a curved backdrop with light strips.
GameObject* studio(GameObject* room) {
  part("Floor", room, Primitives::plane({80, 80}), Material::lit(Color::from255(20, 22, 27)), {0, 0, 0});
  auto standTop = Material::lit(Color::from255(62, 66, 74));
  standTop->setFloat("glossiness", 0.7f);
  // Its radius is 0.06 more than the stand's, so only a thin bright ring shows around the foot.
  part("Glow", room, Primitives::cylinder(3.16f, 0.04f, 64), Material::unlit(kAccent), {0, 0.02f, 0});
  GameObject* stand = part("Stand", room, Primitives::cylinder(3.1f, 0.16f, 64), standTop, {0, 0.08f, 0});
  const auto wall = Material::unlit(Color::from255(26, 29, 36));
  const auto band = Material::unlit(Color::from255(190, 200, 220));
  // Nine panels at 16 degree steps, from -64 to 64. At radius 15 neighbouring centres are about
  // 4.18 apart, so panels 4.3 wide overlap and leave no gaps. The light bands sit at 14.85, just
  // in front of the wall's inner face at 14.9.
  for (int i = -4; i <= 4; ++i) {
    const float angle = float(i) * 16;
    // The same turn carries a panel around the room's centre and sets its own heading, so each one
    // faces the middle.
    const Quaternion turn = Quaternion::euler(0, angle, 0);
    const std::string n = std::to_string(i + 4);
    part("Backdrop " + n, room, Primitives::cube({4.3f, 8, 0.2f}), wall, turn * Vector3{0, 4, 15}, {0, angle, 0});
    part("Light Band " + n, room, Primitives::cube({4.3f, 0.08f, 0.05f}), band, turn * Vector3{0, 5.2f, 14.85f},
         {0, angle, 0});
  }
  // The stand's top mirrors the car standing on it (a square that fits inside the round top).
  MirrorReflection* mirror = placeMirrorFloor("Mirror Floor", {0, 0.165f, 0}, 4.3f, Color::from255(70, 74, 84), 0.5f);
  // Parented to the room so that it is switched on and off with it.
  mirror->transform()->setParent(room->transform(), false);
  // An object of its own, level with the stand's top: the cars hang from it and turn while the
  // stand stays still.
  GameObject* turntable = GameObject::create("Turntable", room->transform());
  turntable->transform()->setLocalPosition({0, 0.16f, 0});
  turntable->addComponent<rotateObject>();  // the menu's one-finger drag turns the car
  static_cast<void>(stand);
  return turntable;
}

void eyes(GameObject* room) {
  GameObject* sun = GameObject::create("Key Light", room->transform());
  sun->transform()->setEulerAngles({48, -38, 0});
  auto* light = sun->addComponent<Light>();
  light->setColor(Color::from255(255, 244, 228));
  light->setIntensity(1.15f);

  GameObject* eye = GameObject::create("Garage Camera", room->transform());
  // The position comes first, since lookAt aims from wherever the object is at that moment.
  eye->transform()->setPosition({4.9f, 2.35f, -6.6f});
  eye->transform()->lookAt(Vector3{0.35f, 0.75f, 0});
  auto* camera = eye->addComponent<Camera>();
  camera->setFieldOfView(34);
  camera->setClearFlags(CameraClearFlags::SolidColor);
  camera->setBackgroundColor(Color::from255(14, 16, 20));
  camera->setDepth(1);  // over the menu scene's own camera while the garage is open
}

// Relies on the controller's lists coming in the same order as kDecals. The result points at the
// controller's own list, to be filled in place; null means the model has no decal list.
car_selection::MaterialList* decalListOf(car_selection& c, std::string_view model) {
  const auto lists = appearance::decalListsOf(c);
  for (std::size_t row = 0; row < appearance::kDecals.size(); ++row)
    if (appearance::kDecals[row].model == model) return lists[row];
  return nullptr;
}

// Each car's name on its panel, in car-index order.
constexpr const char* kCarNames[kCarCount] = {"City Hatch",   "Hot Hatch",    "Round Coupe",  "Rally Hatch", "Fastback",
                                              "Rally Saloon", "Sport Pickup", "Long-Hood GT", "Wide Rally",  "Wedge"};

const char* driveName(WheelType drive) {
  switch (drive) {
    case WheelType::FWD: return "FWD";
    case WheelType::RWD: return "RWD";
    default: return "AWD";
  }
}

// The panel's figures from each car's tuning: the top speed as set, the pull (torque per
// kilogram) and the steering helper's strength, each placed in the ten cars' range.
std::array<CarFigures, kCarCount> carFigures() {
  auto pull = [](const CarTuning& t) { return t.engineTorque / t.mass; };
  auto grip = [](const CarTuning& t) { return t.steerHelperStrength; };
  // Scales a figure to 0 for the lowest car and 1 for the highest: in a range of 0.2 to 0.6, a car
  // at 0.3 gets 0.25. If all ten are equal the range is zero, and every car gets 1 instead of a
  // division by zero.
  auto placed = [](auto of, int car) {
    float lo = of(carDesign(0).tuning), hi = lo;
    for (int other = 1; other < kCarCount; ++other) {
      lo = std::min(lo, of(carDesign(other).tuning));
      hi = std::max(hi, of(carDesign(other).tuning));
    }
    return hi > lo ? (of(carDesign(car).tuning) - lo) / (hi - lo) : 1.0f;
  };
  std::array<CarFigures, kCarCount> figures;
  for (int car = 0; car < kCarCount; ++car) {
    const CarTuning& t = carDesign(car).tuning;
    // Grip goes before pull. Both are floats, so swapping them would compile and silently show the
    // wrong bars.
    figures[std::size_t(car)] = {kCarNames[car], driveName(t.drive), t.maxspeed, placed(grip, car), placed(pull, car)};
  }
  return figures;
}

// The ten car models' garage entries, from one kit for the scene.
GarageCarMaker carModels() {
  // The returned maker shares ownership of the kit, so the kit lives as long as the maker does.
  // The figures are computed once, here, and copied into it.
  auto kit = std::make_shared<CarKit>();
  return [kit, figures = carFigures()](int car, Transform* stand) {
    GarageCarOptions o;
    o.parent = stand;
    o.rotation = Quaternion::euler(0, 180, 0);  // its nose towards the camera
    GarageCar built = buildGarageCar(*kit, car, o);
    // The model name is what decalListOf later matches to find where these decals belong.
    return GarageEntry{built.root, carDesign(car).model, std::move(built.decals), figures[std::size_t(car)]};
  };
}

}  // namespace

Garage buildGarage(Transform* canvas, const GarageOptions& options) {
  Garage g;
  g.room = GameObject::create("GarageRoom");
  Transform* stand = studio(g.room)->transform();
  eyes(g.room);

  auto* c = g.room->addComponent<car_selection>();
  g.controller = c;
  // A caller's own maker replaces the standard cars; it is called once for each index from 0 to 9,
  // with the turntable as parent.
  const GarageCarMaker make = options.cars ? options.cars : carModels();
  std::array<CarFigures, 10> figures;
  for (int car = 0; car < 10; ++car) {
    GarageEntry e = make(car, stand);
    // All ten stand on the same spot, so each starts hidden.
    e.entry->setActive(false);
    // Pushed in index order, so a car's place in CARS is also its index in the figures.
    c->CARS.push_back(e.entry);
    // For a model without a list the decals are dropped with the entry.
    if (car_selection::MaterialList* list = decalListOf(*c, e.model)) *list = std::move(e.decals);
    figures[std::size_t(car)] = std::move(e.figures);
  }
  const GaragePanels panels = buildGaragePanels(canvas, *c, figures);
  g.panels = panels.root;
  g.back = panels.back;
  g.race = panels.race;
  // Switched last, when everything is in place. The panels hang from the canvas, not the room, so
  // they need a switch of their own.
  g.room->setActive(options.open);
  g.panels->setActive(options.open);
  return g;
}

namespace {

void buildGarageScene() {
  // Without an active renderer the look is skipped and the objects are still built.
  if (Renderer* renderer = Renderer::active()) {
    RenderSettings& look = renderer->settings();
    look.ambientLight = Color::from255(96, 104, 120);
    look.fog = false;
  }
  GameObject::create("EventSystem")->addComponent<EventSystem>();
  GameObject* canvas = GameObject::create("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  canvas->addComponent<CanvasScaler>();
  buildGarage(canvas->transform());
}

}  // namespace

// Registering only stores the builder; the scene's objects are made when it runs.
void registerGarageScene(SceneManager& scenes) {
  scenes.registerScene(kGarageScene, "garage", [](Scene&) { buildGarageScene(); });
}

}  // namespace game
