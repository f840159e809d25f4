// The appearance rules on both sides: the garage finds the parts of the car on show by tag and
// child index, the race through its lists on an entry that is not active yet; the same stored keys
// must give the same car, grey apart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "game/garage/appearance.h"
#include "tests/game/garage/car_fixture.h"

namespace game::testing {
namespace {

using engine::Color;
using engine::GameObject;

// Dresses the same car through the garage's and the race's appearance rules and compares what a
// player would see. World builds both cars and an in-memory store; each Side keeps the controller
// members its applier works on and pointers to the parts to inspect. A test stores a choice first
// and then calls an applier, which changes the parts, and the helpers read colours, active
// children and material names back. The index here is also the digit in the stored keys, as in
// car2Color.
constexpr int kCar = 2;

// A controller's appearance members, as either side holds them.
struct Holder {
  // Both lists have ten slots from the start, so index 2 can be assigned directly; slots that are
  // not filled stay empty.
  std::vector<engine::Ref<GameObject>> CARS = std::vector<engine::Ref<GameObject>>(10);
  std::vector<engine::Ref<GameObject>> Car_glass = std::vector<engine::Ref<GameObject>>(10);
  MaterialList decalarray_04, decalarray_06, decalarray_12, decalarray_18, decalarray_40, decalarray_60,
      decalarray_23, decalarray_49, decalarray_29, decalarray_54;
  float r = 0, g = 0, b = 0;
  engine::Ref<GameObject> MyCar;
  std::shared_ptr<engine::Material> currentMat;
};

// What a player sees of one side's car.
struct Side {
  const appearance::Twin& twin;
  Holder holder;
  GameObject *body = nullptr, *wheels = nullptr, *glass = nullptr, *spoilers = nullptr, *decalA = nullptr,
             *decalB = nullptr;
  // Builds a new applier over the holder at each call, so what has to last between calls must live
  // in the holder or on the car.
  appearance::Applier applier() { return appearance::applierOf(holder, twin, kCar); }
  // Gives the material names of both decal meshes, child 1 first, so a decal on the wrong mesh
  // shows up as well as a wrong decal.
  std::string decals() const {
    auto name = [](GameObject* o) { return o->getComponent<engine::MeshRenderer>()->sharedMaterial()->name(); };
    return name(decalA) + " | " + name(decalB);
  }
};

// Car 2 on both sides: a garage entry on show and a race entry not yet active.
struct World {
  explicit World(const std::string& model = "Car_12") {
    GameObject* entry = garageEntry(model);
    GameObject* garageModel = child(entry, 1);
    garage.holder.CARS[kCar] = entry;
    // In the garage the entry's children are wheels, model, glass and spoilers in that order; body
    // and decals lie one level deeper, under the model.
    fill(garage, child(garageModel, 0), child(entry, 0), child(entry, 2), child(entry, 3), garageModel);

    GameObject* car = raceEntry(model);
    car->setActive(false);
    race.holder.CARS[kCar] = car;
    // The race glass is a separate object known through the Car_glass list, not a child of the
    // car.
    race.holder.Car_glass[kCar] = drawn("Race Glass", nullptr, Color::white());
    fill(race, child(car, 0), car->transform()->find("Chassis")->gameObject(),
                race.holder.Car_glass[kCar].get(), car->transform()->find("Spoilers")->gameObject(), car);
  }
  static void fill(Side& side, GameObject* body, GameObject* wheels, GameObject* glass, GameObject* spoilers,
                   GameObject* model) {
    side.body = body, side.wheels = wheels, side.glass = glass, side.spoilers = spoilers;
    side.decalA = child(model, 1), side.decalB = child(model, 3);
    side.holder.decalarray_12 = decalMaterials("Car_12");
    side.holder.decalarray_04 = decalMaterials("car_04");
    // Every decal mesh starts with a material named white, so that name in a result means the mesh
    // was left alone.
    for (GameObject* decal : {side.decalA, side.decalB})
      decal->getComponent<engine::MeshRenderer>()->sharedMaterial()->setName("white");
  }

  engine::Engine engine;
  // Refers to a store owned by the engine's service, so engine has to be declared before it. Both
  // exist before the constructor body creates any objects.
  engine::PrefStore& store =
      engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory())).store();
  Side garage{appearance::kGarageTwin, {}};
  Side race{appearance::kRaceTwin, {}};
};

bool near(Color a, Color b) { return engine::approxEqual(a, b, 1e-4f); }

TEST(Appearance, BothSidesApplyTheSameStoredChoiceTheSameWay) {
  struct Case {
    const char* key;
    const char* value;
    std::function<void(const Side&)> expect;
  };
  // Stored names count from 1 and children from 0, so wheel10 shows child 9; wheel1 beside it
  // shows that the longer name is not taken for the shorter. An empty value differs by part: own
  // paint, all wheel styles left on, a default window tint, no spoiler, and the plain decal.
  const Case cases[] = {
      {"car2Color", "red", [](const Side& s) { EXPECT_TRUE(near(colourOf(s.body), Color::from255(132, 0, 0))); }},
      {"car2Color", "cyan", [](const Side& s) { EXPECT_TRUE(near(colourOf(s.body), Color::from255(0, 110, 114))); }},
      {"car2Color", "Red", [](const Side& s) { EXPECT_TRUE(near(colourOf(s.body), kOwnPaint)) << "exact names only"; }},
      {"car2Color", "", [](const Side& s) { EXPECT_TRUE(near(colourOf(s.body), kOwnPaint)); }},
      {"wheel2Name", "wheel10", [](const Side& s) { EXPECT_EQ(activeStyles(s.wheels), "9,9,9,9"); }},
      {"wheel2Name", "wheel1", [](const Side& s) { EXPECT_EQ(activeStyles(s.wheels), "0,0,0,0"); }},
      {"wheel2Name", "wheel6", [](const Side& s) { EXPECT_EQ(activeStyles(s.wheels), "5,5,5,5"); }},
      {"wheel2Name", "",
       [](const Side& s) { EXPECT_EQ(activeStyles(s.wheels), "0123456789,0123456789,0123456789,0123456789"); }},
      {"window2Name", "", [](const Side& s) { EXPECT_TRUE(near(colourOf(s.glass), Color::from255(197, 255, 170, 51))); }},
      {"window2Name", "window3", [](const Side& s) { EXPECT_TRUE(near(colourOf(s.glass), Color::from255(79, 87, 52, 146))); }},
      {"spoiler2Name", "spoiler4", [](const Side& s) { EXPECT_EQ(activeChildren(s.spoilers), "3"); }},
      {"spoiler2Name", "", [](const Side& s) { EXPECT_EQ(activeChildren(s.spoilers), ""); }},
      {"decal2Name", "decal2", [](const Side& s) { EXPECT_EQ(s.decals(), "Car_12 decal 2 | white"); }},
      {"decal2Name", "", [](const Side& s) { EXPECT_EQ(s.decals(), "Car_12 plain | white"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = \"" + c.value + "\"");
    // Each case gets a new world and store, so no key or paint carries over from the one before.
    World world;
    world.store.setString(c.key, c.value);
    // One expectation serves both sides, which is how the test holds them to the same result.
    for (Side* side : {&world.garage, &world.race}) {
      SCOPED_TRACE(side->twin.side);
      side->applier().dressAll();
      c.expect(*side);
    }
  }
}

// Grey is the one colour with a different value on each side, 67 against 29, so it is tested here
// and kept out of the shared cases.
TEST(Appearance, GreyIsLighterInTheGarageThanInTheRace) {
  World world;
  world.store.setString("car2Color", "grey");
  world.garage.applier().dressColour();
  world.race.applier().dressColour();
  EXPECT_TRUE(near(colourOf(world.garage.body), Color::from255(67, 67, 67)));
  EXPECT_TRUE(near(colourOf(world.race.body), Color::from255(29, 29, 29)));
}

// The model name selects both the material list and the mesh that carries the decal. Every world
// fills the lists for Car_12 and car_04, so the cases left white fail on the name and not for want
// of materials.
TEST(Appearance, DecalsGoByTheExactModelName) {
  struct Case {
    const char* model;
    const char* value;
    const char* decals;  // on the decal meshes, children 1 and 3
  };
  const Case cases[] = {
      {"Car_12", "decal2", "Car_12 decal 2 | white"},  // "Car_12" carries its decal on child 1
      {"car_04", "decal5", "white | car_04 decal 5"},  // "car_04" on child 3
      {"car_12", "decal2", "white | white"},           // differs in case only: no decal
      {"car_99", "decal2", "white | white"},           // no such model
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    World world(c.model);
    for (Side* side : {&world.garage, &world.race}) {
      world.store.setString("decal2Name", c.value);
      side->applier().dressDecal();
      EXPECT_EQ(side->decals(), c.decals) << side->twin.side;
    }
  }
}

TEST(Appearance, ThePreviewPaintsWithoutStoringAndTheStoredColourComesBack) {
  World world;
  world.store.setString("car2Color", "red");
  appearance::Applier garage = world.garage.applier();
  garage.dressColour();
  garage.preview("#515151");
  EXPECT_TRUE(near(colourOf(world.garage.body), Color::from255(67, 67, 67))) << "the code picks grey's row";
  // An unknown code has no colour of its own, so the last r, g, b are painted again and the body
  // keeps the grey of the first preview.
  garage.preview("#123456");
  EXPECT_TRUE(near(colourOf(world.garage.body), Color::from255(67, 67, 67))) << "an unknown code paints r, g, b again";
  EXPECT_EQ(world.store.getString("car2Color"), "red");
  // The previews never touched the store, so dressing from it brings red back.
  garage.dressColour();
  EXPECT_TRUE(near(colourOf(world.garage.body), Color::from255(132, 0, 0)));
}

TEST(Appearance, AMissingPartChangesNothingAndIsLoggedOnce) {
  // Clears the memory of messages already logged; without this an earlier test that logged the
  // same line would make the counts below 0.
  engine::resetLogOnce();
  World world;
  world.store.setString("spoiler2Name", "spoiler1");
  world.store.setString("wheel2Name", "wheel3");
  engine::GameObject* raceCar = world.race.holder.CARS[kCar].get();
  // Removed immediately because no frame runs in this test to carry out a delayed removal.
  engine::destroyImmediate(raceCar->transform()->find("Spoilers")->gameObject());
  // The garage finds parts by tag, so losing the tag hides the spoilers from it while the object
  // stays and can still be inspected.
  world.garage.spoilers->setTag("Untagged");
  engine::LogCapture log;
  // Dresses both cars twice, so a message logged on every attempt would be counted twice.
  for (int i = 0; i < 2; ++i) {
    world.race.applier().dressAll();
    world.garage.applier().dressAll();
  }
  EXPECT_EQ(log.count("race appearance: car 2 has no spoilers"), 1u);
  EXPECT_EQ(log.count("garage appearance: car 2 has no spoilers"), 1u);
  // All five spoilers are still active: the stored spoiler1 was not applied to a part that could
  // not be found.
  EXPECT_EQ(activeChildren(world.garage.spoilers), "01234");
  EXPECT_EQ(activeStyles(world.race.wheels), "2,2,2,2") << "the other parts are still applied";
}

}  // namespace
}  // namespace game::testing
