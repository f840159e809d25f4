/*
 * Turns the shop's texts into values with free functions over constant tables; no state is kept
 * between calls, so their order is free. An amount as shown on screen has to go through bareAmount
 * before wholeNumber, because wholeNumber refuses "$", commas and blanks. A text that doesn't fit
 * is answered with false, an empty optional or 0.
 */
#include "game/garage/shop_items.h"

#include <charconv>

namespace game::shop {

using C = Category;

// The size must match the number of entries: a spare slot would hold an item with an empty name,
// and isItem("") would then be true.
const std::array<Item, 35> kItems = {{
    {"red", C::Colour},       {"green", C::Colour},     {"blue", C::Colour},      {"black", C::Colour},
    {"orange", C::Colour},    {"pink", C::Colour},      {"purple", C::Colour},    {"yellow", C::Colour},
    {"grey", C::Colour},      {"cyan", C::Colour},      {"wheel1", C::Wheel},     {"wheel2", C::Wheel},
    {"wheel3", C::Wheel},     {"wheel4", C::Wheel},     {"wheel5", C::Wheel},     {"wheel6", C::Wheel},
    {"wheel7", C::Wheel},     {"wheel8", C::Wheel},     {"wheel9", C::Wheel},     {"wheel10", C::Wheel},
    {"window1", C::Window},   {"window2", C::Window},   {"window3", C::Window},   {"window4", C::Window},
    {"window5", C::Window},   {"spoiler1", C::Spoiler}, {"spoiler2", C::Spoiler}, {"spoiler3", C::Spoiler},
    {"spoiler4", C::Spoiler}, {"spoiler5", C::Spoiler}, {"decal1", C::Decal},     {"decal2", C::Decal},
    {"decal3", C::Decal},     {"decal4", C::Decal},     {"decal5", C::Decal},
}};

bool isItem(std::string_view name) {
  for (const Item& item : kItems)
    if (item.name == name) return true;
  return false;
}

// "blue,500" gives "blue" and "500"; with more commas the middle is dropped, so "a,b,c" gives "a"
// and "c". hasPrice tells "blue," (empty price) from "blue" (no price).
Selection parseSelection(std::string_view argument) {
  const std::size_t first = argument.find(',');
  if (first == std::string_view::npos) return {std::string(argument), {}, false};
  const std::size_t last = argument.rfind(',');
  return {std::string(argument.substr(0, first)), std::string(argument.substr(last + 1)), true};
}

std::string bareAmount(std::string_view shown) {
  std::string out;
  for (char ch : shown)
    if (ch != '$' && ch != ',') out += ch;
  // Trimming comes after the removal because "1200 $ " still ends in two blanks once the "$" is
  // gone. Blanks between digits stay, and wholeNumber then refuses the text.
  const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  std::size_t begin = 0, end = out.size();
  while (begin < end && blank(out[begin])) ++begin;
  while (end > begin && blank(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

std::optional<int> wholeNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // This check also keeps out a minus sign, which from_chars would accept.
  for (char ch : text)
    if (ch < '0' || ch > '9') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits beyond the int range, such as "2147483648", end here as an error instead of wrapping.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> colourCode(std::string_view colour) {
  struct Code {
    std::string_view colour;
    int code;
  };
  // Yellow and grey share 8, so a code can't be turned back into one colour.
  static constexpr Code codes[] = {{"red", 1},    {"green", 2},  {"blue", 3},   {"black", 4}, {"orange", 5},
                                   {"pink", 6},   {"purple", 7}, {"yellow", 8}, {"grey", 8},  {"cyan", 9}};
  for (const Code& c : codes)
    if (c.colour == colour) return c.code;
  return std::nullopt;
}

int rewardAmount(std::string_view pending) {
  // The order matters for a text that holds both numbers: 200 wins.
  if (pending.find("200") != std::string_view::npos) return 200;
  if (pending.find("500") != std::string_view::npos) return 500;
  return 0;
}

}  // namespace game::shop
