// The whole game in this process, as the headless program builds it (the same services and the
// game's scene table, an in-memory store, silent audio, the null renderer, scripted input), driven
// through the automation runner a few steps at a time, so that the test can play as a player does:
// look at what the game prints, then choose its next keys and clicks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/presentation_steps.h"
#include "engine/app/script_runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_system.h"
#include "engine/nav/navigation.h"
#include "engine/net/net_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/prefs/prefs.h"
#include "engine/render/renderer.h"
#include "engine/services/services.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_manager.h"
#include "game/scenes/scene_table.h"
#include "game/state/process_values.h"

namespace game::testing {

class PlayedGame : public ::testing::Test, public engine::app::ScriptHost {
protected:
  // `stored`: the game a returning player left (coins, unlocks …); a fresh install by default.
  explicit PlayedGame(double frameTime = 1.0 / 60, std::unique_ptr<engine::PrefStore> stored = engine::PrefStore::inMemory())
      : frameTime_(frameTime) {
    resetProcessWideValues();
    AdsManager::instance() = AdsManager{};
    engine.addService(std::make_unique<engine::ApplicationService>(engine::ApplicationInfo{}));
    engine.addService(std::make_unique<engine::PrefsService>(std::move(stored)));
    engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
    engine.addService(std::make_unique<engine::UiSystem>());
    engine.addService(std::make_unique<engine::PhysicsWorld>());
    engine.addService(std::make_unique<engine::NetSystem>(closedVersionService()));
    engine.addService(std::make_unique<engine::NavigationSystem>());
    engine.addService(std::make_unique<engine::ServicesSystem>(noAdverts()));
    engine.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
    engine.addService(engine::Renderer::createNull());
    registerGameScenes(engine.scenes());
    engine.scenes().loadSceneNow(kStartupScene);
    runner = std::make_unique<engine::app::ScriptRunner>(engine, *this, out);
    engine::app::addPresentationSteps(*runner, engine);
  }
  ~PlayedGame() override {
    runner.reset();
    AdsManager::instance() = AdsManager{};
    resetProcessWideValues();
  }

  // The played game meets ad networks with nothing to give: every load fails after its delay, so
  // the way through the game is the one without adverts (tests of the adverts script their own).
  static engine::ServicesSettings noAdverts() {
    engine::ServicesSettings s;
    s.ads.alwaysFail = s.videos.alwaysFail = true;
    return s;
  }

  // The menu's version check asks a port on loopback that nothing listens on: refused at once,
  // never a name lookup from a test.
  static engine::NetConfig closedVersionService() {
    engine::NetConfig c;
    c.versionHost = "http://127.0.0.1:9";
    return c;
  }

  void runFrames(long count) override {
    for (long i = 0; i < count; ++i) engine.frame(frameTime_);
  }
  double frameTime() const override { return frameTime_; }

  // Runs the steps; what they printed, one JSON object a print. A script error fails the test.
  std::vector<nlohmann::json> play(const nlohmann::json& steps) {
    out.str("");
    const auto error = runner->run(steps);
    EXPECT_FALSE(error) << (error ? error->reason : "") << " in " << steps.dump().substr(0, 300);
    std::vector<nlohmann::json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  nlohmann::json print(const nlohmann::json& what) {
    auto lines = play(nlohmann::json::array({{{"print", what}}}));
    return lines.empty() ? nlohmann::json() : lines.back();
  }

  engine::Engine engine;
  std::ostringstream out;
  std::unique_ptr<engine::app::ScriptRunner> runner;

private:
  double frameTime_;
};

}  // namespace game::testing
