// The paint and parts shop: selecting owned and unowned items, buying them, the item pictures and
// the frames that mark the stored choice, the colour-code operation, and the purchases it refuses.
#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "game/garage/garage_internal.h"
#include "tests/game/garage/garage_fixture.h"

namespace game::testing {
namespace {

using engine::Color;

// The tests drive the shop through a GarageWorld: shopOn() opens it on a chosen car, a selection
// operation takes "name,price", and buybtnftn() buys what is then selected at the price that is
// then shown. Results are read back from the per-car keys in the store, from the price text, from
// the buy and race buttons, and from the pictures and frames. Values the garage should open with
// are stored before shopOn() or open() is called.
bool near(Color a, Color b) { return engine::approxEqual(a, b, 1e-4f); }
// The body is the first child of the car's second child, so this depends on the order of the
// children in the car model.
Color bodyOf(const car_selection& c, int car) { return colourOf(child(child(c.CARS[std::size_t(car)].get(), 1), 0)); }

// Joins the names of the objects that hold enabled frames, so one comparison checks both which
// item is marked and that no other one is.
std::string marked(const car_selection::Frames& frames) {
  std::string out;
  for (const auto& f : frames)
    if (f->enabled()) out += (out.empty() ? "" : " ") + f->gameObject()->parentObject()->name();
  return out;
}

// The garage on car `car` (owned), the shop open on its paint tab.
car_selection& shopOn(GarageWorld& w, int car) {
  if (car > 0) w.store.setInt("carsbought" + std::to_string(car), 1);
  car_selection& c = w.open();
  // Car 5 takes five presses of Next, which counts on the garage opening on car 0.
  for (int i = 0; i < car; ++i) w.click("Canvas/Garage/Browse/Next");
  w.click("Canvas/Garage/Actions/Upgrade color");
  return c;
}

// The shop on car 0 with `coins`, blue (not owned) chosen at 500.
car_selection& blueChosen(GarageWorld& w, int coins) {
  w.store.setInt("coins", coins);
  car_selection& c = shopOn(w, 0);
  c.colorSelectionFtn("blue,500");
  return c;
}

// The items in the cases are owned without any purchase key. What follows the first comma does not
// matter for them, so "999", "abc" and "300,12" are all accepted.
TEST(Shop, AnOwnedItemIsStoredAtOnceWhateverItsPrice) {
  struct Case {
    int car;
    void (car_selection::*select)(std::string);
    const char* argument;
    const char* key;
    const char* stored;
  };
  const Case cases[] = {
      {0, &car_selection::colorSelectionFtn, "green,999", "car0Color", "green"},
      {5, &car_selection::colorSelectionFtn, "red,0", "car5Color", "red"},
      {5, &car_selection::wheelSelectionftn, "wheel1,abc", "wheel5Name", "wheel1"},
      {9, &car_selection::windowSelectionftn, "window1,300,12", "window9Name", "window1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.argument);
    GarageWorld w;
    car_selection& c = shopOn(w, k.car);
    // Overwritten after opening, so that the value read below comes from the selection and not
    // from an earlier store.
    w.store.setString(k.key, "");
    (c.*k.select)(k.argument);
    EXPECT_EQ(w.store.getString(k.key), k.stored);
    EXPECT_EQ(w.text(c.priceText), "");
    EXPECT_FALSE(w.shown(c.buybtn));
    EXPECT_TRUE(w.shown(c.raced));
  }
}

TEST(Shop, AnUnownedItemShowsItsPriceAndLeavesTheCarAlone) {
  GarageWorld w;
  car_selection& c = shopOn(w, 2);
  c.colorSelectionFtn("blue,500");
  EXPECT_EQ(w.text(c.priceText), "$500");
  EXPECT_EQ(c.selectedObjectName, "blue");
  EXPECT_EQ(c.priceSubstring, "500");
  EXPECT_TRUE(w.shown(c.buybtn));
  EXPECT_FALSE(w.shown(c.raced));
  EXPECT_EQ(w.store.getString("car2Color"), "red");
  EXPECT_TRUE(near(bodyOf(c, 2), Color::from255(132, 0, 0)));
}

TEST(Shop, BlueBoughtWithExactlyItsPriceIsOwnedStoredAndShownOnThatCarOnly) {
  GarageWorld w;
  // The edge case: coins equal to the price are enough, and 500 - 500 leaves 0.
  w.store.setInt("coins", 500);
  car_selection& c = shopOn(w, 2);
  w.click("Canvas/Garage/ShopItems/Colours/blue");
  EXPECT_EQ(w.text(c.priceText), "$500");
  w.click("Canvas/Garage/ShopItems/BuyItem");
  EXPECT_EQ(w.store.getInt("coins"), 0);
  EXPECT_EQ(c.updatedCash, 0);
  EXPECT_EQ(w.store.getString("blue2Purchased"), "true");
  EXPECT_EQ(w.store.getString("car2Color"), "blue");
  EXPECT_FALSE(w.store.hasKey("blue3Purchased")) << "items are owned per car";
  EXPECT_TRUE(near(bodyOf(c, 2), Color::from255(0, 76, 220)));
  EXPECT_EQ(c.blueclrbg->texture, c.blueclrFree) << "blue's owned picture";
  EXPECT_EQ(w.text(c.priceText), "");
  EXPECT_FALSE(w.shown(c.buybtn));
  EXPECT_TRUE(w.shown(c.raced));
  EXPECT_EQ(marked(c.colorbarImage), "blue");

  c.next_car();  // car 3 does not own blue
  EXPECT_NE(c.blueclrbg->texture, c.blueclrFree);
}

TEST(Shop, EveryItemButtonShowsItsOwnPictureForWhetherItIsOwned) {
  GarageWorld w;
  // Items at even indexes get a purchase key, so owned and unowned ones alternate and a picture
  // bound to the wrong button is noticed.
  for (std::size_t i = 0; i < garage_detail::kItemPictures.size(); i += 2)
    w.store.setString(std::string(garage_detail::kItemPictures[i].item) + "0Purchased", "true");
  car_selection& c = w.open();
  for (std::size_t i = 0; i < garage_detail::kItemPictures.size(); ++i) {
    const garage_detail::ItemPictures& p = garage_detail::kItemPictures[i];
    // These four count as owned without a key, wherever they stand in the table.
    const bool owned = i % 2 == 0 || p.item == "red" || p.item == "green" || p.item == "wheel1" || p.item == "window1";
    ASSERT_TRUE(c.*p.bg) << p.bgName;
    EXPECT_EQ((c.*p.bg)->texture->name(), std::string(p.item) + (owned ? " owned" : " for sale")) << p.bgName;
  }
}

TEST(Shop, TheBuyButtonDoesNothingWhileTheNotEnoughCoinsPanelIsOpen) {
  GarageWorld w;
  car_selection& c = blueChosen(w, 100);
  // 100 coins do not cover 500, so this press opens the panel.
  c.buybtnftn();
  ASSERT_TRUE(c.insufficientPanelActive);
  // Now the coins would do, so the open panel alone can stop the second press.
  w.store.setInt("coins", 5000);
  c.buybtnftn();
  EXPECT_TRUE(w.shown(c.Panels_coins_not_enough)) << "pressed again it does not toggle the panel either";
  EXPECT_EQ(w.store.getInt("coins"), 5000);
  EXPECT_FALSE(w.store.hasKey("blue0Purchased"));
}

TEST(Shop, OpeningATabMarksTheStoredChoiceOnly) {
  GarageWorld w;
  w.store.setString("window3Purchased", "true");
  w.store.setString("window0Name", "window3");
  car_selection& c = shopOn(w, 0);
  EXPECT_EQ(marked(c.colorbarImage), "red") << "the shop opens on the paint tab";
  w.click("Canvas/Garage/ShopTabs/windowTab");
  EXPECT_EQ(marked(c.windowBarImage), "window3");
  // window1 is owned from the start, so a click stores it at once and the mark moves there from
  // window3.
  w.click("Canvas/Garage/ShopItems/Windows/window1");
  EXPECT_EQ(marked(c.windowBarImage), "window1");
  EXPECT_EQ(w.store.getString("window0Name"), "window1");
}

TEST(Shop, ATabWithNothingStoredMarksNothingAndSaysSoOnce) {
  // Without this, a message already logged by an earlier test would be held back here and its
  // count would be 0.
  engine::resetLogOnce();
  GarageWorld w;
  car_selection& c = shopOn(w, 0);
  engine::LogCapture log;
  // Two tabs come twice, so a count of 1 shows that the second visit stays silent.
  for (const char* tab : {"spoilerTab", "decalTab", "windowTab", "spoilerTab", "windowTab"})
    w.click(std::string("Canvas/Garage/ShopTabs/") + tab);
  EXPECT_EQ(marked(c.spoilerBarImage) + marked(c.decalBarImage) + marked(c.windowBarImage), "");
  EXPECT_EQ(log.count("car 0 has no spoiler item '' to mark"), 1u);
  EXPECT_EQ(log.count("car 0 has no window item '' to mark"), 1u);
  EXPECT_EQ(log.count("car 0 has no decal item '' to mark"), 1u);
}

TEST(Shop, TheColourCodeOperationStoresCodesAndPicksTheButtons) {
  struct Case {
    int car;
    const char* colour;
    const char* flag;  // its "…color" flag, or null
    // Keys count cars from 1 while COUNT starts at 0: car 3 stores under "car4color".
    const char* codeKey;
    int code;          // 0: no code stored
    bool buy, race;    // the buttons afterwards
  };
  // Cyan stores 9 only with its flag set; green stores 2 without one. Blue on car 0 stores 3
  // although the buy button shows.
  const Case cases[] = {
      {0, "cyan", "true", "car1color", 9, false, true},
      {0, "cyan", nullptr, "car1color", 0, true, false},
      {3, "grey", "true", "car4color", 8, false, true},  // grey stores yellow's code
      {3, "yellow", "true", "car4color", 8, false, true},
      {3, "green", nullptr, "car4color", 2, false, true},
      {0, "blue", nullptr, "car1color", 3, true, false},  // car 0 stores blue, black and orange first
      {9, "teal", nullptr, "car10color", 0, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.colour) + " on car " + std::to_string(k.car));
    GarageWorld w;
    if (k.flag) w.store.setString(std::string(k.colour) + "color", k.flag);
    car_selection& c = w.open();
    car_selection::COUNT = k.car;
    c.ModifPanel->setActive(true);
    // Buy starts shown and race hidden, so a row that ends the other way round proves a switch.
    c.buybtn->setActive(true);
    c.raced->setActive(false);
    c.Purchaseftn(k.colour);
    EXPECT_EQ(w.store.getString("SelectedColor"), k.colour);
    EXPECT_EQ(w.store.getInt(k.codeKey), k.code);
    EXPECT_EQ(w.shown(c.buybtn), k.buy);
    EXPECT_EQ(w.shown(c.raced), k.race);
  }
}

TEST(Shop, TheNewBalanceComesFromTheKeyNotFromTheDisplay) {
  GarageWorld w;
  car_selection& c = blueChosen(w, 600);
  // This frame puts 600 on the display, which is then out of date once the key changes.
  w.frame();
  ASSERT_EQ(w.text(c.Score), "600 $ ");
  w.store.setInt("coins", 1100);  // a reward lands in the frame of the purchase
  c.buybtnftn();
  // The key gives 1100 - 500 = 600; the display would have given 600 - 500 = 100.
  EXPECT_EQ(w.store.getInt("coins"), 600);
  EXPECT_EQ(c.score1, "600") << "the display is read, not used";
}

TEST(Shop, APurchaseWithoutAWholePriceIsRefusedAndLogged) {
  struct Case {
    const char* argument;  // the item button's
    const char* shown;     // the price text then, when set over it
  };
  // The last two rows select a proper price and then change the text over it, which shows that the
  // purchase goes by the price text.
  const Case cases[] = {
      {"blue", nullptr},  // no comma: no price
      {"blue,", nullptr},
      {"blue,5.5", nullptr},
      {"blue,-500", nullptr},
      {"blue,99999999999", nullptr},
      {"blue,500", "$ 5OO"},
      {"blue,500", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.argument) + (k.shown ? std::string(" shown ") + k.shown : ""));
    GarageWorld w;
    // Enough for a price of 500, so a refusal cannot come from a lack of coins.
    w.store.setInt("coins", 2000);
    car_selection& c = shopOn(w, 0);
    c.colorSelectionFtn(k.argument);
    if (k.shown) c.priceText->text = k.shown;
    engine::LogCapture log;
    c.buybtnftn();
    EXPECT_EQ(w.store.getInt("coins"), 2000);
    EXPECT_FALSE(w.store.hasKey("blue0Purchased"));
    EXPECT_FALSE(w.shown(c.Panels_coins_not_enough));
    EXPECT_EQ(log.count("is not a whole number; nothing bought"), 1u);
  }
}

TEST(Shop, APurchaseOfANameThatIsNoItemIsRefused) {
  GarageWorld w;
  w.store.setInt("coins", 2000);
  car_selection& c = shopOn(w, 0);
  // The price is whole and covered, so only the name can cause the refusal.
  c.colorSelectionFtn("gold,100");
  engine::LogCapture log;
  c.buybtnftn();
  EXPECT_EQ(w.store.getInt("coins"), 2000);
  EXPECT_FALSE(w.store.hasKey("gold0Purchased"));
  EXPECT_EQ(log.count("'gold' is no item"), 1u);
}

}  // namespace
}  // namespace game::testing
