/*
 * Builds the garage's widgets under a canvas and connects their buttons to a car_selection object
 * by operation name. That object is the shared state: the helpers store in it the panels, texts,
 * frames and pictures they make. A press runs the listeners of its button in the order they were
 * added, mostly SetActive calls to switch panels and car_selection operations for the rest. The
 * shop is laid out from tables matched by index, so their order matters. buildGaragePanels makes
 * the shop before it wires the buttons that open and close it, and returns the root with the back
 * and race buttons for the caller.
 */
#include "game/scenes/garage_panels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/ads/rewarded_ads_button.h"
#include "game/garage/appearance.h"
#include "game/garage/car_selection.h"
#include "game/garage/garage_internal.h"
#include "game/garage/shop_items.h"
#include "game/scenes/garage_pictures.h"
#include "game/scenes/menu_kit.h"

namespace game {

namespace {

using namespace engine;

// The price list of the shop, in coins, in the order of the item table; each item button passes
// "name,price". The free items cost nothing because every car owns them from the start.
struct Price {
  std::string_view item;
  int coins;
};
// Prices are read by position, not by name: row i belongs to shop::kItems[i] and
// garage_detail::kItemPictures[i]. A new item therefore needs its row at the same index in each
// table, or later items take their neighbour's price.
constexpr Price kPrices[] = {
    {"red", 0},       {"green", 0},      {"blue", 500},     {"black", 600},    {"orange", 700},  {"pink", 800},
    {"purple", 900},  {"yellow", 1000},  {"grey", 1200},    {"cyan", 1500},    {"wheel1", 0},    {"wheel2", 400},
    {"wheel3", 600},  {"wheel4", 800},   {"wheel5", 1000},  {"wheel6", 1300},  {"wheel7", 1600}, {"wheel8", 2000},
    {"wheel9", 2500}, {"wheel10", 3000}, {"window1", 0},    {"window2", 300},  {"window3", 500}, {"window4", 700},
    {"window5", 900}, {"spoiler1", 800}, {"spoiler2", 1200}, {"spoiler3", 1600}, {"spoiler4", 2000},
    {"spoiler5", 2500}, {"decal1", 600}, {"decal2", 900},    {"decal3", 1200},  {"decal4", 1500}, {"decal5", 2000},
};
// Ten paints, ten wheels and five each of windows, spoilers and decals. This stops a build with a
// row too few or too many, but does not notice rows in the wrong order.
static_assert(std::size(kPrices) == 35);

const Color kSecondary{1, 1, 1, 0.14f};
const Color kMuted{1, 1, 1, 0.62f};
const Color kTrack{1, 1, 1, 0.14f};
constexpr float kPanelRadius = 18;  // rounder than the kit's cards

// A pressable panel with a caption filling it.
Button* button(const std::string& name, GameObject* parent, const std::string& caption, Vector2 anchor, Vector2 size,
               Vector2 offset, Color face = kit::kAccent, int fontSize = 24) {
  return kit::captioned(name, parent, caption, anchor, size, offset, face, fontSize).button;
}

// Adds one listener and keeps those already there, so repeated calls on a button form a sequence.
// The operation is a plain string, which the compiler cannot check against the registered names.
void on(Button* b, Object* target, const char* operation, Value argument = {}) {
  b->onClick.add(target, operation, std::move(argument));
}
// The state is fixed when the listener is added, so pressing twice gives the same result as
// pressing once; it is not a toggle.
void show(Button* b, GameObject* target, bool active) { on(b, target, "GameObject.SetActive", active); }

Image* picture(const std::string& name, GameObject* parent, std::shared_ptr<Texture> texture, Vector2 anchor,
               Vector2 size, Vector2 offset) {
  auto* image = kit::node(name, parent, anchor, size, offset)->addComponent<Image>();
  image->texture = std::move(texture);
  // Pictures lie on top of buttons, so they must not catch the press meant for the button beneath.
  image->raycastTarget = false;
  return image;
}

std::string coins(int amount) { return std::to_string(amount) + " $"; }

// ---- The top bar: back, the title, the two reward buttons and the balance.

struct TopBar {
  Button* back = nullptr;
};

TopBar topBar(GameObject* root, car_selection& c) {
  TopBar bar;
  GameObject* top = kit::node("TopBar", root, {0.5f, 1}, {1280, 80});
  bar.back = button("Back", top, "\u2039  BACK", {0, 1}, {150, 56}, {20, -12}, kSecondary, 22);
  kit::text("Title", top, "GARAGE", {0, 1}, {300, 56}, {190, -12}, 34, TextAnchor::MiddleLeft, true);

  // One texture, shared by the three coins in this bar.
  const auto coin = coinPicture();
  // The caption's leading spaces leave room for the coin picture placed at the button's left.
  Button* free = button("FreeCoins", top, "      +50  FREE", {1, 1}, {180, 56}, {-474, -12}, kSecondary, 20);
  picture("Coin", free->gameObject(), coin, {0, 0.5f}, {34, 34}, {14, 0});
  on(free, &c, "car_selection.ardo_free");

  Button* video = button("VideoCoins", top, "      \u25B6  +500", {1, 1}, {200, 56}, {-262, -12}, kSecondary, 20);
  picture("Coin", video->gameObject(), coin, {0, 0.5f}, {34, 34}, {14, 0});
  auto* ads = video->gameObject()->addComponent<RewardedAdsButton>();
  // What the next finished video pays is named first; the video pays through the ad networks.
  on(video, &c, "car_selection.REWARDEDADD", "reward500");
  on(video, ads, "RewardedAdsButton.ShowRewardedVideo");
  on(video, &c, "car_selection.korraREWARDED_free");
  c.in_act = {free, video};
  // A resting button fades its caption, which reads plainer than a dimmer backing.
  for (Button* b : {free, video}) b->targetGraphic = b->transform()->find("Label")->gameObject()->getComponent<Text>();

  GameObject* balance = kit::node("Coins", top, {1, 1}, {230, 56}, {-20, -12});
  kit::card(balance, kit::kBacking, 14);
  picture("Coin", balance, coin, {0, 0.5f}, {38, 38}, {12, 0});
  c.Score = kit::text("Score", balance, "0 $ ", {1, 0.5f}, {170, 50}, {-14, 0}, 28, TextAnchor::MiddleRight, true);
  return bar;
}

// ---- One car's figure panel.

void bar(GameObject* panel, const char* name, const std::string& caption, const std::string& value, float fraction,
         float y) {
  kit::text(std::string(name) + " Caption", panel, caption, {0, 1}, {150, 24}, {20, y}, 15, TextAnchor::MiddleLeft,
            true)
      ->color = kMuted;
  kit::text(std::string(name) + " Value", panel, value, {1, 1}, {130, 24}, {-20, y}, 18, TextAnchor::MiddleRight, true);
  GameObject* track = kit::node(std::string(name) + " Bar", panel, {0, 1}, {220, 8}, {20, y - 30});
  kit::card(track, kTrack, 4);
  // The fraction is clamped to 0 to 1 and scaled to the 220 wide track: 0.75 gives 165. The floor
  // of 8 equals the bar's height, so with a corner radius of 4 even a zero value shows as a round
  // dot rather than vanishing.
  GameObject* fill = kit::node("Fill", track, {0, 0.5f}, {std::max(8.0f, 220 * std::clamp(fraction, 0.0f, 1.0f)), 8});
  kit::card(fill, kit::kAccent, 4);
}

// "1 / 10" for the lowest of the ten cars, "10 / 10" for the highest.
std::string outOfTen(float fraction) {
  // The clamp keeps the result from 1 to 10 whatever comes in. A fraction of 0.4 gives 4.6 and
  // shows 5; 0.5 gives 5.5, which lround takes up to 6.
  return std::to_string(int(std::lround(1 + std::clamp(fraction, 0.0f, 1.0f) * 9))) + " / 10";
}

// Cars count from 0 in object names and indices and from 1 in the text the player reads: "Car 0"
// is headed "CAR 1 / 10".
GameObject* specPanel(GameObject* parent, int car, const CarFigures& f) {
  GameObject* panel = kit::node("Car " + std::to_string(car), parent, {0, 0.5f}, {260, 330}, {20, 10});
  kit::card(panel, kit::kBacking, kPanelRadius);
  kit::text("Number", panel, "CAR " + std::to_string(car + 1) + " / 10", {0, 1}, {220, 24}, {20, -16}, 15,
            TextAnchor::MiddleLeft, true)
      ->color = kit::kAccent;
  kit::text("Name", panel, f.name, {0, 1}, {220, 64}, {20, -42}, 26, TextAnchor::UpperLeft, true);
  GameObject* drive = kit::node("Drive", panel, {0, 1}, {64, 26}, {20, -110});
  kit::card(drive, kSecondary, 13);
  kit::text("Label", drive, f.drive, {0.5f, 0.5f}, {64, 26}, {}, 15, TextAnchor::MiddleCenter, true);
  // Car 0 has no price to show, and buildGaragePanels makes no buy button for it either.
  const std::string price = car == 0 ? "OWNED" : coins(car_selection::carPrice(car));
  kit::text("Price", panel, price, {1, 1}, {130, 26}, {-20, -110}, 16, TextAnchor::MiddleRight, true)->color = kMuted;
  // 320 km/h fills the bar. A faster car keeps a full bar while the number beside it still gives
  // its real speed.
  bar(panel, "TopSpeed", "TOP SPEED", std::to_string(int(std::lround(f.topSpeed))) + " km/h", f.topSpeed / 320, -158);
  bar(panel, "Acceleration", "ACCELERATION", outOfTen(f.power), f.power, -214);
  bar(panel, "Handling", "HANDLING", outOfTen(f.handling), f.handling, -270);
  return panel;
}

// ---- The shop: the tab panel and the item panel.

struct Tab {
  shop::Category category;
  const char* button;  // holds the category's word, so that opening the tab marks its choice
  const char* caption;
  const char* group;   // the parent of the category's item buttons
  // Operation run when the tab is pressed, after the groups and underlines have been switched.
  const char* opener;
  // Operation run when an item of this tab is pressed, with the item's name and price as one
  // string.
  const char* selector;
  // Points to the list in car_selection that collects this category's selection frames, so that
  // one itemButton serves all five categories.
  car_selection::Frames car_selection::*frames;
};
// A row's index is also the tab's place in the strip and its index in the arrays of Shop. Paint
// has to stay first: row 0 starts visible, and the upgrade button switches to tab 0 and then runs
// colorClicked.
const Tab kTabs[] = {
    {shop::Category::Colour, "colorTab", "PAINT", "Colours", "car_selection.colorClicked",
     "car_selection.colorSelectionFtn", &car_selection::colorbarImage},
    {shop::Category::Wheel, "wheelTab", "WHEELS", "Wheels", "car_selection.wheelClicked",
     "car_selection.wheelSelectionftn", &car_selection::wheelBarImage},
    {shop::Category::Window, "windowTab", "WINDOWS", "Windows", "car_selection.windowClicked",
     "car_selection.windowSelectionftn", &car_selection::windowBarImage},
    {shop::Category::Spoiler, "spoilerTab", "SPOILER", "Spoilers", "car_selection.spoilerClicked",
     "car_selection.spoilerSelectionftn", &car_selection::spoilerBarImage},
    {shop::Category::Decal, "decalTab", "DECALS", "Decals", "car_selection.decalClicked",
     "car_selection.decalSelectionftn", &car_selection::decalBarImage},
};

struct Shop {
  GameObject* tabs = nullptr;   // carModifPanel
  GameObject* items = nullptr;  // ModifPanel
  // The three arrays are indexed like kTabs and must have room for each of its rows.
  std::array<GameObject*, 5> groups{};
  std::array<GameObject*, 5> marks{};  // each tab's underline
  std::array<Button*, 5> tabButtons{};
  Button* close = nullptr;
};

// Shows tab `shown`: its group and its underline.
void switchTo(Button* b, const Shop& shop, std::size_t shown) {
  // Nothing changes now; this adds ten listeners to the button. Each press sets all five groups
  // and underlines, one pair on and four off, so the outcome does not depend on which tab was open
  // before.
  for (std::size_t i = 0; i < shop.groups.size(); ++i) {
    show(b, shop.groups[i], i == shown);
    show(b, shop.marks[i], i == shown);
  }
}

void itemButton(GameObject* group, car_selection& c, const Tab& tab, const garage_detail::ItemPictures& fields,
                int price, int slot, const std::shared_ptr<Texture>& frameTexture) {
  // Four tiles to a row, 80 wide with a gap of 12: slot 5 is column 1, row 1, at 92, -92. Four
  // columns need 3 * 92 + 80 = 356 and three rows 264, the size of the group, which therefore
  // holds twelve items; the largest categories have ten.
  const int column = slot % 4, row = slot / 4;
  GameObject* o = kit::node(std::string(fields.item), group, {0, 1}, {80, 80}, {float(column) * 92, -float(row) * 92});
  auto* background = o->addComponent<Image>();
  auto* b = o->addComponent<Button>();
  Image* frame = picture("Frame", o, frameTexture, {0.5f, 0.5f}, {90, 90}, {});
  frame->color = kit::kAccent;
  // Only the image is switched off, not its object. Frames are appended in slot order, so a
  // frame's index in the list is its item's place within the category.
  frame->setEnabled(false);
  (c.*tab.frames).push_back(frame);

  const TilePictures pictures = tilePictures(fields.item);
  // The row's member pointers say which fields of car_selection belong to this item. The
  // background and both pictures are kept there, and the tile starts out with the owned picture.
  c.*fields.bg = background;
  c.*fields.owned = pictures.owned;
  c.*fields.forSale = pictures.forSale;
  background->texture = pictures.owned;
  // The blue tile passes "blue,500", with no space after the comma. This listener is added before
  // the one for the paint preview, so the selection runs first.
  on(b, &c, tab.selector, std::string(fields.item) + "," + std::to_string(price));
  // A paint not owned yet is shown on the car while it is chosen; nothing is stored.
  if (auto colour = appearance::colourByName(fields.item))
    on(b, &c, "car_selection.myButtonClickFunction", std::string(appearance::kColours[*colour].code));
}

Shop shopPanels(GameObject* root, car_selection& c) {
  Shop s;
  s.tabs = kit::node("ShopTabs", root, {1, 1}, {390, 120}, {-20, -84});
  kit::card(s.tabs, kit::kBacking, kPanelRadius);
  kit::text("Title", s.tabs, "UPGRADE", {0, 1}, {200, 40}, {18, -8}, 24, TextAnchor::MiddleLeft, true);
  s.close = button("Close", s.tabs, "\u00D7", {1, 1}, {48, 48}, {-8, -4}, kSecondary, 30);

  s.items = kit::node("ShopItems", root, {1, 1}, {390, 400}, {-20, -214});
  kit::card(s.items, kit::kBacking, kPanelRadius);
  kit::text("Hint", s.items, "Choose a part to fit it to this car", {0.5f, 0}, {360, 24}, {0, 84}, 16)->color = kMuted;
  c.priceText = kit::text("Price", s.items, "", {0, 0}, {170, 56}, {20, 16}, 32, TextAnchor::MiddleLeft, true);
  c.priceText->color = kit::kAccent;
  Button* buy = button("BuyItem", s.items, "BUY", {1, 0}, {170, 56}, {-16, 16});
  on(buy, &c, "car_selection.buybtnftn");
  c.buybtn = buy->gameObject();
  // Starts hidden, and closing the shop hides it again.
  c.buybtn->setActive(false);

  const auto frameTexture = selectionFrame();
  for (std::size_t t = 0; t < std::size(kTabs); ++t) {
    const Tab& tab = kTabs[t];
    Button* tb = button(tab.button, s.tabs, tab.caption, {0, 0}, {70, 50}, {10 + float(t) * 74, 10}, kSecondary, 13);
    s.tabButtons[t] = tb;
    GameObject* mark = kit::node("Selected", tb->gameObject(), {0.5f, 0}, {46, 4}, {0, 5});
    kit::card(mark, kit::kAccent, 2)->raycastTarget = false;
    s.marks[t] = mark;
    GameObject* group = kit::node(tab.group, s.items, {0.5f, 1}, {356, 264}, {0, -16});
    s.groups[t] = group;
    // Counts the items of this category alone, so each group fills from its top left tile, while i
    // runs over the whole table and picks the matching picture and price.
    int slot = 0;
    for (std::size_t i = 0; i < garage_detail::kItemPictures.size(); ++i)
      if (shop::kItems[i].category == tab.category)
        itemButton(group, c, tab, garage_detail::kItemPictures[i], kPrices[i].coins, slot++, frameTexture);
    group->setActive(t == 0);
    mark->setActive(t == 0);
  }
  // A second pass is needed because switchTo binds the groups and underlines of all five tabs;
  // during the first pass the later ones are still null.
  for (std::size_t t = 0; t < std::size(kTabs); ++t) {
    switchTo(s.tabButtons[t], s, t);
    on(s.tabButtons[t], &c, kTabs[t].opener);
  }
  c.carModifPanel = s.tabs;
  c.ModifPanel = s.items;
  // Both panels start hidden and are shown together by the upgrade button.
  s.tabs->setActive(false);
  s.items->setActive(false);
  return s;
}

// ---- The not-enough-coins panel.

GameObject* notEnoughCoins(GameObject* root, car_selection& c) {
  GameObject* panel = kit::fill("NotEnoughCoins", root);
  kit::card(panel, Color{0, 0, 0, 0.55f}, 0);  // takes every press outside the dialog
  GameObject* dialog = kit::node("Dialog", panel, {0.5f, 0.5f}, {560, 290});
  kit::card(dialog, Color{0.07f, 0.08f, 0.1f, 0.96f}, kPanelRadius);
  picture("Coin", dialog, coinPicture(), {0.5f, 1}, {64, 64}, {0, -22});
  kit::text("Title", dialog, "NOT ENOUGH COINS", {0.5f, 1}, {520, 44}, {0, -92}, 30, TextAnchor::MiddleCenter, true);
  kit::text("Body", dialog, "Win races for coins, take the free coins or watch a video for 500 more.", {0.5f, 1},
            {480, 56}, {0, -140}, 19)
      ->color = kMuted;
  on(button("GetCoins", dialog, "GET COINS", {0.5f, 0}, {230, 60}, {-125, 24}), &c,
     "car_selection.YesInsufficientPanel");
  on(button("BackToShop", dialog, "BACK", {0.5f, 0}, {230, 60}, {125, 24}, kSecondary), &c,
     "car_selection.noInsufficientPanel");
  panel->setActive(false);
  return panel;
}

}  // namespace

// The carspecs, buybuttons and frame lists are appended to and not cleared here, so c should come
// with them empty: a second call on the same object would double the entries and break the match
// between index and car.
GaragePanels buildGaragePanels(Transform* canvas, car_selection& c, const std::array<CarFigures, 10>& figures) {
  GaragePanels out;
  GameObject* root = kit::fill("Garage", canvas->gameObject());
  out.root = root;

  const TopBar top = topBar(root, c);
  out.back = top.back;

  GameObject* specs = kit::fill("Specs", root);
  // Added in car order, so carspecs[i] is the panel of car i.
  for (int car = 0; car < 10; ++car) c.carspecs.push_back(specPanel(specs, car, figures[std::size_t(car)]));

  // Both arrows share this parent, which lets the shop hide or show them with one call.
  GameObject* browse = kit::fill("Browse", root);
  on(button("Previous", browse, "\u2039", {0.5f, 0.5f}, {56, 96}, {-320, 0}, kSecondary, 48), &c,
     "car_selection.back_car");
  on(button("Next", browse, "\u203A", {0.5f, 0.5f}, {56, 96}, {320, 0}, kSecondary, 48), &c,
     "car_selection.next_car");

  GameObject* actions = kit::node("Actions", root, {0.5f, 0}, {640, 112});
  // Race and upgrade sit side by side: 220 wide and centred 118 either side of the middle, they
  // leave a gap of 16.
  out.race = button("Race", actions, "RACE  \u25B6", {0.5f, 0}, {220, 64}, {-118, 24});
  c.raced = out.race->gameObject();
  // Opening the shop opens its paint tab; the button's name holds "color" for that tab's mark.
  Button* upgrade = button("Upgrade color", actions, "UPGRADE", {0.5f, 0}, {220, 64}, {118, 24}, kSecondary);
  c.upgradebtn = upgrade->gameObject();
  // The nine buy buttons share one spot in the middle, across the race and upgrade buttons, so
  // they start hidden. The list begins with car 1, and the argument is the button's index in it:
  // car 4 passes 3.
  for (int car = 1; car < 10; ++car) {
    Button* buy = button("Buy " + std::to_string(car), actions, "BUY   " + coins(car_selection::carPrice(car)),
                         {0.5f, 0}, {320, 64}, {0, 24});
    on(buy, &c, "car_selection.buybutton", car - 1);
    c.buybuttons.push_back(buy->gameObject());
    buy->gameObject()->setActive(false);
  }

  // Has to come before the wiring below, which binds the shop's panels and the buy button that
  // this call stores in c.
  const Shop shop = shopPanels(root, c);
  show(upgrade, shop.tabs, true);
  show(upgrade, shop.items, true);
  show(upgrade, browse, false);
  switchTo(upgrade, shop, 0);
  on(upgrade, &c, "car_selection.colorClicked");
  // Closing the shop puts back the stored paint and the car's own buttons.
  show(shop.close, shop.tabs, false);
  show(shop.close, shop.items, false);
  show(shop.close, c.buybtn.get(), false);
  // The stored look is put back before the figures and buttons are refreshed, and the arrows
  // return last.
  on(shop.close, &c, "car_selection.dressCode");
  on(shop.close, &c, "car_selection.RefreshStats");
  show(shop.close, browse, true);
  on(out.back, &c, "car_selection.backBtnClick");
  // Back can be pressed while the shop is open and the arrows are hidden, so it shows them too; if
  // they are already visible this changes nothing.
  show(out.back, browse, true);

  // Made last, so it comes after its siblings under the root and lies over them, as a backing that
  // takes the presses outside its dialog must.
  c.Panels_coins_not_enough = notEnoughCoins(root, c);
  return out;
}

}  // namespace game
