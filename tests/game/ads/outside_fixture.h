// A headless engine with what the outside services' classes stand on: a store in memory, scripted
// input, widgets, the services' stand-ins (no load delay), the web client pointed at a loopback
// server, the application's version and package, and two plain scenes (0 start-up, 1 menu).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/net/net_system.h"
#include "engine/platform/application.h"
#include "engine/prefs/prefs.h"
#include "engine/services/services.h"
#include "engine/ui/ui_system.h"
#include "game/state/process_values.h"

namespace game::testing {

inline engine::ServicesSettings quickServices() {
  engine::ServicesSettings s;
  s.loadDelaySeconds = 0;
  s.signInDelaySeconds = 0;
  return s;
}

struct OutsideOptions {
  engine::NetConfig net;
  engine::ServicesSettings services = quickServices();
  engine::ApplicationInfo app;
};

class Outside {
public:
  explicit Outside(OutsideOptions options = {}) {
    resetProcessWideValues();
    prefs = &engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
    engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
    engine.addService(std::make_unique<engine::UiSystem>());
    services = &engine.addService(std::make_unique<engine::ServicesSystem>(std::move(options.services)));
    engine.addService(std::make_unique<engine::NetSystem>(std::move(options.net)));
    engine.addService(std::make_unique<engine::ApplicationService>(std::move(options.app)));
    engine.scenes().registerScene(0, "startup", [](engine::Scene&) {});
    engine.scenes().registerScene(1, "menu", [this](engine::Scene&) {
      if (menu) menu();
    });
    engine.scenes().loadSceneNow(0);
  }
  ~Outside() { resetProcessWideValues(); }

  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  void seconds(double s, double dt = 0.05) { frames(int(s / dt + 0.5), dt); }
  int scene() { return engine.scenes().activeBuildIndex(); }

  engine::Engine engine;
  std::function<void()> menu;  // what the menu scene holds; empty by default
  engine::PrefsService* prefs = nullptr;
  engine::ServicesSystem* services = nullptr;
};

}  // namespace game::testing
