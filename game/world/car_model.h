// The procedural car: a driveable car made from code. A painted body (a box of 4.2 x 0.7 x 1.8 m
// with a sloping hood, fine enough to dent: about 3300 vertices), a glass cabin, four wheels of
// radius 0.34 m that roll and steer, a steering wheel, hood and wheel camera spots, and the
// physics: a 1200 kg body with a low centre of mass, four wheel colliders with CarWheels and the
// CarController. Every object sits on the cars' layer (8). The ten final models replace it.
#pragma once

#include <memory>
#include <string>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {
class GameObject;
class Mesh;
}  // namespace engine

namespace game {

inline constexpr int kVehicleLayer = 8;

struct CarModelOptions {
  std::string name = "Car";
  engine::Color paint{0.75f, 0.08f, 0.06f, 1};
  bool player = true;  // tagged "Player"
  engine::Vector3 position{};
  engine::Quaternion rotation = engine::Quaternion::identity();
  float mass = 1200;
};

engine::GameObject* buildCar(const CarModelOptions& options = {});

// A closed box of `size` whose faces are grids of about `cell` metres, with hard edges.
std::shared_ptr<engine::Mesh> subdividedBox(engine::Vector3 size, float cell);

}  // namespace game
