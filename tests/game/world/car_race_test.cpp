// The ten cars in the race scenes: the player drives the selected model in its stored colour, the
// race controller's appearance lists point into each entry, the opponents drive the models nearest
// the player's in price, and the duel's traffic is the traffic set.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/ui/graphic.h"
#include "game/race/player_postion_script.h"
#include "game/race/track_triggers.h"
#include "game/race/wrong_path.h"
#include "game/state/saved_state.h"
#include "game/world/car_catalogue.h"
#include "game/world/duel_map.h"
#include "tests/game/race/race_fixture.h"

namespace game::testing {
namespace {

using engine::GameObject;

// Checks the choice of rivals on bare indices, then loads whole races through the Race fixture and
// walks the lists the race controller holds. Those lists run parallel to the catalogue: entry i of
// the cars, the glass and the flames belongs to design i. The second test takes its expected
// rivals from opponentCars, so it relies on the first test to pin that function. The last one
// loads the duel, whose other cars are traffic without a controller.
TEST(CarRace, OpponentsDriveTheFiveCarsNearestThePlayersInPrice) {
  struct Case {
    int player;
    std::array<int, 5> opponents;
  };
  // Nearness is distance in catalogue index, and the higher index goes first on a tie: player 4
  // meets 5, 3, 6, 2, 7. At the ends the list runs one way only. Out of range players count as the
  // nearest end, so -3 gives the list of 0 and 12 that of 9.
  const Case cases[] = {{0, {1, 2, 3, 4, 5}}, {4, {5, 3, 6, 2, 7}}, {9, {8, 7, 6, 5, 4}}, {-3, {1, 2, 3, 4, 5}}, {12, {8, 7, 6, 5, 4}}};
  for (const Case& c : cases) EXPECT_EQ(opponentCars(c.player), c.opponents) << "player in car " << c.player;
}

TEST(CarRace, ThePlayerDrivesTheSelectedModelInItsStoredColour) {
  AssetGuard guard;
  constexpr int kCar = 3;
  // The colour is stored by the setup callback because it has to be in place when the race paints
  // the car.
  Race r({1, 0, kCar}, [] { saved::carColor(kCar).set("blue"); });
  ASSERT_TRUE(r.race->Car);
  EXPECT_EQ(r.race->Car->name(), carDesign(kCar).model);
  ASSERT_EQ(r.race->CARS.size(), std::size_t(kCarCount));
  for (int i = 0; i < kCarCount; ++i) {
    GameObject* car = r.race->CARS[std::size_t(i)].get();
    const std::string where = carDesign(i).model;
    ASSERT_TRUE(car) << where;
    EXPECT_EQ(car->name(), where);
    // All the cars are in the scene, but only the selected one is awake.
    EXPECT_EQ(car->activeSelf(), i == kCar) << where;
    EXPECT_EQ(r.race->Car_glass[std::size_t(i)].get(), car->transform()->find("Glass")->gameObject()) << where;
    EXPECT_EQ(r.race->flames[std::size_t(i)]->transform()->parent(), car->transform()) << where;
    EXPECT_TRUE(car->getComponent<PlayerPostionScript>()) << where;
    EXPECT_TRUE(car->getComponent<wrongPath>()) << where;
    EXPECT_TRUE(car->transform()->find("nearmiss")->gameObject()->getComponent<HitMiss>()) << where;
  }
  EXPECT_EQ(r.race->Car->getComponent<wrongPath>()->nextWaypointPassRadius, kRaceWaypointPassRadius);
  EXPECT_TRUE(r.race->Car->getComponent<wrongPath>()->wrongway) << "the HUD's message";

  // The stored colour reaches the selected car's paint only.
  auto paintOf = [](GameObject* car) {
    return car->transform()->getChild(0)->gameObject()->getComponent<engine::MeshRenderer>()->sharedMaterial()->color();
  };
  EXPECT_EQ(paintOf(r.race->Car.get()), engine::Color::from255(0, 76, 220));
  // The next car, index 4, must keep its catalogue paint, which shows that the models don't share
  // one paint material.
  EXPECT_EQ(paintOf(r.race->CARS[kCar + 1].get()), carDesign(kCar + 1).paint);

  // Each model's decal list is that model's, on the child its row names.
  const std::pair<const char*, const std::vector<std::shared_ptr<engine::Material>>*> lists[] = {
      {"car_06", &r.race->decalarray_06}, {"Car_12", &r.race->decalarray_12}, {"car_04", &r.race->decalarray_04}};
  for (const auto& [model, list] : lists) {
    // The names must match the catalogue's exactly: carIndexOf gives -1 for an unknown one, which
    // is no index into CARS.
    const int i = carIndexOf(model);
    ASSERT_EQ(list->size(), 6u) << model;
    GameObject* decal = r.race->CARS[std::size_t(i)]->transform()->getChild(carDesign(i).decalChild)->gameObject();
    EXPECT_EQ(decal->getComponent<engine::MeshRenderer>()->sharedMaterial(), list->back()) << model << ": the plain body";
  }

  // By the pattern of the first test, car 3 should meet 4, 2, 5, 1, 6.
  const std::array<int, 5> expected = opponentCars(kCar);
  ASSERT_EQ(r.race->EnmeyCars.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    GameObject* rival = r.race->EnmeyCars[i].get();
    ASSERT_TRUE(rival);
    EXPECT_EQ(rival->tag(), "Enemy");
    // Top speed stands in for the model here, compared slot by slot, so the order of the rivals
    // counts too.
    EXPECT_EQ(rival->getComponent<CarController>()->maxspeed, carDesign(expected[i]).tuning.maxspeed) << rival->name();
    EXPECT_EQ(rival->getComponentsInChildren<engine::Collider>(true).size(), 1u) << rival->name();
  }
}

TEST(CarRace, TheDuelsTrafficIsTheTrafficSet) {
  AssetGuard guard;
  Race duel({4, 0, 0});
  EXPECT_EQ(duel.race->Car->getComponent<wrongPath>()->nextWaypointPassRadius, kDuelWaypointPassRadius);
  engine::Transform* group = duel.object("Traffic")->transform();
  ASSERT_EQ(group->childCount(), kTrafficCars);
  // Collects the distinct collider lengths. Cars of one kind must share a length and kinds must
  // differ in it, or the count would not equal the number of kinds.
  std::set<float> lengths;
  for (int i = 0; i < group->childCount(); ++i) {
    GameObject* car = group->getChild(i)->gameObject();
    EXPECT_EQ(car->name(), "Traffic " + std::to_string(i));
    EXPECT_FALSE(car->activeSelf()) << car->name() << ": waits for its wave";
    // A kinematic body is not pushed by forces or hits, so the traffic keeps to the path it is
    // given.
    EXPECT_TRUE(car->getComponent<engine::Rigidbody>()->isKinematic()) << car->name() << ": its lane moves it";
    EXPECT_FALSE(car->getComponent<CarController>()) << car->name();
    lengths.insert(car->getComponent<engine::BoxCollider>()->size().z);
  }
  EXPECT_EQ(lengths.size(), std::size_t(kTrafficKinds)) << "every kind of the set on the road";
}

}  // namespace
}  // namespace game::testing
