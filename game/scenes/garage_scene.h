// The garage of the menu scene: a lit stand in a dark studio with the ten garage car entries on
// it (only the car on show active), its own camera, the controller car_selection, and its panels
// under the scene's canvas: the top bar (back, the two reward buttons, the coins), each car's
// figure panel, the previous and next arrows, the race, upgrade and buy buttons, the two
// shop panels (five tabs; 35 item buttons, each passing "name,price" from the price list in
// garage_panels.cpp), the shop's price and buy button, and the not-enough-coins panel.
//
// The menu scene's builder calls buildGarage and opens the garage by activating `room` and
// `panels` (both built inactive when asked); the garage's back and race buttons are returned for
// it to bind what they lead to. On its own the garage is the development scene "garage" (130),
// open from the start.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Material;
class SceneManager;
class Transform;
}  // namespace engine

namespace game {

class car_selection;

inline constexpr int kGarageScene = 130;

// What the figure panel shows of a car, from the car's own settings.
struct CarFigures {
  std::string name;     // "City hatchback"
  std::string drive;    // "FWD"
  float topSpeed = 0;  // km/h
  float handling = 0;  // 0 … 1 among the ten cars
  float power = 0;     // 0 … 1 among the ten cars: the pull, torque per kilogram
};

// One car as the garage shows it: its garage entry (built under `stand`, inactive) with the model's
// six decal materials, and its figures.
struct GarageEntry {
  engine::GameObject* entry = nullptr;
  std::string model;  // "Car_12": which of the controller's decal lists takes `decals`
  std::vector<std::shared_ptr<engine::Material>> decals;
  CarFigures figures;
};
using GarageCarMaker = std::function<GarageEntry(int car, engine::Transform* stand)>;

struct Garage {
  engine::GameObject* room = nullptr;    // the studio, the cars, the camera and the controller
  engine::GameObject* panels = nullptr;  // "Garage" under the canvas
  car_selection* controller = nullptr;
  engine::Button* back = nullptr;
  engine::Button* race = nullptr;
};

struct GarageOptions {
  bool open = true;  // false: room and panels are built inactive
  GarageCarMaker cars;  // unset: the game's ten car models (car_models.h)
};

// Builds into the scene being built; `canvas` is the scene's canvas.
Garage buildGarage(engine::Transform* canvas, const GarageOptions& options = {});

void registerGarageScene(engine::SceneManager& scenes);

}  // namespace game
