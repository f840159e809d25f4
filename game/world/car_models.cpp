/*
 * Turns a car's catalogue entry into scene objects for the race, the garage and the traffic, with
 * materials and shared meshes from one CarKit. Race and garage cars go through the same addBody
 * and addWheels, so what differs is the tree around them: the race car adds physics, cameras, a
 * map marker, flames and a controller, while the garage car is only there to be seen. Child order
 * is part of the result, because parts are looked up by index. Each root stays inactive while its
 * parts are wired. enterRace then files a finished race car in the race controller's lists.
 */
#include "game/world/car_models.h"

#include <cmath>

#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "game/effects/placements.h"
#include "game/race/camera_anchors.h"
#include "game/race/game_controller_script.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/car_wheel.h"
#include "game/world/car_catalogue.h"
#include "game/world/car_kit.h"
#include "game/world/car_model.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// In m/s², used only to size the suspension springs; it has to agree with the physics gravity for
// the cars to rest at the intended height.
constexpr float kGravity = 9.81f;
// The same order as CarBody::wheels and the wheel models' child order, which buildRaceCar reads
// back by index.
const char* const kWheelNames[4] = {"FL", "FR", "RL", "RR"};

GameObject* part(const std::string& name, Transform* parent, Vector3 at = {}, Quaternion rotation = Quaternion::identity()) {
  GameObject* go = GameObject::create(name, parent);
  go->setLayer(kVehicleLayer);
  go->transform()->setLocalPositionAndRotation(at, rotation);
  return go;
}

// Materials go by sub-mesh, in order: a body passes its paint first, then the trim.
void draw(GameObject* go, std::shared_ptr<engine::Mesh> mesh, std::vector<std::shared_ptr<engine::Material>> materials) {
  go->addComponent<engine::MeshFilter>(std::move(mesh));
  go->addComponent<engine::MeshRenderer>()->setSharedMaterials(std::move(materials));
}

// Alpha is a flag here, not transparency: the default {0, 0, 0, 0} picks the design's colour, and
// an alpha above zero takes the given paint.
Color paintOf(const CarDesign& d, Color paint) { return paint.a > 0 ? paint : d.paint; }

// The four wheels with their ten styles under `holder`, at rest.
void addWheels(CarKit& kit, const CarDesign& d, const CarBody& body, GameObject* holder, int style) {
  // All forty looks are built at once, so a later change of style only switches which child is
  // active. A style outside 0 to 9 matches no k and leaves every wheel unseen.
  const CarShape& s = d.shape;
  for (int w = 0; w < 4; ++w) {
    GameObject* wheel = part(std::string("Wheel ") + kWheelNames[w] + " Model", holder->transform(), body.wheels[w]);
    // Rims are modelled facing +x, so wheels on the -x side get a half turn to show theirs
    // outwards.
    const bool left = body.wheels[w].x < 0;
    for (int k = 0; k < kWheelStyles; ++k) {
      GameObject* look = part("wheel" + std::to_string(k + 1), wheel->transform(), {},
                              left ? Quaternion::euler(0, 180, 0) : Quaternion::identity());
      draw(look, kit.wheel(k, s.wheelRadius, s.tyreWidth), {kit.wheelMaterial()});
      look->setActive(k == style);
    }
  }
}

// `shape` travels along because the callers still need its wheel positions and, for a race car,
// its hull.
struct BodyParts {
  GameObject *body, *decal, *glass, *spoilers;
  CarBody shape;
};

// Body, decal, glass and spoilers under `parent`, the decal on the child the model's row names.
BodyParts addBody(CarKit& kit, const CarDesign& d, Transform* parent, Color paint, int spoiler, int decal,
                  const std::vector<std::shared_ptr<engine::Material>>& decals) {
  BodyParts p{};
  p.shape = makeCarBody(d.shape);
  const CarBody& far = kit.farBody(d.shape);
  auto farAway = [](GameObject* go, const std::shared_ptr<engine::Mesh>& mesh) {
    go->getComponent<engine::MeshFilter>()->setFarMesh(mesh, kCarFarDistance);
  };
  p.body = part("Body", parent);
  draw(p.body, p.shape.body, {kit.paint(paintOf(d, paint)), kit.trim()});
  farAway(p.body, far.body);
  auto addDecal = [&] {
    p.decal = part("Decal", parent);
    // Clamping keeps the index inside the six entries: -1 shows the first decal, 9 the plain body.
    draw(p.decal, p.shape.decal, {decals[std::size_t(std::clamp(decal, 0, kDecals))]});
    farAway(p.decal, far.decal);
    // DecalSwitch compares pointers, so it needs this very material object, not an equal one.
    p.decal->addComponent<DecalSwitch>()->plain = decals[kDecals];
  };
  // Added here, the decal becomes child 1, right after the body; otherwise the call at the end
  // makes it child 3. This holds only if `parent` had no children before the body.
  if (d.decalChild == 1) addDecal();
  p.glass = part("Glass", parent);
  draw(p.glass, p.shape.glass, {kit.glass()});
  farAway(p.glass, far.glass);
  p.spoilers = part("Spoilers", parent);
  const CarShape& s = d.shape;
  SpoilerMount mount;
  mount.z = d.spoilerZ;
  // Sunk 1 cm into the body so that no gap shows under the wing. The width is measured at that
  // height and cut to 92 %: a half width of 0.8 m gives 0.736 m.
  mount.y = carTop(s, mount.z) - 0.01f;
  mount.halfWidth = carHalfWidth(s, mount.z, mount.y) * 0.92f;
  for (int k = 0; k < kSpoilers; ++k) {
    GameObject* wing = part("spoiler" + std::to_string(k + 1), p.spoilers->transform());
    draw(wing, kit.spoiler(k, mount), {kit.spoilerPaint()});
    wing->setActive(k == spoiler);
  }
  if (d.decalChild != 1) addDecal();
  return p;
}

// With the spring's target at 0.5, resting at 80 % means pushing 0.3 of the travel past it, and
// four wheels times 0.3 is the 1.2 below. A 1200 kg car with 0.2 m of travel gets 1200 * 9.81 /
// 0.24 = 49050 N/m, and 0.06 m of push carries its quarter load of 2943 N. The travel must be
// above zero, as it is divided by.
CarWheel* wheelCollider(const std::string& name, Transform* car, Vector3 at, const CarDesign& d) {
  const CarTuning& t = d.tuning;
  // The spring holds a quarter of the car at 80 % of its travel; the damper at 0.6 of critical.
  const float spring = t.mass * kGravity / (1.2f * t.suspension);
  // Critical damping for a quarter of the mass is 2 * sqrt(spring * mass / 4), and 0.6 of that
  // makes the factor 1.2.
  const float damper = 1.2f * std::sqrt(spring * t.mass / 4);
  // The anchor is raised by the 20 % of travel left at rest, so the loaded wheel settles at `at`,
  // where its model stands.
  GameObject* go = part(name, car, at + Vector3{0, 0.2f * t.suspension, 0});
  auto* collider = go->addComponent<engine::WheelCollider>();
  collider->setRadius(d.shape.wheelRadius);
  collider->setSuspensionDistance(t.suspension);
  collider->setSuspensionSpring({spring, damper, 0.5f});
  collider->setForceAppPointDistance(0.25f);
  return go->addComponent<CarWheel>();
}

}  // namespace

// Checked again on each late update, so other code can simply swap the material and the renderer
// follows. Without a renderer nothing happens.
void DecalSwitch::lateUpdate() {
  if (auto* r = getComponent<engine::MeshRenderer>()) r->setEnabled(r->sharedMaterial() != plain);
}

// addBody has to run before any other child is added to the root, since the body's and decal's
// child indices count from there.
RaceCar buildRaceCar(CarKit& kit, int index, const RaceCarOptions& o) {
  const CarDesign& d = carDesign(index);
  const CarShape& s = d.shape;
  RaceCar car;
  car.root = GameObject::create(d.model, o.parent);
  GameObject* root = car.root;
  root->setActive(false);  // everything is wired before the car wakes
  root->setLayer(kVehicleLayer);
  root->setTag(o.player ? "Player" : "Enemy");
  root->transform()->setLocalPositionAndRotation(o.position, o.rotation);
  Transform* t = root->transform();

  // One list serves the mesh, its DecalSwitch and, through enterRace, the race controller, so a
  // decal picked from it later still compares correctly with `plain`.
  car.decals = kit.decals(d.decalTint);
  BodyParts body = addBody(kit, d, t, o.paint, o.spoiler, o.decal, car.decals);
  car.body = body.body, car.decal = body.decal, car.glass = body.glass, car.spoilers = body.spoilers;
  car.chassis = part("Chassis", t);
  addWheels(kit, d, body.shape, car.chassis, o.wheelStyle);

  auto* rigid = root->addComponent<engine::Rigidbody>();
  rigid->setMass(d.tuning.mass);
  root->addComponent<engine::MeshCollider>(body.shape.hull, std::vector<int>{0, 1, 2}, true);

  CarWheel* wheels[4];
  for (int w = 0; w < 4; ++w) wheels[w] = wheelCollider(std::string("Wheel ") + kWheelNames[w], t, body.shape.wheels[w], d);
  GameObject* com = part("COM", t, d.tuning.centreOfMass);
  // Both camera spots follow the car's shape: this one sits 0.22 m above the cowl, the next 0.28 m
  // outside the right flank and 0.75 m behind the front axle.
  part("Hood Camera", t, {0, s.cowl + 0.22f, s.windscreenBase + 0.2f})->addComponent<HoodCamera>();
  part("Wheel Camera", t, {carHalfWidth(s, s.frontAxle, s.belt - 0.1f) + 0.28f, s.wheelRadius + 0.12f, s.frontAxle - 0.75f})
      ->addComponent<WheelCamera>();

  // The minimap's view: straight down from high above, into a texture of its own.
  car.minimap = part("Camera", t, {0, 80, 0}, Quaternion::euler(90, 0, 0));
  // As a child of the car the camera follows and turns with it, so the car's forward is up in the
  // picture. The clip planes cover from 79 m above the car's origin to 80 m below it, which takes
  // in the marker at 40 m.
  auto* map = car.minimap->addComponent<engine::Camera>();
  map->setOrthographic(true);
  map->setOrthographicSize(60);
  map->setNearClipPlane(1);
  map->setFarClipPlane(160);
  map->setDepth(-5);
  map->setClearFlags(engine::CameraClearFlags::SolidColor);
  map->setBackgroundColor(Color::from255(38, 52, 40));
  // The cars show as their markers; puddles are not worth a reflection on the map.
  map->setCullingMask(~(1u << kVehicleLayer) & ~(1u << kMirrorLayer));

  // Opponents get a texture too; it is the enabled flag below that keeps their cameras from
  // drawing.
  auto picture = std::make_shared<engine::RenderTexture>(192, 192, 16);
  picture->setName("Minimap");
  map->setTargetTexture(std::move(picture));
  map->setEnabled(o.player && o.minimap);

  // High above the car, facing up: only a camera looking down sees it.
  GameObject* marker = part("Map Marker", t, {0, 40, 0});
  // part() put the marker on the vehicle layer, which the map camera's mask leaves out, so without
  // this line it would vanish from the minimap.
  marker->setLayer(0);
  draw(marker, kit.mapMarker(), {kit.markerPaint(o.player ? Color::from255(255, 214, 0) : Color::from255(230, 40, 30))});

  // The half turn points the part's own +z out of the back of the car.
  car.flames = part("Flames", t, d.exhaust, Quaternion::euler(0, 180, 0));
  auto* flame = car.flames->addComponent<engine::ParticleSystem>(kit.flames());
  flame->setSharedMaterial(kit.flameMaterial());
  car.flames->setActive(false);

  auto* c = root->addComponent<CarController>();
  car.controller = c;
  c->FrontLeftWheelCollider = wheels[0];
  c->FrontRightWheelCollider = wheels[1];
  c->RearLeftWheelCollider = wheels[2];
  c->RearRightWheelCollider = wheels[3];
  // addWheels created these children in the order FL, FR, RL, RR; a child inserted before them
  // would shift every pair.
  Transform* models = car.chassis->transform();
  c->FrontLeftWheelTransform = models->getChild(0);
  c->FrontRightWheelTransform = models->getChild(1);
  c->RearLeftWheelTransform = models->getChild(2);
  c->RearRightWheelTransform = models->getChild(3);
  c->COM = com->transform();
  const CarTuning& tune = d.tuning;
  c->_wheelTypeChoise = tune.drive;
  c->engineTorque = tune.engineTorque;
  c->maxspeed = tune.maxspeed;
  c->brake = tune.brake;
  c->steerHelperStrength = tune.steerHelperStrength;
  c->tractionHelperStrength = tune.tractionHelperStrength;
  c->minEngineSoundPitch = tune.minEngineSoundPitch;
  c->maxEngineSoundPitch = tune.maxEngineSoundPitch;
  c->useNOS = o.player;
  c->engineClipOn = engine::builtinClip("engine_on");
  c->engineClipOff = engine::builtinClip("engine_off");
  c->engineClipIdle = engine::builtinClip("engine_idle");
  c->engineStartClip = engine::builtinClip("engine_start");
  // Decal and glass lie on or in the body, so they must dent along with it or the surfaces would
  // come apart.
  for (GameObject* dent : {car.body, car.decal, car.glass})
    c->deformableMeshFilters.push_back(dent->getComponent<engine::MeshFilter>());

  // Runs with every field of `car` filled and the root still asleep, so components added here wake
  // together with the rest.
  if (o.attachRaceParts) o.attachRaceParts(car);
  root->setActive(o.active);
  return car;
}

// Slots are overwritten, so entering a second car at the same index replaces the first. An index
// outside the catalogue is ignored.
void enterRace(GameControllerScript& race, int index, const RaceCar& car) {
  using DecalList = std::vector<std::shared_ptr<engine::Material>> GameControllerScript::*;
  static const std::pair<const char*, DecalList> lists[] = {
      {"car_04", &GameControllerScript::decalarray_04}, {"car_06", &GameControllerScript::decalarray_06},
      {"Car_12", &GameControllerScript::decalarray_12}, {"car_18", &GameControllerScript::decalarray_18},
      {"car_40", &GameControllerScript::decalarray_40}, {"car_60", &GameControllerScript::decalarray_60},
      {"car_23", &GameControllerScript::decalarray_23}, {"car_49", &GameControllerScript::decalarray_49},
      {"car_29", &GameControllerScript::decalarray_29}, {"car_54", &GameControllerScript::decalarray_54}};
  if (index < 0 || index >= kCarCount) return;
  const std::size_t i = std::size_t(index);
  // Lists only grow: index 7 on an empty list makes eight slots, the first seven left empty for
  // other cars.
  for (auto* list : {&race.CARS, &race.flames, &race.Car_glass})
    if (list->size() <= i) list->resize(i + 1);
  race.CARS[i] = car.root;
  race.flames[i] = car.flames;
  race.Car_glass[i] = car.glass;
  // The match is by the root's exact name, capitals included ("Car_12" but "car_18"), so a root
  // renamed after buildRaceCar gets no decal list.
  for (const auto& [model, list] : lists)
    if (car.root && car.root->name() == model) race.*list = car.decals;
}

// The root's name carries " Garage" while the child keeps the bare model name. No collider,
// Rigidbody or controller is added.
GarageCar buildGarageCar(CarKit& kit, int index, const GarageCarOptions& o) {
  const CarDesign& d = carDesign(index);
  GarageCar car;
  car.root = GameObject::create(std::string(d.model) + " Garage", o.parent);
  car.root->setActive(false);
  car.root->setLayer(kVehicleLayer);
  car.root->setTag("Player");
  car.root->transform()->setLocalPositionAndRotation(o.position, o.rotation);
  // Created before the model so that the wheels are child 0 and the model child 1. addBody then
  // fills the model's own transform, which keeps the body and decal indices the same as in a race
  // car.
  car.wheels = part("Wheels", car.root->transform());
  car.model = part(d.model, car.root->transform());
  car.decals = kit.decals(d.decalTint);
  BodyParts body = addBody(kit, d, car.model->transform(), o.paint, o.spoiler, o.decal, car.decals);
  car.body = body.body, car.decal = body.decal, car.glass = body.glass, car.spoilers = body.spoilers;
  car.glass->setTag("glass");
  car.spoilers->setTag("spoiler");
  addWheels(kit, d, body.shape, car.wheels, o.wheelStyle);
  car.root->setActive(o.active);
  return car;
}

// Unlike the other two builders this one has no parent, takes a world pose and returns just the
// root. It has no decal, spoilers, glass object or wheel colliders.
GameObject* buildTrafficCar(CarKit& kit, int kind, Color paint, Vector3 position, Quaternion rotation, bool active) {
  const CarShape& s = trafficShape(kind);
  const CarBody body = makeCarBody(s, 0.5f);
  GameObject* car = GameObject::create("Traffic Car");
  car->setActive(false);
  car->setLayer(kVehicleLayer);
  car->setTag("Enemy");
  car->transform()->setPositionAndRotation(position, rotation);
  Transform* t = car->transform();
  draw(part("Body", t), body.body, {kit.paint(paint), kit.trim()});
  // Style index 3 for all traffic; one mesh serves the four wheels, with the -x pair turned round.
  const auto wheel = kit.wheel(3, s.wheelRadius, s.tyreWidth);
  for (int w = 0; w < 4; ++w)
    draw(part(std::string("Wheel ") + kWheelNames[w], t, body.wheels[w],
              body.wheels[w].x < 0 ? Quaternion::euler(0, 180, 0) : Quaternion::identity()),
         wheel, {kit.wheelMaterial()});
  auto* rigid = car->addComponent<engine::Rigidbody>();
  rigid->setMass(1400);
  // Kinematic, so collisions do not push it and it moves only when code moves it.
  rigid->setIsKinematic(true);
  // The box reaches from sill to roof, centred halfway: a sill at 0.2 m and a roof at 1.4 m give a
  // height of 1.2 m centred at 0.8 m.
  car->addComponent<engine::BoxCollider>(Vector3{s.width, s.roof - s.sill, s.length},
                                         Vector3{0, (s.roof + s.sill) / 2, 0});
  car->setActive(active);
  return car;
}

// The string is the field's registered name, separate from the C++ member, so renaming one does
// not rename the other.
VELKARO_REGISTER(DecalSwitch) { r.field("plain", &DecalSwitch::plain); }

}  // namespace game
