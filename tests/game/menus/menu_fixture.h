// A headless world for the menus: an in-memory store, the application (1280 x 720, 96 dpi),
// scripted input, widgets and silent audio, and a scene table of four small scenes standing for
// start-up, menu, race and duel, each with a "Canvas" root; a test gives a scene more content with
// `content[index]`. Frames step 0.02 s.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_manager.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/state/process_values.h"
#include "game/state/saved_state.h"

namespace game::testing {

class MenuWorld : public ::testing::Test {
protected:
  explicit MenuWorld(engine::ApplicationInfo info = {}) {
    resetProcessWideValues();
    AdsManager::instance() = AdsManager{};
    engine.addService(std::make_unique<engine::ApplicationService>(info));
    engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
    input = &engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
    ui = &engine.addService(std::make_unique<engine::UiSystem>());
    engine.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
    const char* names[] = {"startup", "menu", "race", "duel"};
    for (int i = 0; i < 4; ++i)
      engine.scenes().registerScene(i, names[i], [this, i](engine::Scene&) {
        canvas = engine::GameObject::create("Canvas");
        canvas->addComponent<engine::RectTransform>();
        canvas->addComponent<engine::Canvas>();
        ++builds[i];
        if (content[i]) content[i]();
      });
  }
  ~MenuWorld() override {
    AdsManager::instance() = AdsManager{};
    VehicleSettings::instance() = settings;
    resetProcessWideValues();
  }

  void load(int scene) { engine.scenes().loadSceneNow(scene); }
  void frame() { engine.frame(0.02); }
  void step(float seconds) {
    for (int i = 0, n = int(seconds / 0.02f + 0.5f); i < n; ++i) frame();
  }
  int scene() { return engine.scenes().activeBuildIndex(); }

  // A child of the canvas with a rect (canvas units, bottom-left corner at `at`).
  engine::GameObject* widget(const std::string& name, engine::Vector2 at = {}, engine::Vector2 size = {100, 100},
                             engine::GameObject* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::create(name, (parent ? parent : canvas)->transform());
    o->addComponent<engine::RectTransform>()->place({0, 0}, size, at);
    return o;
  }

  engine::Engine engine;
  engine::InputSystem* input = nullptr;
  engine::UiSystem* ui = nullptr;
  engine::GameObject* canvas = nullptr;
  std::function<void()> content[4];
  int builds[4] = {};
  VehicleSettings settings = VehicleSettings::instance();
};

}  // namespace game::testing
