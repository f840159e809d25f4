// Inside the garage: which members hold each item's button background and pictures (the shop
// shows them, the registry names them).
#pragma once

#include <array>
#include <string_view>

#include "game/garage/car_selection.h"

namespace game::garage_detail {

// One shop item and the three car_selection members that draw it. They are held as pointers to
// members, so one constant table serves whichever controller object is at hand: resetTextures
// applies a row with this->*p.bg, and the registration passes the same pointers on with their
// names as text.
struct ItemPictures {
  // Ownership is looked up under this name for the car on show, so it must be spelled exactly as
  // the purchase stores it.
  std::string_view item;
  std::string_view bgName;
  // Names the member, not an image; the reference in it may be unset, which resetTextures logs and
  // skips.
  engine::Ref<engine::Image> car_selection::*bg;
  std::string_view ownedName;
  // Shown when the item's flag is set for the car; otherwise forSale is shown.
  car_selection::Picture car_selection::*owned;
  std::string_view forSaleName;
  car_selection::Picture car_selection::*forSale;
};

// Takes each member once and derives both its text and its pointer from it, so the two cannot
// drift apart: cyanclrnbg gives "cyanclrnbg" and &car_selection::cyanclrnbg. A misspelt member
// fails to compile, but the item text is not checked. The macro is undefined after the table to
// keep it out of the files that include this header.
#define VELKARO_ITEM(item, bg, owned, forSale) \
  ItemPictures { item, #bg, &car_selection::bg, #owned, &car_selection::owned, #forSale, &car_selection::forSale }

// In the order of the item table. Cyan's background and purple's for-sale picture keep their odd names.
inline constexpr std::array<ItemPictures, 35> kItemPictures = {
    VELKARO_ITEM("red", redclrbg, redclrFree, redclrPurchase),
    VELKARO_ITEM("green", greenclrbg, greenclrFree, greenclrPurchase),
    VELKARO_ITEM("blue", blueclrbg, blueclrFree, blueclrPurchase),
    VELKARO_ITEM("black", blackclrbg, blackclrFree, blackclrPurchase),
    VELKARO_ITEM("orange", orangeclrbg, orangeclrFree, orangeclrPurchase),
    VELKARO_ITEM("pink", pinkclrbg, pinkclrFree, pinkclrPurchase),
    VELKARO_ITEM("purple", purpleclrbg, purpleclrFree, purplelrPurchase),
    VELKARO_ITEM("yellow", yellowclrbg, yellowclrFree, yellowclrPurchase),
    VELKARO_ITEM("grey", greyclrbg, greyclrFree, greyclrPurchase),
    VELKARO_ITEM("cyan", cyanclrnbg, cyanclrFree, cyanclrPurchase),
    VELKARO_ITEM("wheel1", wheel1bg, wheel1Free, wheel1Purchase),
    VELKARO_ITEM("wheel2", wheel2bg, wheel2Free, wheel2Purchase),
    VELKARO_ITEM("wheel3", wheel3bg, wheel3Free, wheel3Purchase),
    VELKARO_ITEM("wheel4", wheel4bg, wheel4Free, wheel4Purchase),
    VELKARO_ITEM("wheel5", wheel5bg, wheel5Free, wheel5Purchase),
    VELKARO_ITEM("wheel6", wheel6bg, wheel6Free, wheel6Purchase),
    VELKARO_ITEM("wheel7", wheel7bg, wheel7Free, wheel7Purchase),
    VELKARO_ITEM("wheel8", wheel8bg, wheel8Free, wheel8Purchase),
    VELKARO_ITEM("wheel9", wheel9bg, wheel9Free, wheel9Purchase),
    VELKARO_ITEM("wheel10", wheel10bg, wheel10Free, wheel10Purchase),
    VELKARO_ITEM("window1", window1bg, window1Free, window1Purchase),
    VELKARO_ITEM("window2", window2bg, window2Free, window2Purchase),
    VELKARO_ITEM("window3", window3bg, window3Free, window3Purchase),
    VELKARO_ITEM("window4", window4bg, window4Free, window4Purchase),
    VELKARO_ITEM("window5", window5bg, window5Free, window5Purchase),
    VELKARO_ITEM("spoiler1", spoiler1bg, spoiler1Free, spoiler1Purchase),
    VELKARO_ITEM("spoiler2", spoiler2bg, spoiler2Free, spoiler2Purchase),
    VELKARO_ITEM("spoiler3", spoiler3bg, spoiler3Free, spoiler3Purchase),
    VELKARO_ITEM("spoiler4", spoiler4bg, spoiler4Free, spoiler4Purchase),
    VELKARO_ITEM("spoiler5", spoiler5bg, spoiler5Free, spoiler5Purchase),
    VELKARO_ITEM("decal1", decal1bg, decal1Free, decal1Purchase),
    VELKARO_ITEM("decal2", decal2bg, decal2Free, decal2Purchase),
    VELKARO_ITEM("decal3", decal3bg, decal3Free, decal3Purchase),
    VELKARO_ITEM("decal4", decal4bg, decal4Free, decal4Purchase),
    VELKARO_ITEM("decal5", decal5bg, decal5Free, decal5Purchase),
};

#undef VELKARO_ITEM

}  // namespace game::garage_detail
