// The paint and parts shop of car_selection: tabs, selections, the item purchase, the item
// pictures and frames, the colour-code operation.
#include <spdlog/spdlog.h>

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/garage/car_selection.h"
#include "game/garage/garage_internal.h"
#include "game/garage/shop_items.h"
#include "game/state/saved_state.h"

namespace game {

namespace {

using shop::Category;

// What the categories differ in, held as data, so that openTab, select, buybtnftn and markChoice
// can run the same steps for each and take the frames, paint step or stored key from here.
struct CategoryRules {
  Category category;
  std::string_view word;  // in the name of the category's tab button, and in its items' names
  car_selection::Frames car_selection::*frames;
  void (appearance::Applier::*dress)();
  TextKey (*choice)(int car);  // the stored choice
};

// rulesOf uses the enumerator as an index, so the rows have to stand in the order of
// shop::Category; a misplaced row would give a tab another category's frames and key.
const CategoryRules kCategories[] = {
    {Category::Colour, "color", &car_selection::colorbarImage, &appearance::Applier::dressColour, &saved::carColor},
    {Category::Wheel, "wheel", &car_selection::wheelBarImage, &appearance::Applier::dressWheels, &saved::wheelName},
    {Category::Window, "window", &car_selection::windowBarImage, &appearance::Applier::dressWindows,
     &saved::windowName},
    {Category::Spoiler, "spoiler", &car_selection::spoilerBarImage, &appearance::Applier::dressSpoiler,
     &saved::spoilerName},
    {Category::Decal, "decal", &car_selection::decalBarImage, &appearance::Applier::dressDecal, &saved::decalName},
};

const CategoryRules& rulesOf(Category category) { return kCategories[std::size_t(category)]; }

bool validCar(int car) { return car >= 0 && car < kCarCount; }
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The selection frame is the Image on a button's first child. No button, no child and no Image all
// give null, so callers need a single test.
engine::Image* frameOf(engine::GameObject* button) {
  if (!button || button->transform()->childCount() == 0) return nullptr;
  return button->transform()->getChild(0)->gameObject()->getComponent<engine::Image>();
}

void hideFrames(const car_selection::Frames& frames) {
  for (const auto& frame : frames)
    if (frame) frame->setEnabled(false);
}

}  // namespace

void car_selection::colorClicked() { openTab(Category::Colour); }
void car_selection::wheelClicked() { openTab(Category::Wheel); }
void car_selection::windowClicked() { openTab(Category::Window); }
void car_selection::spoilerClicked() { openTab(Category::Spoiler); }
void car_selection::decalClicked() { openTab(Category::Decal); }

// RefreshStats sets the race button by car ownership again, because selecting an item for sale may
// have hidden it.
void car_selection::openTab(Category category) {
  dressAll();  // also paints over an unstored colour preview
  startbarColor(this->*rulesOf(category).frames);
  RefreshStats();
}

void car_selection::colorSelectionFtn(std::string argument) { select(Category::Colour, argument); }
void car_selection::wheelSelectionftn(std::string argument) { select(Category::Wheel, argument); }
void car_selection::windowSelectionftn(std::string argument) { select(Category::Window, argument); }
void car_selection::spoilerSelectionftn(std::string argument) { select(Category::Spoiler, argument); }
void car_selection::decalSelectionftn(std::string argument) { select(Category::Decal, argument); }

// Handles a press on an item button. An owned item is stored as the car's choice and painted at
// once. An unowned one changes neither the key nor the paint and only offers the purchase:
// "blue,500" shows "$500", hides raced and shows buybtn. selectedObjectName and the price text
// then carry the offer over to buybtnftn.
void car_selection::select(Category category, std::string_view argument) {
  const int car = COUNT;
  if (!validCar(car)) return;
  const CategoryRules& rules = rulesOf(category);
  const shop::Selection selection = shop::parseSelection(argument);
  // Only a warning, because an owned item needs no price and can still be chosen.
  if (!selection.hasPrice)
    engine::logOnce("garage.argument." + std::string(argument), spdlog::level::warn,
                    "garage: the item argument '" + std::string(argument) +
                        "' has no price after a comma; the item cannot be bought");
  priceSubstring = selection.price;
  selectedObjectName = selection.name;
  if (saved::isSetFlag(saved::purchased(selectedObjectName, car).get(""))) {
    if (priceText) priceText->text.clear();
    rules.choice(car).set(selectedObjectName);
    setActive(raced, true);
    setActive(buybtn, false);
    (appearance().*rules.dress)();
  } else {
    if (priceText) priceText->text = "$" + priceSubstring;
    setActive(raced, false);
    setActive(buybtn, true);
  }
  barColor(this->*rules.frames);
}

// Buys the item that select left in selectedObjectName, at the price shown in priceText. The
// refusals all come before the first key is written, so a purchase that is turned down leaves
// coins and items as they were.
void car_selection::buybtnftn() {
  if (insufficientPanelActive) return;
  const int car = COUNT;
  if (!validCar(car)) return;
  price1 = shop::bareAmount(priceText ? priceText->text : "");
  score1 = shop::bareAmount(Score ? Score->text : "");
  if (!shop::isItem(selectedObjectName)) {
    spdlog::warn("garage: '{}' is no item; nothing bought", selectedObjectName);
    return;
  }
  const std::optional<int> price = shop::wholeNumber(price1);
  if (!price) {
    spdlog::warn("garage: the price shown for {} ('{}') is not a whole number; nothing bought", selectedObjectName,
                 price1);
    return;
  }
  // The balance comes from the key: coins paid in this frame (a reward) may not be on show yet.
  const int balance = saved::coins().get(0);
  if (balance < *price) {
    not_enough_coins();
    return;
  }
  updatedCash = balance - *price;
  // The coins and the item in one commit: a kill leaves both or neither.
  saved::coins().set(updatedCash);
  saved::purchased(selectedObjectName, car).set("true");
  engine::Prefs::save();
  if (Score) Score->text = std::to_string(updatedCash);
  if (priceText) priceText->text.clear();

  // By the words in the name; no item name holds another category's word.
  auto applier = appearance();
  // Colour items are named by the colour alone, without the word "color", so they are matched here
  // and the loop below passes over their row. The name is stored before the dress call, which
  // paints from the stored value.
  for (std::string_view colour : kColourNames)
    if (contains(selectedObjectName, colour)) {
      saved::carColor(car).set(selectedObjectName);
      applier.dressColour();
      break;
    }
  for (const CategoryRules& rules : kCategories)
    if (rules.category != Category::Colour && contains(selectedObjectName, rules.word)) {
      rules.choice(car).set(selectedObjectName);
      (applier.*rules.dress)();
    }
  setActive(buybtn, false);
  setActive(raced, true);
  resetTextures();
}

// Gives each item button its owned or for-sale picture for the car on show, so it has to run again
// after COUNT or a purchase key changes. A missing background is logged and the other buttons
// still get theirs.
void car_selection::resetTextures() {
  const int car = COUNT;
  if (!validCar(car)) return;
  for (const garage_detail::ItemPictures& p : garage_detail::kItemPictures) {
    engine::Image* background = (this->*p.bg).get();
    if (!background) {
      engine::logOnce("garage.picture." + std::string(p.bgName), spdlog::level::warn,
                      "garage: no button background " + std::string(p.bgName) + "; its picture is not shown");
      continue;
    }
    const bool owned = saved::isSetFlag(saved::purchased(p.item, car).get(""));
    background->texture = owned ? this->*p.owned : this->*p.forSale;
  }
}

// Moves the mark to the widget pressed last. The given frames are hidden first, so a widget
// without a frame leaves none of them lit.
void car_selection::barColor(Frames frames) {
  hideFrames(frames);
  engine::GameObject* pressed = currentBtn ? currentBtn->lastPressed().get() : nullptr;
  if (engine::Image* frame = frameOf(pressed)) {
    frame->setEnabled(true);
    return;
  }
  engine::logOnce("garage.frame.pressed", spdlog::level::warn,
                  "garage: the widget pressed last has no selection frame; nothing marked");
}

// Works out the category from the tab's own name by a case-sensitive search: "wheel" in the name
// marks the stored wheel. The frames are hidden in markChoice, so without a pressed tab or a known
// word they stay as they are.
void car_selection::startbarColor(Frames frames) {
  engine::GameObject* tab = currentBtn ? currentBtn->lastPressed().get() : nullptr;
  if (!tab) {
    engine::logOnce("garage.frame.tab", spdlog::level::warn, "garage: no tab pressed; nothing marked");
    return;
  }
  for (const CategoryRules& rules : kCategories)
    if (contains(tab->name(), rules.word)) markChoice(rules.category, frames);
}

void car_selection::markChoice(Category category, const Frames& frames) {
  const int car = COUNT;
  if (!validCar(car)) return;
  const CategoryRules& rules = rulesOf(category);
  const std::string stored = rules.choice(car).get("");
  hideFrames(frames);
  // The item buttons of one category share a parent: the first frame's grandparent.
  engine::GameObject* button = !frames.empty() && frames[0] ? frames[0]->gameObject()->parentObject() : nullptr;
  engine::GameObject* group = button ? button->parentObject() : nullptr;
  // The item buttons must be named exactly as the stored choice: "wheel3" needs a child "wheel3"
  // in the group.
  engine::Transform* item = group && !stored.empty() ? group->transform()->find(stored) : nullptr;
  if (engine::Image* frame = frameOf(item ? item->gameObject() : nullptr)) {
    frame->setEnabled(true);
    return;
  }
  // A fresh car has no window, spoiler or decal stored: there is nothing to mark.
  engine::logOnce("garage.mark." + std::string(rules.word) + "." + std::to_string(car), spdlog::level::info,
                  "garage: car " + std::to_string(car) + " has no " + std::string(rules.word) + " item '" + stored +
                      "' to mark");
}

// Stores a colour choice as a number code; a name without a code gets no further than
// selectedColor. Red and green need no flag. On car 0, blue, black and orange have their code
// stored even without one, with the buy button shown; otherwise the code is stored only when the
// flag is set. So unflagged "black" stores its code on car 0, but on car 2 it only brings up the
// buy button.
void car_selection::Purchaseftn(std::string colour) {
  const int car = COUNT;
  if (!validCar(car)) return;
  saved::selectedColor().set(colour);
  const std::optional<int> code = shop::colourCode(colour);
  if (!code) return;
  const IntKey codeKey = saved::carColorCode(car);
  auto choose = [&] {
    saved::selectedColor().set(colour);
    codeKey.set(*code);
  };
  if (colour == "red" || colour == "green") {
    if (car != 0) {
      setActive(raced, true);
      setActive(buybtn, false);
    }
    choose();
    if (car <= 1) dressCode();
    return;
  }
  // The flag belongs to the colour, not to the car: colourFlag takes no car number, so one flag
  // counts for all cars.
  const bool flagged = saved::isSetFlag(saved::colourFlag(colour).get(""));
  if (car == 0 && (colour == "blue" || colour == "black" || colour == "orange")) {
    choose();
    if (colour != "orange") dressCode();
    setActive(buybtn, !flagged);
    setActive(raced, flagged);
    return;
  }
  if (flagged) {
    setActive(buybtn, false);
    setActive(raced, true);
    choose();
  } else {
    setActive(buybtn, true);
    setActive(raced, false);
  }
}

// Shows red as a preview only; no key is written, so the next dressAll brings the stored colour
// back.
void car_selection::callme() {
  appearance().preview("#FF0C0C");
  setActive(buybtn, false);
  setActive(raced, true);
}

}  // namespace game
