/*
 * Turns each saved value into a typed key, so the text of a key is spelt in one place. Families
 * are joined from prefix, number and suffix after an assertion on the index. Nothing is read or
 * written until a caller uses the handle, except in addCoins, which does both.
 */
#include "game/state/saved_state.h"

#include <cstdint>
#include <limits>

#include "engine/core/assert.h"

namespace game::saved {

namespace {
std::string family(std::string_view prefix, int number, std::string_view suffix) {
  std::string key(prefix);
  key += std::to_string(number);
  key += suffix;
  return key;
}
int checkedCar(int car) {
  VELKARO_ASSERT(car >= 0 && car < kCarCount, "car indices run 0 to 9");
  return car;
}
}  // namespace

// The texts here are the stored names: changing a spelling or its case would cut players off from
// values already saved.
IntKey coins() { return IntKey("coins"); }
IntKey unlock(int mode) {
  VELKARO_ASSERT(mode >= 1 && mode <= kModeCount, "modes run 1 to 4");
  return IntKey(family("", mode, "Unlock"));
}
IntKey whichlevel() { return IntKey("whichlevel"); }
IntKey carsBought(int car) {
  VELKARO_ASSERT(car >= 1 && car < kCarCount, "carsbought keys exist for cars 1 to 9; car 0 is always owned");
  return IntKey(family("carsbought", car, ""));
}

TextKey carColor(int car) { return TextKey(family("car", checkedCar(car), "Color")); }
TextKey wheelName(int car) { return TextKey(family("wheel", checkedCar(car), "Name")); }
TextKey windowName(int car) { return TextKey(family("window", checkedCar(car), "Name")); }
TextKey spoilerName(int car) { return TextKey(family("spoiler", checkedCar(car), "Name")); }
TextKey decalName(int car) { return TextKey(family("decal", checkedCar(car), "Name")); }
TextKey purchased(std::string_view item, int car) { return TextKey(family(item, checkedCar(car), "Purchased")); }

FloatKey musicVol() { return FloatKey("musicVol"); }
FloatKey soundVol() { return FloatKey("SoundVol"); }
IntKey sound() { return IntKey("sound"); }
IntKey controlmode(std::string_view keyName) { return IntKey(std::string(keyName)); }

IntKey ratingStars() { return IntKey("rating-stars"); }
IntKey notificationCounter() { return IntKey("Notification_Counter"); }
TextKey currentlyPurchasedItem() { return TextKey("currentlyPurchasedItem"); }

IntKey continuegame() { return IntKey("continuegame"); }
IntKey playser() { return IntKey("playser"); }
IntKey drop1() { return IntKey("drop1"); }
TextKey selectedColor() { return TextKey("SelectedColor"); }
// The index is checked before 1 is added, so car 9 passes and gives 10. Case matters: car 0 gives
// "car1color" here, while carColor(1) gives "car1Color".
IntKey carColorCode(int car) { return IntKey(family("car", checkedCar(car) + 1, "color")); }
TextKey colourFlag(std::string_view colour) { return TextKey(std::string(colour) + "color"); }

int saturatingAdd(int balance, int amount) {
  // Two ints always fit in 64 bits, so the sum is exact before it is limited: 2147483647 + 100
  // returns 2147483647.
  std::int64_t sum = std::int64_t(balance) + std::int64_t(amount);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(sum);
}

// A missing balance counts as 0, and a negative amount takes coins away.
void addCoins(int amount) { coins().set(saturatingAdd(coins().get(0), amount)); }

}  // namespace game::saved
