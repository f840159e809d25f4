// The game's saved state: every key of the preference store with its type, and the key families
// built from their parts. A read's default belongs to its call site (an absent "musicVol" reads 1.0
// in the main menu and 0.0 in the race setup), so each key is a typed handle whose get() takes the
// caller's default:
//
//   int balance = saved::coins().get(0);
//   saved::unlock(mode).set(track + 1);
//   bool owned = saved::isSetFlag(saved::purchased("wheel1", car).get(""));
//
// Families are built here and only here: "car3Color", "wheel10Purchased" (item "wheel1", car 0),
// "carsbought1" … "carsbought9" (no suffix), "car1color" … "car10color" (car index + 1).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/prefs/prefs.h"

namespace game {

// A key that holds one type. T is int, float or std::string.
template <class T>
class SavedKey {
public:
  explicit SavedKey(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  bool exists() const { return engine::Prefs::hasKey(name_); }
  void remove() const { engine::Prefs::deleteKey(name_); }

  T get(const T& defaultValue) const {
    if constexpr (std::is_same_v<T, int>)
      return engine::Prefs::getInt(name_, defaultValue);
    else if constexpr (std::is_same_v<T, float>)
      return engine::Prefs::getFloat(name_, defaultValue);
    else
      return engine::Prefs::getString(name_, defaultValue);
  }
  void set(const T& value) const {
    if constexpr (std::is_same_v<T, int>)
      engine::Prefs::setInt(name_, value);
    else if constexpr (std::is_same_v<T, float>)
      engine::Prefs::setFloat(name_, value);
    else
      engine::Prefs::setString(name_, value);
  }

private:
  std::string name_;
};

using IntKey = SavedKey<int>;
using FloatKey = SavedKey<float>;
using TextKey = SavedKey<std::string>;

constexpr int kCarCount = 10;
constexpr int kModeCount = 4;

// The shop's item names: ten colours, then the parts.
constexpr std::array<std::string_view, 10> kColourNames = {"red",    "green",  "blue",   "black", "orange",
                                                           "pink",   "purple", "yellow", "grey",  "cyan"};

namespace saved {

// Progress and economy.
IntKey coins();
IntKey unlock(int mode);  // "1Unlock" … "4Unlock"
IntKey whichlevel();
IntKey carsBought(int car);  // car 1 … 9; car 0 is always owned and has no key

// Per-car appearance (car 0 … 9).
TextKey carColor(int car);  // "car3Color"
TextKey wheelName(int car);
TextKey windowName(int car);
TextKey spoilerName(int car);
TextKey decalName(int car);
// The owned flag of an item on a car: the full item name, the car index, "Purchased".
TextKey purchased(std::string_view item, int car);

// Settings.
FloatKey musicVol();
FloatKey soundVol();  // "SoundVol"
IntKey sound();
IntKey controlmode(std::string_view keyName = "controlmode");  // the button handler may name another key

// Other keys.
IntKey ratingStars();          // "rating-stars"
IntKey notificationCounter();  // "Notification_Counter"
TextKey currentlyPurchasedItem();

// Written but never read to decide anything, or read but never written.
IntKey continuegame();
IntKey playser();
IntKey drop1();
TextKey selectedColor();          // "SelectedColor"
IntKey carColorCode(int car);     // "car1color" … "car10color": car index + 1
TextKey colourFlag(std::string_view colour);  // "bluecolor" …

// Only the exact text "true" counts as set.
inline bool isSetFlag(std::string_view text) { return text == "true"; }

// Adds to the coin balance in 64 bits and saturates at the int range, so a balance near the
// maximum plus a payout stays at the maximum instead of wrapping negative.
void addCoins(int amount);
int saturatingAdd(int balance, int amount);

}  // namespace saved
}  // namespace game
