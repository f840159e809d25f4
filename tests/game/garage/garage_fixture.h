// The garage scene as the game builds it (its panels, bindings, prices and pictures), on cars that
// have only the structure the appearance rules read: a headless engine with the widget and input
// services and a store in memory. Presses go through the event system, as a player's do.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/presentation_steps.h"
#include "engine/app/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/prefs/prefs.h"
#include "engine/services/services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/garage/appearance.h"
#include "game/garage/car_selection.h"
#include "game/scenes/garage_scene.h"
#include "game/state/process_values.h"
#include "tests/game/garage/car_fixture.h"

namespace game::testing {

// Car index -> model, in decal-table order: car 2 is "Car_12", whose decal mesh is child 1.
inline std::string modelOf(int car) { return std::string(appearance::kDecals[std::size_t(car)].model); }

inline GarageEntry fixtureCar(int car, engine::Transform* stand) {
  GarageEntry e;
  e.model = modelOf(car);
  e.entry = garageEntry(e.model, stand->gameObject());
  e.decals = decalMaterials(e.model);
  e.figures = {"Car " + std::to_string(car), "RWD", 200, 0.5f, 0.5f};
  return e;
}

class GarageWorld : public engine::app::ScriptHost {
public:
  GarageWorld() {
    resetProcessWideValues();
    engine.scenes().registerScene(kGarageScene, "garage", [](engine::Scene&) {
      engine::GameObject::create("EventSystem")->addComponent<engine::EventSystem>();
      engine::GameObject* canvas = engine::GameObject::create("Canvas");
      canvas->addComponent<engine::RectTransform>();
      canvas->addComponent<engine::Canvas>();
      canvas->addComponent<engine::CanvasScaler>();
      buildGarage(canvas->transform(), {true, fixtureCar});
    });
  }
  ~GarageWorld() { resetProcessWideValues(); }

  // Loads the garage: its controller starts (and grants the free items) on the first frame's awake.
  car_selection& open() {
    engine.scenes().loadSceneNow(kGarageScene);
    frame();
    c = engine::findObjectOfType<car_selection>();
    return *c;
  }
  void frame() { engine.frame(0.02); }
  void run(float seconds) {
    for (int i = 0, n = int(seconds / 0.02f + 0.5f); i < n; ++i) frame();
  }
  engine::GameObject* at(const std::string& path) const {
    engine::GameObject* o = engine::findGameObject(path);
    if (!o) ADD_FAILURE() << "no active object " << path;
    return o;
  }
  bool shown(const engine::Ref<engine::GameObject>& o) const { return o && o->activeInHierarchy(); }
  // A press and release at the widget's centre, as a finger does.
  void click(const std::string& path) {
    engine::GameObject* o = at(path);
    if (!o) return;
    const engine::Vector2 p = engine::screenRectOf(*o)->center();
    input.pointerDown(p.x, p.y);
    frame();
    input.pointerUp(p.x, p.y);
    frame();
  }
  // Runs an automation script against this engine: the lines it printed; `error` holds a script error.
  std::vector<nlohmann::json> script(const nlohmann::json& steps) {
    std::ostringstream out;
    engine::app::ScriptRunner runner(engine, *this, out);
    engine::app::addPresentationSteps(runner, engine);
    error = runner.run(steps);
    std::vector<nlohmann::json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  void runFrames(long n) override {
    for (long i = 0; i < n; ++i) frame();
  }
  double frameTime() const override { return 0.02; }

  std::string text(const engine::Ref<engine::Text>& t) const { return t ? t->text : "<none>"; }
  engine::GameObject* shownCar() const { return engine::findWithTag("Player"); }

  engine::Engine engine;
  engine::PrefStore& store =
      engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory())).store();
  engine::InputSystem& input =
      engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
  engine::UiSystem& ui = engine.addService(std::make_unique<engine::UiSystem>());
  // Ad networks with nothing to give: the reward buttons ask, no video plays, nothing pays.
  engine::ServicesSystem& services = engine.addService(std::make_unique<engine::ServicesSystem>([] {
    engine::ServicesSettings s;
    s.ads.alwaysFail = s.videos.alwaysFail = true;
    return s;
  }()));
  car_selection* c = nullptr;
  std::optional<engine::app::ScriptError> error;
};

}  // namespace game::testing
