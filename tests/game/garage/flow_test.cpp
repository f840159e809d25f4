// A player's way through the garage as an automation script, from a fresh store: to car 1, too
// few coins for it, coins from the store, the car bought, painted blue, wheel 6 and spoiler 2;
// then a race for that car, which must wear what the garage stored.
#include <gtest/gtest.h>

#include "tests/game/garage/garage_fixture.h"
#include "tests/game/race/race_fixture.h"

namespace game::testing {
namespace {

using nlohmann::json;

const char* const kBuyCarOne = R"([
  {"load_scene": "garage"}, {"frames": 2},
  {"click": "Canvas/Garage/Browse/Next"},
  {"click": "Canvas/Garage/Actions/Buy 1"},
  {"print": {"prefs": ["coins", "carsbought1"], "active": ["Canvas/Garage/NotEnoughCoins"]}},
  {"click": "Canvas/Garage/NotEnoughCoins/Dialog/GetCoins"},
  {"set_int": ["coins", 7500]}, {"frames": 1},
  {"click": "Canvas/Garage/Actions/Buy 1"},
  {"click": "Canvas/Garage/Actions/Upgrade color"},
  {"click": "Canvas/Garage/ShopItems/Colours/blue"},
  {"print": {"text": ["Canvas/Garage/ShopItems/Price"]}},
  {"click": "Canvas/Garage/ShopItems/BuyItem"},
  {"click": "Canvas/Garage/ShopTabs/wheelTab"},
  {"click": "Canvas/Garage/ShopItems/Wheels/wheel6"},
  {"click": "Canvas/Garage/ShopItems/BuyItem"},
  {"click": "Canvas/Garage/ShopTabs/spoilerTab"},
  {"click": "Canvas/Garage/ShopItems/Spoilers/spoiler2"},
  {"click": "Canvas/Garage/ShopItems/BuyItem"},
  {"frames": 1},
  {"print": {"prefs": ["car1Color", "wheel1Name", "spoiler1Name", "carsbought1", "blue1Purchased",
                       "wheel61Purchased", "spoiler21Purchased", "coins"],
             "values": ["car_selection.COUNT"], "text": ["Canvas/Garage/TopBar/Coins/Score"]}}
])";

TEST(GarageFlow, AFreshPlayerBuysCarOneAndFitsItAndRacesItSo) {
  std::optional<GarageWorld> garage(std::in_place);
  GarageWorld& w = *garage;
  auto lines = w.script(json::parse(kBuyCarOne));
  ASSERT_FALSE(w.error) << w.error->step << ": " << w.error->reason;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["prefs"], json::parse(R"({"coins": null, "carsbought1": null})"));
  EXPECT_EQ(lines[0]["active"]["Canvas/Garage/NotEnoughCoins"], true);
  EXPECT_EQ(lines[1]["text"]["Canvas/Garage/ShopItems/Price"], "$500");
  EXPECT_EQ(lines[2]["prefs"], json::parse(R"({"car1Color": "blue", "wheel1Name": "wheel6", "spoiler1Name": "spoiler2",
      "carsbought1": 1, "blue1Purchased": "true", "wheel61Purchased": "true", "spoiler21Purchased": "true",
      "coins": 500})"));
  EXPECT_EQ(lines[2]["values"]["car_selection.COUNT"], 1);
  EXPECT_EQ(lines[2]["text"]["Canvas/Garage/TopBar/Coins/Score"], "500 $ ");

  // The car on show wears it.
  engine::GameObject* car = engine::findObjectOfType<car_selection>()->CARS[1].get();
  EXPECT_TRUE(engine::approxEqual(colourOf(child(child(car, 1), 0)), engine::Color::from255(0, 76, 220), 1e-4f));
  EXPECT_EQ(activeStyles(child(car, 0)), "5,5,5,5");
  EXPECT_EQ(activeChildren(engine::findWithTag("spoiler")), "1");

  // The race reads the same keys, from a store that holds what the garage's did.
  const json stored = lines[2]["prefs"];
  garage.reset();
  Race race({1, 0, 1}, [&] {
    engine::PrefStore& store = engine::Prefs::store();
    for (const char* key : {"car1Color", "wheel1Name", "spoiler1Name"}) store.setString(key, stored[key].get<std::string>());
  });
  engine::GameObject* raced = race.race->CARS[1].get();
  ASSERT_TRUE(raced->activeSelf()) << "the player's car";
  EXPECT_TRUE(engine::approxEqual(colourOf(child(raced, 0)), engine::Color::from255(0, 76, 220), 1e-4f));
  EXPECT_EQ(activeStyles(raced->transform()->find("Chassis")->gameObject()), "5,5,5,5");
  EXPECT_EQ(activeChildren(raced->transform()->find("Spoilers")->gameObject()), "1");
}

}  // namespace
}  // namespace game::testing
