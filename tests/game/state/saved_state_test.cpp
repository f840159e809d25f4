/*
 * Checks the accessors for saved preferences: the key names they build, how reads treat missing or
 * wrong-typed values, and how coin sums are limited. The accessors take no store argument and work
 * on the preference service that the fixture adds to its engine. Each test gets a new fixture and
 * so an empty store in memory, and nothing set in one test reaches the next.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/state/saved_state.h"

using namespace game;

namespace {

struct SavedStateTest : ::testing::Test {
  engine::Engine engine;
  // Declared after engine because its initialiser uses it. The engine owns the service, so the
  // reference holds as long as the fixture does.
  engine::PrefStore& store =
      engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory())).store();
};

}  // namespace

TEST_F(SavedStateTest, KeyFamiliesAreBuiltExactlyAsStored) {
  struct Case {
    std::string built;
    const char* expected;
  };
  // The index is joined on without a separator, so ("wheel1", 0) gives "wheel10Purchased".
  // carColor uses its index as it is, while carColorCode adds one: 0 gives "car1color".
  const Case cases[] = {
      {saved::unlock(1).name(), "1Unlock"},
      {saved::unlock(4).name(), "4Unlock"},
      {saved::carsBought(1).name(), "carsbought1"},
      {saved::carsBought(9).name(), "carsbought9"},
      {saved::carColor(3).name(), "car3Color"},
      {saved::wheelName(0).name(), "wheel0Name"},
      {saved::windowName(9).name(), "window9Name"},
      {saved::spoilerName(2).name(), "spoiler2Name"},
      {saved::decalName(5).name(), "decal5Name"},
      {saved::purchased("wheel1", 0).name(), "wheel10Purchased"},
      {saved::purchased("wheel10", 0).name(), "wheel100Purchased"},
      {saved::purchased("red", 9).name(), "red9Purchased"},
      {saved::carColorCode(0).name(), "car1color"},
      {saved::carColorCode(9).name(), "car10color"},
      {saved::colourFlag("blue").name(), "bluecolor"},
      {saved::soundVol().name(), "SoundVol"},
      {saved::ratingStars().name(), "rating-stars"},
      {saved::notificationCounter().name(), "Notification_Counter"},
      {saved::controlmode().name(), "controlmode"},
      {saved::controlmode("drivemode").name(), "drivemode"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST_F(SavedStateTest, NeighbouringKeysStayApart) {
  saved::purchased("wheel1", 0).set("true");
  // This key is "wheel100Purchased", while the one set above is "wheel10Purchased".
  EXPECT_EQ(saved::purchased("wheel10", 0).get(""), "");
  saved::carColor(1).set("blue");
  EXPECT_FALSE(saved::carColorCode(0).exists()) << "car1Color and car1color are two keys";
  saved::carColorCode(0).set(4);
  EXPECT_EQ(saved::carColor(1).get(""), "blue");
  EXPECT_EQ(saved::carColorCode(0).get(0), 4);
}

TEST_F(SavedStateTest, TheCallerOwnsTheDefault) {
  EXPECT_FLOAT_EQ(saved::musicVol().get(1.0f), 1.0f);  // as the main menu reads it
  // Getting 0 after a read with default 1 shows that a read doesn't store its default.
  EXPECT_FLOAT_EQ(saved::musicVol().get(0.0f), 0.0f);  // as the race setup reads it
  EXPECT_EQ(saved::coins().get(0), 0);
  saved::carColor(0).set("red");
  EXPECT_EQ(saved::coins().get(0), 0);
  // Writes text under the key that coins() reads as an int, going round the typed accessor.
  store.setString("coins", "lots");
  EXPECT_EQ(saved::coins().get(7), 7) << "a wrong-typed read gives the caller's default";
}

TEST_F(SavedStateTest, OnlyTheExactTextTrueIsAFlag) {
  EXPECT_TRUE(saved::isSetFlag("true"));
  for (const char* text : {"", "True", "1", "true "}) EXPECT_FALSE(saved::isSetFlag(text)) << text;
}

TEST_F(SavedStateTest, CoinPayoutsSaturateInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  saved::coins().set(kMax - 100);
  // The plain sum would pass the int maximum by 900, so the balance stops at the maximum.
  saved::addCoins(1000);
  EXPECT_EQ(saved::coins().get(0), kMax);
  saved::coins().set(500);
  saved::addCoins(-200);
  EXPECT_EQ(saved::coins().get(0), 300);
  // The lower end is held too: the plain sum would fall 4 below the int minimum.
  EXPECT_EQ(saved::saturatingAdd(std::numeric_limits<int>::min() + 1, -5), std::numeric_limits<int>::min());
}
