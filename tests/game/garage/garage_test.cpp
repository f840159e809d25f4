// Browsing the cars and buying them, the not-enough-coins panel and leaving the garage, pressed
// through the garage's own widgets.
#include <gtest/gtest.h>

#include "game/effects/mirror_reflection.h"
#include "game/effects/placements.h"
#include "game/effects/spinners.h"
#include "game/menus/mainmenuscruptad.h"
#include "tests/game/garage/garage_fixture.h"

namespace game::testing {
namespace {

using engine::Color;

// Colours are held as fractions, and one step of the 255 scale is about 0.0039, so a tolerance of
// 0.0001 forgives float rounding yet still tells neighbouring shades apart.
bool near(Color a, Color b) { return engine::approxEqual(a, b, 1e-4f); }
// Goes by the creation order in garageEntry: child 0 is the wheel holder, child 1 the model, and
// the model's child 0 its body mesh. A race entry has its body as a direct child, so this does not
// fit one.
Color bodyOf(engine::GameObject* entry) { return colourOf(child(child(entry, 1), 0)); }

// Which entries of a list are shown: "3" for the fourth alone.
std::string shownOf(const GarageWorld& w, const car_selection::Objects& list) {
  // Indices are joined without a separator, so "12" would mean entries 1 and 2; this stays
  // readable because the garage's lists hold at most ten entries. An entry under a hidden parent
  // counts as hidden, and so does a null reference.
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (w.shown(list[i])) out += std::to_string(i);
  return out;
}

TEST(Garage, AFirstStartGrantsTheFreeItemsAndWritesTheMissingDefaults) {
  GarageWorld w;
  // Saved before open(), since the controller fills in the defaults on its first frame. Car 3's
  // values differ from the defaults, so overwriting them would show. The "false" for car 4's red
  // is replaced, though: free items are granted whatever the key held.
  w.store.setString("car3Color", "blue");
  w.store.setString("wheel3Name", "wheel7");
  w.store.setString("red4Purchased", "false");
  car_selection& c = w.open();

  EXPECT_EQ(car_selection::COUNT, 0);
  EXPECT_EQ(shownOf(w, c.CARS), "0");
  EXPECT_EQ(shownOf(w, c.carspecs), "0");
  EXPECT_EQ(shownOf(w, c.buybuttons), "");
  EXPECT_TRUE(w.shown(c.raced) && w.shown(c.upgradebtn));
  for (int car = 0; car < 10; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    const std::string n = std::to_string(car);
    EXPECT_EQ(w.store.getString("car" + n + "Color"), car == 3 ? "blue" : "red");
    EXPECT_EQ(w.store.getString("wheel" + n + "Name"), car == 3 ? "wheel7" : "wheel1");
    EXPECT_TRUE(w.store.hasKey("window" + n + "Name"));
    // A missing key would give back "absent", so this tells a stored value from none.
    EXPECT_EQ(w.store.getString("window" + n + "Name", "absent"), "");
    EXPECT_FALSE(w.store.hasKey("spoiler" + n + "Name"));
    for (const char* item : {"red", "green", "wheel1", "window1"})
      EXPECT_EQ(w.store.getString(item + n + "Purchased"), "true") << item;
    // Holds for car 3 too, which wears blue without owning it: the chosen item and the purchased
    // item are separate keys.
    for (const char* item : {"blue", "wheel2", "window2", "spoiler1", "decal1"})
      EXPECT_FALSE(w.store.hasKey(item + n + "Purchased")) << item;
  }
  // The fixture's own paint is a mid grey, so this red shows that the stored colour was applied.
  EXPECT_TRUE(near(bodyOf(c.CARS[0].get()), Color::from255(132, 0, 0))) << "car 0 is painted at start";
  EXPECT_EQ(w.text(c.Score), "0 $ ");
}

TEST(Garage, TheStudioFloorMirrorsAndTheTurntableCarriesTheCars) {
  GarageWorld w;
  car_selection& c = w.open();
  engine::GameObject* floor = engine::findGameObject("Mirror Floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->layer(), kMirrorLayer);
  EXPECT_NE(floor->getComponent<MirrorReflection>(), nullptr);
  EXPECT_EQ(floor->transform()->parent(), engine::findGameObject("GarageRoom")->transform()) << "it hides with the garage";
  engine::GameObject* turntable = engine::findGameObject("Turntable");
  ASSERT_NE(turntable, nullptr);
  EXPECT_NE(turntable->getComponent<rotateObject>(), nullptr);
  // fixtureCar parents each entry to the stand it is handed, so this also checks which stand the
  // garage hands it.
  for (const auto& car : c.CARS) EXPECT_EQ(car->transform()->parent(), turntable->transform());
}

TEST(Garage, BrowsingShowsOneCarAtATimeAndDoesNothingAtEitherEnd) {
  GarageWorld w;
  car_selection& c = w.open();
  w.click("Canvas/Garage/Browse/Next");
  EXPECT_EQ(car_selection::COUNT, 1);
  EXPECT_EQ(shownOf(w, c.CARS), "1");
  EXPECT_EQ(shownOf(w, c.carspecs), "1");
  // Each fixture entry is tagged "Player", so the lookup lands on the right car only while the
  // others are inactive.
  EXPECT_EQ(w.shownCar(), c.CARS[1].get()) << "the tag lookups find the car on show";
  EXPECT_TRUE(near(bodyOf(c.CARS[1].get()), Color::from255(132, 0, 0)));

  struct End {
    int car;
    void (car_selection::*press)();
  };
  for (const End& end : {End{0, &car_selection::back_car}, End{9, &car_selection::next_car}}) {
    SCOPED_TRACE("car " + std::to_string(end.car));
    // COUNT is static and can be set straight to the end car; RefreshStats then brings what is
    // shown in line with it.
    car_selection::COUNT = end.car;
    c.RefreshStats();
    // Opened by hand, so that a press which did take effect would be seen closing them, as the
    // step to car 8 does below.
    c.ModifPanel->setActive(true);
    c.carModifPanel->setActive(true);
    (c.*end.press)();
    EXPECT_EQ(car_selection::COUNT, end.car);
    EXPECT_TRUE(w.shown(c.ModifPanel) && w.shown(c.carModifPanel)) << "not even the panels change";
  }
  // The loop ends on car 9 with both panels open, so this press has a car to go to.
  c.back_car();
  EXPECT_EQ(car_selection::COUNT, 8);
  EXPECT_FALSE(w.shown(c.ModifPanel) || w.shown(c.carModifPanel)) << "another car closes the shop";
}

TEST(Garage, ABuyButtonShowsForTheCarOnShowOnlyWhileItIsNotOwned) {
  struct Case {
    int car;
    int bought;  // its "carsbought" key; only 1 owns
    // A button's index is its car's number less one, since car 0 has no button: car 3 shows "2".
    const char* buyButtons;
    bool raceAndUpgrade;
  };
  const Case cases[] = {{0, 0, "", true}, {3, 0, "2", false}, {3, 1, "", true}, {3, 2, "2", false}, {9, 0, "8", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE("car " + std::to_string(k.car) + " bought " + std::to_string(k.bought));
    GarageWorld w;
    // Car 0 gets no key, as it counts as owned without one.
    if (k.car > 0) w.store.setInt("carsbought" + std::to_string(k.car), k.bought);
    car_selection& c = w.open();
    car_selection::COUNT = k.car;
    c.RefreshStats();
    EXPECT_EQ(shownOf(w, c.buybuttons), k.buyButtons);
    EXPECT_EQ(w.shown(c.raced), k.raceAndUpgrade);
    EXPECT_EQ(w.shown(c.upgradebtn), k.raceAndUpgrade);
  }
}

TEST(Garage, ACarIsBoughtWithEnoughCoinsAndTheTooFewOpenAndCloseThePanel) {
  struct Case {
    int coins;
    int presses;
    int left;
    bool owned;
    bool panel;
  };
  const Case cases[] = {
      {35000, 1, 0, true, false},       // exactly the price is enough
      {34999, 1, 34999, false, true},   // one short: the panel opens
      {34999, 2, 34999, false, false},  // pressed again: it closes
      {50000, 1, 15000, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.coins) + " coins, " + std::to_string(k.presses) + " presses");
    GarageWorld w;
    w.store.setInt("coins", k.coins);
    car_selection& c = w.open();
    // Car 9 is sold by button 8 for 35000, so 50000 coins leave 15000.
    car_selection::COUNT = 9;
    c.RefreshStats();
    for (int i = 0; i < k.presses; ++i) c.buybutton(8);
    EXPECT_EQ(w.store.getInt("coins"), k.left);
    EXPECT_EQ(w.store.getInt("carsbought9"), k.owned ? 1 : 0);
    EXPECT_EQ(w.shown(c.Panels_coins_not_enough), k.panel);
    // The flag has to agree with the panel after one press and after two.
    EXPECT_EQ(c.insufficientPanelActive, k.panel);
    EXPECT_EQ(w.shown(c.raced), k.owned);
    if (k.owned) {
      EXPECT_EQ(w.text(c.Score), std::to_string(k.left)) << "the bare number until the next frame";
      w.frame();
      EXPECT_EQ(w.text(c.Score), std::to_string(k.left) + " $ ");
    }
  }
}

TEST(Garage, TheBuyButtonOfTheCarOnShowBuysIt) {
  GarageWorld w;
  w.store.setInt("coins", 4000);
  car_selection& c = w.open();
  w.click("Canvas/Garage/Browse/Next");
  // The widget is numbered by car, the list by button: "Buy 1" sells car 1, which is entry 0 of
  // buybuttons. The 4000 coins are exactly its price.
  w.click("Canvas/Garage/Actions/Buy 1");
  EXPECT_EQ(w.store.getInt("coins"), 0);
  EXPECT_EQ(w.store.getInt("carsbought1"), 1);
  EXPECT_EQ(shownOf(w, c.buybuttons), "");
  EXPECT_TRUE(w.shown(c.raced) && w.shown(c.upgradebtn));
}

TEST(Garage, BuyIndicesOutsideTheCatalogueChangeNothing) {
  GarageWorld w;
  w.store.setInt("coins", 1000000);
  car_selection& c = w.open();
  // Nine buttons make 0 to 8 the valid range, so 9 is the first index past it. With a million
  // coins, a refusal cannot come from a lack of money.
  for (int k : {9, -1, 100}) c.buybutton(k);
  EXPECT_EQ(w.store.getInt("coins"), 1000000);
  for (int car = 1; car < 10; ++car) EXPECT_FALSE(w.store.hasKey("carsbought" + std::to_string(car)));
  EXPECT_FALSE(w.shown(c.Panels_coins_not_enough));
}

TEST(Garage, TheNotEnoughCoinsPanelsButtonsCloseIt) {
  GarageWorld w;
  car_selection& c = w.open();
  // Opens the panel without trying to buy. It must be open before the click, which reports a
  // failure for a path with no active object.
  c.not_enough_coins();
  w.frame();
  w.click("Canvas/Garage/NotEnoughCoins/Dialog/GetCoins");
  EXPECT_FALSE(w.shown(c.Panels_coins_not_enough) || c.insufficientPanelActive);
  EXPECT_FALSE(w.shown(c.ModifPanel));
  c.not_enough_coins();
  w.frame();
  w.click("Canvas/Garage/NotEnoughCoins/Dialog/BackToShop");
  EXPECT_FALSE(w.shown(c.Panels_coins_not_enough) || c.insufficientPanelActive);
  EXPECT_TRUE(w.shown(c.ModifPanel) && w.shown(c.carModifPanel)) << "back to the shop";
}

TEST(Garage, LeavingUndoesThePreviewClosesTheShopAndTellsTheMainMenu) {
  GarageWorld w;
  car_selection& c = w.open();
  // Set beforehand so that leaving the garage is seen to clear it.
  Mainmenuscruptad::isStoreSelection = true;
  w.click("Canvas/Garage/Actions/Upgrade color");
  w.click("Canvas/Garage/ShopItems/Colours/blue");  // not owned: its price and a preview
  EXPECT_TRUE(near(bodyOf(c.CARS[0].get()), Color::from255(0, 76, 220)));
  EXPECT_TRUE(w.shown(c.buybtn));
  w.click("Canvas/Garage/TopBar/Back");
  EXPECT_TRUE(near(bodyOf(c.CARS[0].get()), Color::from255(132, 0, 0)));
  EXPECT_FALSE(w.shown(c.buybtn) || w.shown(c.ModifPanel) || w.shown(c.carModifPanel));
  EXPECT_TRUE(w.shown(c.raced));
  // at() finds active objects only, so this checks that the browse buttons are back.
  EXPECT_TRUE(w.at("Canvas/Garage/Browse/Next"));
  EXPECT_FALSE(Mainmenuscruptad::isStoreSelection);
  // The preview painted the car but must not have reached the store, which is where the red comes
  // back from.
  EXPECT_EQ(w.store.getString("car0Color"), "red");
}

}  // namespace
}  // namespace game::testing
