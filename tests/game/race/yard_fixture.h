// A headless engine with physics, a preference store in memory, silent audio and scripted input,
// with the test yard loaded: what the driving tests and the car's hook tests stand on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/input/input_system.h"
#include "engine/platform/application.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "game/menus/buttons_script.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/car_wheel.h"
#include "game/race/vehicle/ground_materials.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/scenes/testyard.h"
#include "game/state/process_values.h"
#include "game/state/saved_state.h"

namespace game::testing {

// Puts the process-wide assets back after a test that changes them.
struct AssetGuard {
  VehicleSettings settings = VehicleSettings::instance();
  GroundMaterials ground = GroundMaterials::instance();
  ~AssetGuard() {
    VehicleSettings::instance() = settings;
    GroundMaterials::instance() = ground;
    resetProcessWideValues();
  }
};

class Headless {
public:
  Headless() {
    resetProcessWideValues();
    engine.addService(std::make_unique<engine::ApplicationService>(engine::ApplicationInfo{}));
    engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
    engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
    engine.addService(std::make_unique<engine::PhysicsWorld>());
    engine.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
  }
  void step(float seconds) {
    const int frames = int(seconds / 0.02f + 0.5f);
    for (int i = 0; i < frames; ++i) engine.frame(0.02);
  }
  engine::InputSystem& input() { return *engine.service<engine::InputSystem>(); }

  engine::Engine engine;
};

class Yard : public Headless {
public:
  explicit Yard(int track = 0) {
    ButtonsScript::Levels = track;
    engine.scenes().registerScene(kTestyardScene, "testyard", [](engine::Scene&) { buildTestyard(); });
    engine.scenes().loadSceneNow(kTestyardScene);
    car = engine::findWithTag("Player")->getComponent<CarController>();
  }
  engine::Rigidbody& body() { return *car->rigid(); }
  float kmh() { return body().velocity().magnitude() * 3.6f; }
  // Past the start hold, with the engine running.
  void release() { step(5.2f); }

  CarController* car = nullptr;
};

}  // namespace game::testing
