// What the benches that run a race share: the services a race scene needs (the application, prefs
// in memory, scripted input, widgets, physics, sound into nothing and the renderer given, after the
// process-wide values are reset as in a fresh process), a race loaded for a mode (1 to 3 the race
// scene, 4 the duel's) on a track (0 to 9), and a component that holds a car on the throttle.
//
//   engine::PhysicsWorld& physics = bench::addRaceServices(engine, engine::Renderer::createNull(1280, 720));
//   bench::loadRace(engine, 1, 0);
#pragma once

#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/prefs/prefs.h"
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

// Holds a car's gas at `gas` once the countdown lets it drive.
class BenchThrottle : public engine::Behaviour {
  VELKARO_COMPONENT(BenchThrottle)
public:
  BenchThrottle() = default;
  BenchThrottle(const BenchThrottle&) = default;
  float gas = 1.0f;
  void fixedUpdate() override {
    if (auto* car = getComponent<game::CarController>(); car && car->canControl) car->gasInput = gas;
  }
};

inline engine::PhysicsWorld& addRaceServices(engine::Engine& engine, std::unique_ptr<engine::Renderer> renderer) {
  game::resetProcessWideValues();
  engine.addService(std::make_unique<engine::ApplicationService>(engine::ApplicationInfo{}));
  engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
  engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
  engine.addService(std::make_unique<engine::UiSystem>());
  auto& physics = engine.addService(std::make_unique<engine::PhysicsWorld>());
  engine.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
  engine.addService(std::move(renderer));
  return physics;
}

inline void loadRace(engine::Engine& engine, int mode, int track) {
  game::GameControllerScript::whichlevel = mode;
  game::ButtonsScript::Levels = track;
  game::car_selection::COUNT = 0;
  game::registerRaceScenes(engine.scenes());
  engine.scenes().loadSceneNow(mode == 4 ? game::kDuelScene : game::kRaceScene);
}

}  // namespace bench
