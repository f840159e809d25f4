// Car appearance: the one table of body colours, window tints and the wheel, spoiler and decal
// rules that both sides apply to a car model: the garage (car_selection) on the car on show, the
// race (GameControllerScript) on the player's car. The sides differ only in what a Twin holds:
// their grey and the routes that find a model's parts.
//
//   red "#FF0C0C" paints 132, 0, 0; grey "#515151" paints 67 in the garage and 29 in the race
//   "wheel10" shows style 9 (it contains "1", then "10"); "window3" tint 2; "" tint 5, the plain
//   glass (197, 255, 170, alpha 51); "spoiler4" spoiler 3; "" no spoiler; "decal2" decal 1
//
// A missing part (no tagged object, no named child, a material list shorter than six) changes
// nothing and is logged once per side, part and car.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/color.h"

namespace engine {
class GameObject;
class Material;
}  // namespace engine

namespace game {
template <class T>
class SavedKey;
}

namespace game::appearance {

struct ColourRow {
  std::string_view name;
  std::string_view code;  // what the colour preview accepts; it selects the row, it is not painted
  engine::Color body;     // grey's is the twin's own
};
extern const std::array<ColourRow, 10> kColours;

// Tint k (0 to 4) is "window1" … "window5"; tint 5 is the plain glass.
inline constexpr int kPlainGlass = 5;
extern const std::array<engine::Color, 6> kTints;

inline constexpr int kWheelStyles = 10;
inline constexpr int kNoSpoiler = 5;  // spoilers 0 to 4
inline constexpr int kNoDecal = 5;    // decals 0 to 4; element 5 of a decal list is the plain body

// By model name (exact, case-sensitive): the child that carries the decal mesh. Row i takes its
// materials from the controller's i-th decal list (decalarray_04, _06, _12, _18, _40, _60, _23,
// _49, _29, _54, in this order).
struct DecalRow {
  std::string_view model;
  int meshChild;
};
extern const std::array<DecalRow, 10> kDecals;

// The matching rules. A colour matches its name exactly; a code matches exactly.
std::optional<std::size_t> colourByName(std::string_view value);
std::optional<std::size_t> colourByCode(std::string_view code);
// The wheel styles a stored value runs, in order (the last one stays): k - 1 for every k of 1 … 10
// whose digits the value contains.
std::vector<int> wheelSteps(std::string_view value);
// The window tints, spoilers or decals a stored value runs, in order: 5 (none) first, then k - 1
// for every k of 1 … 5 that the value contains.
std::vector<int> partSteps(std::string_view value);

// How one side finds a part: from the car's entry in CARS, from the active object with a tag, or
// from the car's entry in Car_glass, then down children by index or by name.
struct PartStep {
  int index = -1;         // a child by index, or
  std::string_view name;  // by name when index < 0
};
constexpr PartStep childAt(int index) { return {index, {}}; }
constexpr PartStep childNamed(std::string_view name) { return {-1, name}; }
struct PartRoute {
  enum class From { Entry, Tagged, Glass };
  From from = From::Entry;
  std::string_view tag;
  std::vector<PartStep> path;
};

struct Twin {
  std::string_view side;  // for the log
  engine::Color grey;
  PartRoute body, wheels, window, spoiler, decalModel;
  PartRoute previewBody;  // the body the colour preview paints (the garage's)
};
extern const Twin kGarageTwin;
extern const Twin kRaceTwin;

using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

// What a controller hands its applier: the car models, and its own working fields (r, g, b, the
// part last looked up, the window material last tinted).
struct Models {
  const std::vector<engine::Ref<engine::GameObject>>& cars;
  const std::vector<engine::Ref<engine::GameObject>>* glass = nullptr;
  std::array<const MaterialList*, 10> decalLists{};
};
struct Work {
  float& r;
  float& g;
  float& b;
  engine::Ref<engine::GameObject>& MyCar;
  std::shared_ptr<engine::Material>& currentMat;
};

// Applies car `car`'s stored choices (the keys "car" N "Color", "wheel" N "Name", …) on one side.
class Applier {
public:
  Applier(const Twin& twin, int car, Models models, Work work);

  void dressColour();
  void dressWheels();
  void dressWindows();
  void dressSpoiler();
  void dressDecal();
  void dressAll();  // colour, wheels, windows, spoiler, decal

  void changeCarColor();           // paints the body with r, g, b, alpha 1
  void changewheels(int style);    // 0 … 9 on all four wheels
  void WindowsColorFtn(int tint);  // 0 … 5
  void changespoilersFtn(int index);
  void changedecalsFtn(int index);
  // Paints the preview body in the colour of the code's row; an unknown code paints r, g, b again.
  void preview(std::string_view code);

private:
  // Runs `apply` for each step the car's stored value under `key` gives.
  void dress(SavedKey<std::string> (*key)(int), std::vector<int> (*steps)(std::string_view), void (Applier::*apply)(int));
  engine::GameObject* find(const PartRoute& route, std::string_view part) const;
  void missing(std::string_view what) const;
  void paint(engine::GameObject* body);

  const Twin& twin_;
  int car_;
  Models models_;
  Work work_;
};

// A controller's ten decal lists, in decal-table order.
template <class C>
auto decalListsOf(C& c) {
  return std::array{&c.decalarray_04, &c.decalarray_06, &c.decalarray_12, &c.decalarray_18, &c.decalarray_40,
                    &c.decalarray_60, &c.decalarray_23, &c.decalarray_49, &c.decalarray_29, &c.decalarray_54};
}

// The applier of a controller with the appearance members (CARS, r, g, b, MyCar, currentMat, the
// ten decal lists, and on the race side Car_glass).
template <class C>
Applier applierOf(C& c, const Twin& twin, int car) {
  Models models{c.CARS};
  if constexpr (requires { c.Car_glass; }) models.glass = &c.Car_glass;
  const auto lists = decalListsOf(c);
  for (std::size_t i = 0; i < lists.size(); ++i) models.decalLists[i] = lists[i];
  return Applier(twin, car, models, Work{c.r, c.g, c.b, c.MyCar, c.currentMat});
}

}  // namespace game::appearance
