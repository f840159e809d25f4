/*
 * Steps through the garage's cars, sells them for coins and keeps the widgets and the paint in
 * line with the car on show. The process-wide COUNT says which car that is, so a step changes
 * COUNT first and only then refreshes the widgets, the item pictures and the paint, which all read
 * it. Ownership and coins live in the saved keys, and the screen is worked out from them again
 * after a step or a purchase. Painting is handed to an Applier made for the moment.
 */
#include "game/garage/car_selection.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/garage/garage_internal.h"
#include "game/garage/shop_items.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/state/saved_state.h"

namespace game {

namespace {

// The car catalogue: car 0 is always owned; car k is bought by buy button k - 1.
constexpr std::array<int, kCarCount> kCarPrices = {0, 4000, 6000, 8000, 15000, 20000, 22000, 25000, 30000, 35000};

bool validCar(int car) { return car >= 0 && car < kCarCount; }

}  // namespace

// An index outside the catalogue also gives 0, so 0 does not prove that the car exists:
// carPrice(3) is 8000, carPrice(0) and carPrice(12) are both 0.
int car_selection::carPrice(int car) { return validCar(car) ? kCarPrices[std::size_t(car)] : 0; }

// An unset reference is skipped, so a panel or button left unassigned does not stop the rest of
// the calling method.
void car_selection::setActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->setActive(active);
}

// The Applier copies COUNT as a number but holds references to this object's r, g, b, MyCar,
// currentMat and car list. Make a new one after COUNT changes, and do not let one outlive the
// controller.
appearance::Applier car_selection::appearance() {
  return appearance::applierOf(*this, appearance::kGarageTwin, COUNT);
}

void car_selection::dressAll() { appearance().dressAll(); }

// The missing keys are filled in before the three calls at the end, because those draw from them.
// COUNT is not reset here, so a garage opened again in the same process starts on whatever car
// COUNT holds.
void car_selection::awake() {
  insufficientPanelActive = false;
  currentBtn = engine::findObjectOfType<engine::EventSystem>();
  for (int car = 0; car < kCarCount; ++car) {
    // Granted at every start, whatever the keys held, so the free items cannot be lost.
    for (std::string_view item : shop::kFreeItems) saved::purchased(item, car).set("true");
    // Only an absent key gets the default; without the check the player's own colour would turn
    // red again at every start.
    if (!saved::carColor(car).exists()) saved::carColor(car).set("red");
    if (!saved::wheelName(car).exists()) saved::wheelName(car).set("wheel1");
    if (!saved::windowName(car).exists()) saved::windowName(car).set("");
  }
  RefreshStats();
  resetTextures();
  dressAll();
}

// Reads the balance from its key each frame, so coins paid elsewhere show up by themselves. It
// also replaces the bare number a purchase writes: "700" becomes "700 $ " at the next update.
void car_selection::update() {
  if (Score) Score->text = std::to_string(saved::coins().get(0)) + " $ ";
}

// Stops at the last car instead of wrapping round. RefreshStats runs before dressAll because a
// part route that starts from a tag finds active objects only, so the new car has to be switched
// on first. The buy button and both panels are closed because they served the car just left.
void car_selection::next_car() {
  if (COUNT >= kCarCount - 1) return;
  ++COUNT;
  RefreshStats();
  resetTextures();  // the item pictures show what this car owns
  dressAll();
  setActive(buybtn, false);
  setActive(carModifPanel, false);
  setActive(ModifPanel, false);
}

// The mirror of next_car, with the same order of calls; at car 0 it does nothing.
void car_selection::back_car() {
  if (COUNT <= 0) return;
  --COUNT;
  RefreshStats();
  resetTextures();
  dressAll();
  setActive(buybtn, false);
  setActive(carModifPanel, false);
  setActive(ModifPanel, false);
}

// Shows one car and its figures, then sets the race, upgrade and buy buttons from car ownership
// alone, undoing what an item selection did to the race button. For COUNT 3 not yet bought,
// buybuttons[2] appears while raced and upgradebtn go; once it is bought, the early return leaves
// both on and no buy button.
void car_selection::RefreshStats() {
  const int c = COUNT;
  if (!validCar(c)) return;
  for (std::size_t i = 0; i < CARS.size(); ++i) setActive(CARS[i], int(i) == c);
  for (std::size_t i = 0; i < carspecs.size(); ++i) setActive(carspecs[i], int(i) == c);
  for (const auto& button : buybuttons) setActive(button, false);
  setActive(raced, true);
  setActive(upgradebtn, true);
  if (c == 0 || saved::carsBought(c).get(0) == 1) return;
  if (std::size_t(c - 1) < buybuttons.size()) setActive(buybuttons[std::size_t(c - 1)], true);
  setActive(raced, false);
  setActive(upgradebtn, false);
}

// Here k counts the cars for sale, so k = 2 buys car 3 for 8000, and a balance of exactly 8000 is
// enough. The closing RefreshStats reads the carsBought key, so that key must be written before
// it.
void car_selection::buybutton(int k) {
  if (k < 0 || k > kCarCount - 2) return;
  const int car = k + 1;
  const int price = kCarPrices[std::size_t(car)];
  if (saved::coins().get(0) < price) {
    not_enough_coins();
    return;
  }
  const int balance = saved::coins().get(0) - price;
  saved::coins().set(balance);
  for (const auto& button : buybuttons) setActive(button, false);
  saved::carsBought(car).set(1);
  if (Score) Score->text = std::to_string(balance);
  RefreshStats();
}

// Works as a switch: a call while the panel is visible closes it again, and a panel under an
// inactive parent counts as closed. The flag follows the panel, and buybtnftn sells nothing while
// it is set.
void car_selection::not_enough_coins() {
  if (!Panels_coins_not_enough || !Panels_coins_not_enough->activeInHierarchy()) {
    setActive(Panels_coins_not_enough, true);
    insufficientPanelActive = true;
    setActive(carModifPanel, false);
    setActive(ModifPanel, false);
  } else {
    setActive(Panels_coins_not_enough, false);
    insufficientPanelActive = false;
  }
}

// Brings back the two modification panels that not_enough_coins hid; YesInsufficientPanel leaves
// them hidden.
void car_selection::noInsufficientPanel() {
  setActive(Panels_coins_not_enough, false);
  insufficientPanelActive = false;
  setActive(carModifPanel, true);
  setActive(ModifPanel, true);
}

void car_selection::YesInsufficientPanel() {
  setActive(Panels_coins_not_enough, false);
  insufficientPanelActive = false;
}

void car_selection::backBtnClick() {
  dressAll();  // also paints over an unstored colour preview
  setActive(buybtn, false);
  setActive(carModifPanel, false);
  setActive(ModifPanel, false);
  RefreshStats();
  Mainmenuscruptad::isStoreSelection = false;
}

// These five repaint from the stored choices. The change methods below them apply the value they
// are given and store nothing, so the next dressAll puts the stored look back.
void car_selection::dressCode() { appearance().dressColour(); }
void car_selection::wheeldressCode() { appearance().dressWheels(); }
void car_selection::windowdressCode() { appearance().dressWindows(); }
void car_selection::spoilerdressCode() { appearance().dressSpoiler(); }
void car_selection::decaldressCode() { appearance().dressDecal(); }
void car_selection::changeCarColor() { appearance().changeCarColor(); }
void car_selection::changewheels(int style) { appearance().changewheels(style); }
void car_selection::WindowsColorFtn(int tint) { appearance().WindowsColorFtn(tint); }
void car_selection::changespoilersFtn(int index) { appearance().changespoilersFtn(index); }
void car_selection::changedecalsFtn(int index) { appearance().changedecalsFtn(index); }
void car_selection::myButtonClickFunction(std::string code) { appearance().preview(code); }

VELKARO_REGISTER(car_selection) {
  r.field("CARS", &car_selection::CARS);
  r.field("carspecs", &car_selection::carspecs);
  r.field("buybuttons", &car_selection::buybuttons);
  r.field("raced", &car_selection::raced);
  r.field("upgradebtn", &car_selection::upgradebtn);
  r.field("carModifPanel", &car_selection::carModifPanel);
  r.field("ModifPanel", &car_selection::ModifPanel);
  r.field("buybtn", &car_selection::buybtn);
  r.field("Score", &car_selection::Score);
  r.field("Panels_coins_not_enough", &car_selection::Panels_coins_not_enough);
  r.field("insufficientPanelActive", &car_selection::insufficientPanelActive);
  r.field("currentBtn", &car_selection::currentBtn);
  r.op("next_car", &car_selection::next_car);
  r.op("back_car", &car_selection::back_car);
  r.op("RefreshStats", &car_selection::RefreshStats);
  r.op("buybutton", &car_selection::buybutton);
  r.op("not_enough_coins", &car_selection::not_enough_coins);
  r.op("noInsufficientPanel", &car_selection::noInsufficientPanel);
  r.op("YesInsufficientPanel", &car_selection::YesInsufficientPanel);
  r.op("backBtnClick", &car_selection::backBtnClick);

  r.field("priceText", &car_selection::priceText);
  r.field("selectedObjectName", &car_selection::selectedObjectName);
  r.field("priceSubstring", &car_selection::priceSubstring);
  r.field("price1", &car_selection::price1);
  r.field("score1", &car_selection::score1);
  r.field("updatedCash", &car_selection::updatedCash);
  r.field("colorbarImage", &car_selection::colorbarImage);
  r.field("wheelBarImage", &car_selection::wheelBarImage);
  r.field("windowBarImage", &car_selection::windowBarImage);
  r.field("spoilerBarImage", &car_selection::spoilerBarImage);
  r.field("decalBarImage", &car_selection::decalBarImage);
  // Three members per item, named in the item's row of kItemPictures ("blueclrbg", "blueclrFree" …).
  for (const garage_detail::ItemPictures& p : garage_detail::kItemPictures)
    r.field(p.bgName, p.bg).field(p.ownedName, p.owned).field(p.forSaleName, p.forSale);
  r.op("colorClicked", &car_selection::colorClicked);
  r.op("wheelClicked", &car_selection::wheelClicked);
  r.op("windowClicked", &car_selection::windowClicked);
  r.op("spoilerClicked", &car_selection::spoilerClicked);
  r.op("decalClicked", &car_selection::decalClicked);
  r.op("colorSelectionFtn", &car_selection::colorSelectionFtn);
  r.op("wheelSelectionftn", &car_selection::wheelSelectionftn);
  r.op("windowSelectionftn", &car_selection::windowSelectionftn);
  r.op("spoilerSelectionftn", &car_selection::spoilerSelectionftn);
  r.op("decalSelectionftn", &car_selection::decalSelectionftn);
  r.op("buybtnftn", &car_selection::buybtnftn);
  r.op("resetTextures", &car_selection::resetTextures);
  r.op("barColor", &car_selection::barColor);
  r.op("startbarColor", &car_selection::startbarColor);
  r.op("Purchaseftn", &car_selection::Purchaseftn);
  r.op("callme", &car_selection::callme);

  r.field("decalarray_04", &car_selection::decalarray_04);
  r.field("decalarray_06", &car_selection::decalarray_06);
  r.field("decalarray_12", &car_selection::decalarray_12);
  r.field("decalarray_18", &car_selection::decalarray_18);
  r.field("decalarray_40", &car_selection::decalarray_40);
  r.field("decalarray_60", &car_selection::decalarray_60);
  r.field("decalarray_23", &car_selection::decalarray_23);
  r.field("decalarray_49", &car_selection::decalarray_49);
  r.field("decalarray_29", &car_selection::decalarray_29);
  r.field("decalarray_54", &car_selection::decalarray_54);
  // The r before the dot is the registry; the colour component of the same name is reached through
  // &car_selection::r.
  r.field("r", &car_selection::r);
  r.field("g", &car_selection::g);
  r.field("b", &car_selection::b);
  r.field("MyCar", &car_selection::MyCar);
  r.field("currentMat", &car_selection::currentMat);
  r.op("dressCode", &car_selection::dressCode);
  r.op("wheeldressCode", &car_selection::wheeldressCode);
  r.op("windowdressCode", &car_selection::windowdressCode);
  r.op("spoilerdressCode", &car_selection::spoilerdressCode);
  r.op("decaldressCode", &car_selection::decaldressCode);
  r.op("changeCarColor", &car_selection::changeCarColor);
  r.op("changewheels", &car_selection::changewheels);
  r.op("WindowsColorFtn", &car_selection::WindowsColorFtn);
  r.op("changespoilersFtn", &car_selection::changespoilersFtn);
  r.op("changedecalsFtn", &car_selection::changedecalsFtn);
  r.op("myButtonClickFunction", &car_selection::myButtonClickFunction);

  r.field("in_act", &car_selection::in_act);
  r.op("ardo_free", &car_selection::ardo_free);
  r.op("korraREWARDED_free", &car_selection::korraREWARDED_free);
  r.op("REWARDEDADD", &car_selection::REWARDEDADD);
  r.op("showme", &car_selection::showme);
  r.op("wait_5s", &car_selection::wait_5s);
  r.op("wait_10s", &car_selection::wait_10s);
}

}  // namespace game
