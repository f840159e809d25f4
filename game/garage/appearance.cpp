/*
 * Dresses a car model in its saved colour, wheels, window tint, spoiler and decal, and previews
 * body colours. Saved texts become table rows or lists of step numbers, and each step goes to the
 * method that changes that part. Where a part hangs differs between garage and race, so a `Twin`
 * holds a route for each part and one lookup follows it. A part that can't be found is logged once
 * and left alone. The working colour and the last object touched are kept in `work_`, which
 * painting reads, so the colour must be set before a body is painted.
 */
#include "game/garage/appearance.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/platform/log.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "game/state/saved_state.h"

namespace game::appearance {

using engine::Color;
using engine::GameObject;

// Saved colours are looked up by the first column and previews by the second; both end in the
// third, the colour actually painted, which differs from the code.
const std::array<ColourRow, 10> kColours = {{
    {"red", "#FF0C0C", Color::from255(132, 0, 0)},
    {"green", "#00C20E", Color::from255(0, 78, 2)},
    {"blue", "#0072DC", Color::from255(0, 76, 220)},
    {"black", "#0B0D0E", Color::from255(0, 0, 0)},
    {"orange", "#E27000", Color::from255(176, 32, 0)},
    {"pink", "#D654F6", Color::from255(197, 29, 143)},
    {"purple", "#4C0297", Color::from255(26, 0, 53)},
    {"yellow", "#CDB200", Color::from255(163, 137, 0)},
    {"grey", "#515151", {}},  // each twin paints its own grey
    {"cyan", "#00CBD2", Color::from255(0, 110, 114)},
}};

// The position in the table is the step number. The fourth value is alpha, so the glass stays
// see-through: 115 is about 0.45 and 146 about 0.57.
const std::array<Color, 6> kTints = {
    Color::from255(246, 131, 131, 115), Color::from255(252, 190, 153, 115), Color::from255(79, 87, 52, 146),
    Color::from255(63, 63, 63, 146),    Color::from255(119, 135, 203, 115), Color::from255(197, 255, 170, 51),
};

// Row order matters: row i here uses entry i of the models' `decalLists`. Names must match the
// object's name exactly, including the capital in "Car_12".
const std::array<DecalRow, 10> kDecals = {{
    {"car_04", 3}, {"car_06", 1}, {"Car_12", 1}, {"car_18", 3}, {"car_40", 1},
    {"car_60", 3}, {"car_23", 3}, {"car_49", 3}, {"car_29", 3}, {"car_54", 3},
}};

using From = PartRoute::From;

// A route is a starting object followed by steps down through its children: an Entry route with
// childAt(1), childAt(0) takes the car's entry, its second child, then that one's first child.
// Tagged routes ignore the car number and take the object that carries the tag.
const Twin kGarageTwin{
    "garage",
    Color::from255(67, 67, 67),
    {From::Entry, {}, {childAt(1), childAt(0)}},
    {From::Entry, {}, {childAt(0)}},
    {From::Tagged, "glass", {}},
    {From::Tagged, "spoiler", {}},
    {From::Tagged, "Player", {childAt(1)}},
    {From::Tagged, "Player", {childAt(1), childAt(0)}},
};

// No route here uses a tag, so each one starts from the car's own entry or its own glass.
const Twin kRaceTwin{
    "race",
    Color::from255(29, 29, 29),
    {From::Entry, {}, {childAt(0)}},
    {From::Entry, {}, {childNamed("Chassis")}},
    {From::Glass, {}, {}},
    {From::Entry, {}, {childNamed("Spoilers")}},
    {From::Entry, {}, {}},
    {From::Entry, {}, {childAt(0)}},
};

std::optional<std::size_t> colourByName(std::string_view value) {
  for (std::size_t i = 0; i < kColours.size(); ++i)
    if (kColours[i].name == value) return i;
  return std::nullopt;
}

std::optional<std::size_t> colourByCode(std::string_view code) {
  for (std::size_t i = 0; i < kColours.size(); ++i)
    if (kColours[i].code == code) return i;
  return std::nullopt;
}

// Looks for each number anywhere in the text, so a text containing 2 gives step 1. Steps come out
// in rising order, whatever their order in the text, and a text without a number gives none, which
// leaves the wheels as they are.
std::vector<int> wheelSteps(std::string_view value) {
  std::vector<int> steps;
  for (int k = 1; k <= kWheelStyles; ++k)
    if (value.find(std::to_string(k)) != std::string_view::npos) steps.push_back(k - 1);
  return steps;
}

// Step 5 always comes first as the default, and a number found in the text is applied after it and
// replaces it: a text with 3 gives 5, then 2. An empty text gives just 5.
std::vector<int> partSteps(std::string_view value) {
  std::vector<int> steps{5};  // every text contains the empty text
  for (int k = 1; k <= 5; ++k)
    if (value.find(std::to_string(k)) != std::string_view::npos) steps.push_back(k - 1);
  return steps;
}

namespace {

bool validCar(int car) { return car >= 0 && car < kCarCount; }

Color bodyColour(const Twin& twin, std::size_t row) {
  return kColours[row].name == "grey" ? twin.grey : kColours[row].body;
}

// An index out of range gives null, but `parent` itself must not be null.
GameObject* child(GameObject* parent, int index) {
  engine::Transform* t = parent->transform();
  return index >= 0 && index < t->childCount() ? t->getChild(index)->gameObject() : nullptr;
}

}  // namespace

Applier::Applier(const Twin& twin, int car, Models models, Work work)
    : twin_(twin), car_(car), models_(models), work_(work) {}

// The key joins side, part and car, so each gap is logged once per car however often the car is
// dressed. It returns nothing, which lets the void methods below leave with `return missing(...)`.
void Applier::missing(std::string_view what) const {
  const std::string message = std::string(twin_.side) + " appearance: car " + std::to_string(car_) + " has no " +
                              std::string(what) + "; left as it is";
  engine::logOnce("appearance." + std::string(twin_.side) + "." + std::string(what) + "." + std::to_string(car_),
                  spdlog::level::warn, message);
}

GameObject* Applier::find(const PartRoute& route, std::string_view part) const {
  GameObject* at = nullptr;
  // A negative car number turns into a huge index here, so it is used only after validCar has
  // passed.
  const auto index = std::size_t(car_);
  switch (route.from) {
    case From::Entry:
      if (validCar(car_) && index < models_.cars.size()) at = models_.cars[index].get();
      break;
    case From::Tagged:
      at = engine::findWithTag(route.tag);
      break;
    case From::Glass:
      if (validCar(car_) && models_.glass && index < models_.glass->size()) at = (*models_.glass)[index].get();
      break;
  }
  // Walks down one child per step, by index if that is 0 or more and otherwise by name. The first
  // gap ends the walk, and the null result is logged below.
  for (const PartStep& step : route.path) {
    if (!at) break;
    if (step.index >= 0) {
      at = child(at, step.index);
    } else {
      engine::Transform* named = at->transform()->find(step.name);
      at = named ? named->gameObject() : nullptr;
    }
  }
  if (!at) missing(part);
  return at;
}

void Applier::dressColour() {
  if (!validCar(car_)) return;
  // An unsaved colour reads as empty text, which matches no row, so the car keeps its paint.
  if (auto row = colourByName(saved::carColor(car_).get(""))) {
    const Color c = bodyColour(twin_, *row);
    work_.r = c.r, work_.g = c.g, work_.b = c.b;
    changeCarColor();
  }
}

// Shared by the four parts after the colour: reads the saved text, turns it into steps and applies
// them in order, so the last one is what shows. For a car with nothing saved, the windows, spoiler
// and decal get step 5 and the wheels get none.
void Applier::dress(TextKey (*key)(int), std::vector<int> (*steps)(std::string_view), void (Applier::*apply)(int)) {
  if (!validCar(car_)) return;
  for (int step : steps(key(car_).get(""))) (this->*apply)(step);
}

void Applier::dressWheels() { dress(&saved::wheelName, &wheelSteps, &Applier::changewheels); }
void Applier::dressWindows() { dress(&saved::windowName, &partSteps, &Applier::WindowsColorFtn); }
void Applier::dressSpoiler() { dress(&saved::spoilerName, &partSteps, &Applier::changespoilersFtn); }
void Applier::dressDecal() { dress(&saved::decalName, &partSteps, &Applier::changedecalsFtn); }

void Applier::dressAll() {
  dressColour();
  dressWheels();
  dressWindows();
  dressSpoiler();
  dressDecal();
}

void Applier::paint(GameObject* body) {
  // Silent on null, because `find` has already logged the missing body.
  if (!body) return;
  work_.MyCar = body;
  auto* renderer = body->getComponent<engine::MeshRenderer>();
  if (!renderer) return missing("body renderer");
  renderer->material()->setColor({work_.r, work_.g, work_.b, 1});
}

void Applier::changeCarColor() { paint(find(twin_.body, "body")); }

// Uses the preview route to the body and writes nothing to the saved state. An unknown code leaves
// the working colour alone, so the body is painted with the one set before.
void Applier::preview(std::string_view code) {
  GameObject* body = find(twin_.previewBody, "body");
  if (auto row = colourByCode(code)) {
    const Color c = bodyColour(twin_, *row);
    work_.r = c.r, work_.g = c.g, work_.b = c.b;
  }
  paint(body);
}

void Applier::changewheels(int style) {
  if (style < 0 || style >= kWheelStyles) return missing("wheel style " + std::to_string(style));
  GameObject* holder = find(twin_.wheels, "wheels");
  if (!holder) return;
  work_.MyCar = holder;
  for (int w = 0; w < 4; ++w) {
    GameObject* wheel = child(holder, w);
    // This check makes sure that the child lookups in the loop below can't return null.
    if (!wheel || wheel->transform()->childCount() < kWheelStyles) return missing("wheel " + std::to_string(w));
    for (int i = 0; i < kWheelStyles; ++i) child(wheel, i)->setActive(i == style);
  }
}

void Applier::WindowsColorFtn(int tint) {
  GameObject* window = find(twin_.window, "glass");
  if (!window) return;
  work_.MyCar = window;
  auto* renderer = window->getComponent<engine::MeshRenderer>();
  if (!renderer) return missing("glass renderer");
  work_.currentMat = renderer->material();
  // A number outside the table leaves the colour as it is, though the glass and its material are
  // already recorded in `work_`.
  if (tint >= 0 && tint < int(kTints.size())) work_.currentMat->setColor(kTints[std::size_t(tint)]);
}

void Applier::changespoilersFtn(int index) {
  if (index < 0 || index > kNoSpoiler) return missing("spoiler " + std::to_string(index));
  GameObject* holder = find(twin_.spoiler, "spoilers");
  if (!holder) return;
  work_.MyCar = holder;
  if (holder->transform()->childCount() < 5) return missing("five spoilers");
  // Shows one spoiler at most: an index that passed the check but is above 4 matches no child, so
  // all five are hidden.
  for (int i = 0; i < 5; ++i) child(holder, i)->setActive(i == index);
}

void Applier::changedecalsFtn(int index) {
  if (index < 0 || index > kNoDecal) return missing("decal " + std::to_string(index));
  GameObject* model = find(twin_.decalModel, "model");
  if (!model) return;
  work_.MyCar = model;
  // Finds the row by the model's name, not by the car number. A model that is not in the table is
  // left unchanged without a log.
  for (std::size_t row = 0; row < kDecals.size(); ++row) {
    if (model->name() != kDecals[row].model) continue;
    const MaterialList* list = models_.decalLists[row];
    // The list must reach index kNoDecal, since "no decal" is a material of its own and not an
    // absent one.
    if (!list || list->size() <= std::size_t(kNoDecal)) return missing("six decal materials");
    GameObject* mesh = child(model, kDecals[row].meshChild);
    auto* renderer = mesh ? mesh->getComponent<engine::MeshRenderer>() : nullptr;
    if (!renderer) return missing("decal mesh");
    renderer->setSharedMaterial((*list)[std::size_t(index)]);
    return;
  }
}

}  // namespace game::appearance
