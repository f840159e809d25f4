// The garage's widgets (inside the garage builder): every panel of garage_scene.h under one
// "Garage" object of the canvas, wired to the controller's fields and bound to its operations.
#pragma once

#include <array>

#include "game/scenes/garage_scene.h"

namespace game {

struct GaragePanels {
  engine::GameObject* root = nullptr;
  engine::Button* back = nullptr;
  engine::Button* race = nullptr;
};

GaragePanels buildGaragePanels(engine::Transform* canvas, car_selection& controller,
                               const std::array<CarFigures, 10>& figures);

}  // namespace game
