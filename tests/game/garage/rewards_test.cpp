// The garage's coin rewards: the 50 coins and their 10 s rest, the video button's 15 s rest, the
// pending video reward paid once.
#include <gtest/gtest.h>

#include "game/ads/rewarded_ads_button.h"
#include "tests/game/garage/garage_fixture.h"

namespace game::testing {
namespace {

// The tests open the garage, press a reward button by its scene path or call its operation
// directly, and then read the stored coins and the button's interactable flag. The free coins are
// button 0 of in_act and the video is button 1. Run lengths add up within a test, so each rest is
// checked shortly before and shortly after its end.
bool pressable(const car_selection& c, std::size_t button) { return c.in_act[button]->interactable; }

TEST(Rewards, TheFreeCoinsPayFiftyAndTheButtonRestsTenSeconds) {
  GarageWorld w;
  w.store.setInt("coins", 70);
  car_selection& c = w.open();
  w.click("Canvas/Garage/TopBar/FreeCoins");
  EXPECT_EQ(w.store.getInt("coins"), 120);
  EXPECT_FALSE(pressable(c, 0));
  w.click("Canvas/Garage/TopBar/FreeCoins");
  EXPECT_EQ(w.store.getInt("coins"), 120) << "a resting button pays nothing";
  // 9.8 s and then 0.3 s make 10.1 s, so the checks lie on both sides of the 10 s end.
  w.run(9.8f);
  EXPECT_FALSE(pressable(c, 0)) << "still resting near 10 s";
  w.run(0.3f);
  EXPECT_TRUE(pressable(c, 0));
  EXPECT_TRUE(pressable(c, 1));
}

TEST(Rewards, TheVideoButtonNamesItsRewardAsksForTheVideoAndRestsFifteenSeconds) {
  GarageWorld w;
  car_selection& c = w.open();
  w.click("Canvas/Garage/TopBar/VideoCoins");
  EXPECT_EQ(w.store.getString("currentlyPurchasedItem"), "reward500");
  EXPECT_EQ(w.store.getInt("coins"), 0) << "the button itself pays nothing";
  EXPECT_FALSE(pressable(c, 1));
  w.run(14.8f);
  EXPECT_FALSE(pressable(c, 1));
  w.run(0.3f);
  EXPECT_TRUE(pressable(c, 1));
}

TEST(Rewards, ARestingButtonIsPressableAgainWhenTheGarageReopens) {
  GarageWorld w;
  car_selection& c = w.open();
  // Only 2 s pass from here to the checks, so neither rest could have run out by itself.
  c.ardo_free();
  c.korraREWARDED_free();
  w.run(1);
  c.gameObject()->setActive(false);  // the garage closes: its rests end with it
  w.run(1);
  c.gameObject()->setActive(true);
  EXPECT_TRUE(pressable(c, 0));
  EXPECT_TRUE(pressable(c, 1));
}

TEST(Rewards, ThePendingRewardIsPaidOnceByItsName) {
  struct Case {
    const char* pending;
    int paid;
  };
  // The name is matched, not read as a number: "reward50" pays 0.
  const Case cases[] = {{"reward200", 200}, {"reward500", 500}, {"500 or 200", 200}, {"reward50", 0}, {"", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pending);
    GarageWorld w;
    w.store.setInt("coins", 1000);
    car_selection& c = w.open();
    c.REWARDEDADD(k.pending);
    EXPECT_FALSE(w.store.dirty()) << "the name is flushed";
    c.showme();
    EXPECT_EQ(w.store.getInt("coins"), 1000 + k.paid);
    EXPECT_FALSE(w.store.dirty());
    c.showme();
    EXPECT_EQ(w.store.getInt("coins"), 1000 + k.paid) << "paid once";
  }
}

}  // namespace
}  // namespace game::testing
