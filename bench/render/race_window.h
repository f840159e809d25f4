// A classic race's scene in a window for the render benches: the services a race needs, the
// GL renderer on a preset, mode 1 on a track with the player (car 0) and five opponents, the
// player held on the throttle once the countdown lets it go; made past the loading overlay's 2 s.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/race_setup.h"
#include "engine/platform/application.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/queries.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/window.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"
#include "game/garage/car_selection.h"
#include "game/menus/buttons_script.h"
#include "game/race/game_controller_script.h"
#include "game/race/vehicle/car_controller.h"
#include "game/scenes/race_scene.h"
#include "game/scenes/scene_table.h"
#include "game/state/process_values.h"

namespace bench {

struct RaceWindow {
  engine::Engine engine;

  RaceWindow(engine::Window& window, engine::RenderQuality quality, int track) {
    addRaceServices(engine, engine::Renderer::createGl(window, quality));
    loadRace(engine, 1, track);
    for (game::CarController* car : engine::findObjectsOfType<game::CarController>())
      if (car->gameObject()->tag() == "Player" && !car->getComponent<BenchThrottle>())
        car->gameObject()->addComponent<BenchThrottle>();
    skip(2.1);
  }

  // Lets game time pass without drawing the cameras.
  void skip(double seconds) {
    const std::vector<engine::Camera*> cameras = engine::findObjectsOfType<engine::Camera>();
    for (engine::Camera* c : cameras) c->setEnabled(false);
    for (int i = 0; i < int(seconds * 30); ++i) engine.frame(1.0 / 30);
    for (engine::Camera* c : cameras) c->setEnabled(true);
  }
};

inline std::vector<std::string> split(const char* list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

}  // namespace bench
