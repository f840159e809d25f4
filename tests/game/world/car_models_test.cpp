// The ten cars' entries hold what the appearance rules, the race setup and the race rules read,
// walked entry by entry; opponents and traffic show the race one tag and one collider.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "game/race/camera_anchors.h"
#include "game/race/vehicle/car_wheel.h"
#include "game/world/car_catalogue.h"
#include "game/world/car_kit.h"
#include "game/world/car_models.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Transform;

// Builds cars through the catalogue's indices and checks the object trees that come back, because
// the game code reaches their parts by child position, name and tag. The expect helpers hold what
// race and garage entries share. A race car's root is itself the model, with wheels and spoilers
// in holders below it, while a garage car keeps its wheels in child 0 and its model in child 1.
// Opponents and traffic go through a shorter check of tag and collider. Each test gets a fresh
// fixture, so no car carries over to the next.
class CarModelsTest : public ::testing::Test {
protected:
  // Members are built in this order and destroyed in reverse: the kit goes first and the guard
  // outlives the headless world.
  AssetGuard guard;
  Headless world;
  CarKit kit;
};

// A null transform gives null, so a child that find() misses fails the caller's check instead of
// being dereferenced.
engine::MeshRenderer* renderer(Transform* t) { return t ? t->gameObject()->getComponent<engine::MeshRenderer>() : nullptr; }

// Four wheels, each with the ten styles, exactly `style` showing.
void expectWheels(Transform* holder, int style, const std::string& where) {
  // A failed ASSERT leaves only this helper and the calling test carries on, so every message
  // carries `where` to name the car.
  ASSERT_TRUE(holder) << where;
  ASSERT_EQ(holder->childCount(), 4) << where;
  for (int w = 0; w < 4; ++w) {
    Transform* wheel = holder->getChild(w);
    // Checked before the inner loop, which would otherwise index past the wheel's children.
    ASSERT_EQ(wheel->childCount(), kWheelStyles) << where;
    for (int s = 0; s < kWheelStyles; ++s) {
      EXPECT_TRUE(renderer(wheel->getChild(s))) << where;
      // With style 0, which both callers pass, child 0 must be on and all the others off.
      // activeSelf reads the object's own flag, so this works while the car's root is inactive.
      EXPECT_EQ(wheel->getChild(s)->gameObject()->activeSelf(), s == style) << where << " wheel " << w << " style " << s;
    }
  }
}

void expectSpoilers(Transform* holder, const std::string& where) {
  ASSERT_TRUE(holder) << where;
  ASSERT_EQ(holder->childCount(), kSpoilers) << where;
  for (int s = 0; s < kSpoilers; ++s) {
    EXPECT_TRUE(renderer(holder->getChild(s))) << where;
    // Unlike the wheels, where one style must show, a car may have no spoiler, so each of them
    // starts hidden.
    EXPECT_FALSE(holder->getChild(s)->gameObject()->activeSelf()) << where << " none chosen";
  }
}

// The painted body (child 0), the decal child the model's row names with its six materials, the
// glass: what changeCarColor, changedecalsFtn and WindowsColorFtn touch.
void expectBody(Transform* model, const std::vector<std::shared_ptr<engine::Material>>& decals, int decalChild,
                const std::string& where) {
  engine::MeshRenderer* body = renderer(model->getChild(0));
  ASSERT_TRUE(body) << where;
  EXPECT_EQ(model->getChild(0)->gameObject()->name(), "Body") << where;
  EXPECT_EQ(body->sharedMaterial()->shader(), engine::ShaderKind::Paint) << where;
  auto* filter = model->getChild(0)->gameObject()->getComponent<engine::MeshFilter>();
  EXPECT_GT(filter->sharedMesh()->vertexCount(), 1500) << where << ": fine enough to dent";
  // Strictly greater, because decalChild is an index: a row that says 3 needs at least four
  // children.
  ASSERT_GT(model->childCount(), decalChild) << where;
  engine::MeshRenderer* decal = renderer(model->getChild(decalChild));
  ASSERT_TRUE(decal) << where;
  EXPECT_EQ(model->getChild(decalChild)->gameObject()->name(), "Decal") << where;
  ASSERT_EQ(decals.size(), 6u) << where;
  // Compares pointers, so the renderer must hold the very object in the list, not a material that
  // looks the same. Index 5 is the last of the six.
  EXPECT_EQ(decal->sharedMaterial(), decals[5]) << where << ": the plain body until a decal is chosen";
  // The null test comes first, so an empty slot fails the check without being dereferenced.
  for (const auto& m : decals) EXPECT_TRUE(m && m->mainTexture() && m->isTransparent()) << where;
  engine::MeshRenderer* glass = renderer(model->find("Glass"));
  ASSERT_TRUE(glass) << where;
  EXPECT_EQ(glass->sharedMaterial()->shader(), engine::ShaderKind::Glass) << where;
  // Tinting the windows through a material shared with the body would repaint the body as well.
  EXPECT_NE(glass->sharedMaterial(), body->sharedMaterial()) << where;
}

TEST_F(CarModelsTest, TheCataloguesNamesAndDecalChildrenAreTheDecalTables) {
  // Sets ignore order, so this fixes which child goes with which model, not the model's index. A
  // repeated row among the ten would leave nine pairs and fail.
  const std::set<std::pair<std::string, int>> table = {{"car_04", 3}, {"car_06", 1}, {"Car_12", 1}, {"car_18", 3},
                                                       {"car_40", 1}, {"car_60", 3}, {"car_23", 3}, {"car_49", 3},
                                                       {"car_29", 3}, {"car_54", 3}};
  std::set<std::pair<std::string, int>> ours;
  for (int i = 0; i < kCarCount; ++i) ours.insert({carDesign(i).model, carDesign(i).decalChild});
  EXPECT_EQ(ours, table);
  EXPECT_EQ(carIndexOf("Car_12"), 1);
  EXPECT_EQ(carIndexOf("car_12"), -1) << "names compare exactly";
}

TEST_F(CarModelsTest, EveryRaceEntryHoldsWhatTheRaceAndTheAppearanceRulesRead) {
  for (int i = 0; i < kCarCount; ++i) {
    const CarDesign& d = carDesign(i);
    const std::string where = d.model;
    RaceCarOptions o;
    o.active = false;
    bool attached = false;
    // Runs inside buildRaceCar and notes whether the root exists and is still asleep. The flag
    // starts false, so a callback that is not called fails the check too.
    o.attachRaceParts = [&](RaceCar& car) { attached = car.root && !car.root->activeSelf(); };
    RaceCar car = buildRaceCar(kit, i, o);
    EXPECT_TRUE(attached) << where << ": the race parts go on before the car wakes";
    GameObject* root = car.root;
    ASSERT_TRUE(root) << where;
    EXPECT_FALSE(root->activeSelf()) << where;
    EXPECT_EQ(root->name(), d.model);
    EXPECT_EQ(root->tag(), "Player") << where;
    EXPECT_EQ(root->transform()->parent(), nullptr) << where << ": a top-level object";
    Transform* t = root->transform();
    expectBody(t, car.decals, d.decalChild, where);
    // The handles returned with the car must be the same objects that a walk by child index or
    // name finds.
    EXPECT_EQ(car.decal, t->getChild(d.decalChild)->gameObject()) << where;
    EXPECT_EQ(car.glass, t->find("Glass")->gameObject()) << where;
    expectWheels(t->find("Chassis"), 0, where);
    expectSpoilers(t->find("Spoilers"), where);

    auto* c = root->getComponent<CarController>();
    ASSERT_TRUE(c) << where;
    // Both arrays run front left, front right, rear left, rear right, and the Chassis children
    // must follow that order: wheel w is checked against child w.
    const engine::Ref<CarWheel> wheels[] = {c->FrontLeftWheelCollider, c->FrontRightWheelCollider, c->RearLeftWheelCollider,
                                            c->RearRightWheelCollider};
    const engine::Ref<Transform> models[] = {c->FrontLeftWheelTransform, c->FrontRightWheelTransform, c->RearLeftWheelTransform,
                                             c->RearRightWheelTransform};
    for (int w = 0; w < 4; ++w) {
      ASSERT_TRUE(wheels[w]) << where;
      EXPECT_TRUE(wheels[w]->gameObject()->getComponent<engine::WheelCollider>()) << where;
      EXPECT_EQ(models[w].get(), t->find("Chassis")->getChild(w)) << where;
    }
    // Local x grows to the right and z forwards, so front left has a negative x and a greater z
    // than rear left.
    EXPECT_LT(wheels[0]->transform()->localPosition().x, 0) << where << ": front left on the left";
    EXPECT_GT(wheels[0]->transform()->localPosition().z, wheels[2]->transform()->localPosition().z) << where;
    ASSERT_TRUE(c->COM) << where;
    EXPECT_EQ(c->COM->gameObject()->name(), "COM");
    const std::vector<engine::Ref<engine::MeshFilter>>& dents = c->deformableMeshFilters;
    // Dents reach the painted body only if its own mesh filter is in this list; its place in the
    // list doesn't matter.
    EXPECT_TRUE(std::any_of(dents.begin(), dents.end(),
                            [&](const auto& f) { return f.get() == car.body->getComponent<engine::MeshFilter>(); }))
        << where;
    // The argument asks for components on inactive objects too, needed here because the root has
    // not been woken.
    EXPECT_TRUE(root->getComponentInChildren<HoodCamera>(true)) << where;
    EXPECT_TRUE(root->getComponentInChildren<WheelCamera>(true)) << where;
    Transform* map = t->find("Camera");
    ASSERT_TRUE(map) << where;
    EXPECT_TRUE(map->gameObject()->getComponent<engine::Camera>()) << where << ": the minimap's camera";
    ASSERT_TRUE(car.flames) << where;
    EXPECT_FALSE(car.flames->activeSelf()) << where << ": flames show only during a burst";
    EXPECT_TRUE(car.flames->getComponent<engine::ParticleSystem>()) << where;
    const auto colliders = root->getComponentsInChildren<engine::Collider>(true);
    ASSERT_EQ(colliders.size(), 1u) << where << ": a finish trigger sees the car once";
    EXPECT_EQ(colliders[0]->gameObject(), root) << where;

    // The hull: few points (each costs every contact test), yet as long, wide and tall as the body.
    auto* hull = dynamic_cast<engine::MeshCollider*>(colliders[0]);
    ASSERT_TRUE(hull) << where;
    EXPECT_LE(hull->vertices().size(), 48u) << where;
    // Starts from the first vertex and not from zero, which would stretch the box to take in the
    // origin. It needs at least one vertex.
    engine::Vector3 lo = hull->vertices().front(), hi = lo;
    for (const engine::Vector3& v : hull->vertices()) lo = engine::Vector3::min(lo, v), hi = engine::Vector3::max(hi, v);
    const engine::Bounds body = car.body->getComponent<engine::MeshFilter>()->sharedMesh()->bounds();
    for (int axis = 0; axis < 3; ++axis) {
      // The slack works both ways: for a body 1.90 wide the hull may measure 1.65 to 2.15, but for
      // one 4.50 long only 4.44 to 4.56. Sizes are compared, not positions.
      const float slack = axis == 0 ? 0.25f : 0.06f;  // mirrors, bumpers and lamps stand out of it
      EXPECT_NEAR(hi[axis] - lo[axis], body.size()[axis], slack) << where << " axis " << axis;
    }
  }
}

TEST_F(CarModelsTest, EveryGarageEntryHoldsWhatTheGarageReads) {
  for (int i = 0; i < kCarCount; ++i) {
    const CarDesign& d = carDesign(i);
    const std::string where = d.model;
    GarageCar car = buildGarageCar(kit, i, {});
    Transform* t = car.root->transform();
    EXPECT_EQ(car.root->tag(), "Player") << where;
    EXPECT_FALSE(car.root->activeSelf()) << where << ": the garage shows one car at a time";
    // The garage entry has its own layout: the wheels hang on child 0 of the root, beside the
    // model, not on a child named Chassis.
    expectWheels(t->getChild(0), 0, where);
    Transform* model = t->getChild(1);
    EXPECT_EQ(model->gameObject()->name(), d.model);
    expectBody(model, car.decals, d.decalChild, where);
    // In the garage the glass and the spoiler holder are also marked by tag, so the tags are part
    // of what must not change.
    EXPECT_EQ(car.glass->tag(), "glass") << where;
    EXPECT_TRUE(renderer(car.glass->transform())) << where;
    EXPECT_EQ(car.spoilers->tag(), "spoiler") << where;
    expectSpoilers(car.spoilers->transform(), where);
    EXPECT_EQ(car.root->getComponentsInChildren<engine::Collider>(true).size(), 0u) << where << ": on show only";
    // Removed at once, so the ten garage cars are not all alive together.
    engine::destroyImmediate(car.root);
  }
}

// The finish trigger counts every collider of a car, the near-miss zones look at the collider's
// own object.
TEST_F(CarModelsTest, OpponentsAndTrafficAreTaggedEnemyOnTheirOneCollider) {
  // Both kinds are gathered here so that one loop holds them to the same tag and collider rules.
  std::vector<GameObject*> cars;
  for (int i = 0; i < kCarCount; ++i) {
    RaceCarOptions o;
    // This one option must turn the entry into a rival: the Enemy tag, the minimap camera off and
    // no nitro.
    o.player = false;
    o.position = {float(i) * 5, 0, 0};
    RaceCar car = buildRaceCar(kit, i, o);
    // The camera component stays on the car and is only disabled, so code that looks it up still
    // finds it.
    EXPECT_FALSE(car.minimap->getComponent<engine::Camera>()->enabled()) << car.root->name() << ": no minimap";
    EXPECT_FALSE(car.controller->useNOS);
    cars.push_back(car.root);
  }
  for (int k = 0; k < kTrafficKinds; ++k) {
    cars.push_back(buildTrafficCar(kit, k, {0.5f, 0.5f, 0.5f, 1}, {float(k) * 6, 0, 20}));
    EXPECT_FALSE(cars.back()->activeSelf()) << "traffic waits for its wave";
  }
  for (GameObject* car : cars) {
    EXPECT_EQ(car->tag(), "Enemy") << car->name();
    const auto colliders = car->getComponentsInChildren<engine::Collider>(true);
    ASSERT_EQ(colliders.size(), 1u) << car->name();
    // The tag is checked on the collider's object as well as on the root, since a trigger may read
    // either one.
    EXPECT_EQ(colliders[0]->gameObject()->tag(), "Enemy") << car->name();
    EXPECT_FALSE(colliders[0]->isTrigger()) << car->name();
  }
}

}  // namespace
}  // namespace game::testing
