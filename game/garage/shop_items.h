// The shop's items and the rules of its texts: the 35 item names in five categories, the item
// buttons' arguments ("blue,500": the name before the first comma, the price after the last), the
// amounts shown on screen ("$500", "1200 $ "), the colour codes of the colour-code operation and
// the pending video reward ("reward500" pays 500).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace game::shop {

enum class Category { Colour, Wheel, Window, Spoiler, Decal };

struct Item {
  std::string_view name;
  Category category;
};
// In the order of the item table: colours, wheels, windows, spoilers, decals.
extern const std::array<Item, 35> kItems;
bool isItem(std::string_view name);

// The free items every car owns from the first garage start.
inline constexpr std::array<std::string_view, 4> kFreeItems = {"red", "green", "wheel1", "window1"};

struct Selection {
  std::string name;   // before the first comma (the whole text without one)
  std::string price;  // after the last comma (empty without one)
  bool hasPrice = false;
};
Selection parseSelection(std::string_view argument);

// A shown amount with every "$" and "," removed and the outer blanks trimmed ("$1,200" gives "1200").
std::string bareAmount(std::string_view shown);
// A price or balance as the whole number it spells: digits only, within the int range.
std::optional<int> wholeNumber(std::string_view text);

// The code `Purchaseftn` stores for a colour: red 1 … yellow 8, grey 8 (as yellow), cyan 9.
std::optional<int> colourCode(std::string_view colour);

// What a pending reward name pays: 200 when it contains "200", else 500 when it contains "500".
int rewardAmount(std::string_view pending);

}  // namespace game::shop
