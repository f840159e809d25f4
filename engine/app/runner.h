// The velkaro program: reads the command line and the settings, builds the engine with its
// services, and runs the game headless (fixed frame time, automation scripts) or in a window.
// The game plugs in through GameHooks, so nothing in the engine names the game.
#pragma once

#include <functional>
#include <vector>

namespace engine {
class SceneManager;
class Settings;
class SettingsSchema;
}  // namespace engine

namespace engine::app {

struct GameHooks {
  std::function<void(SettingsSchema&)> declareSettings;  // the game's own settings sections
  std::function<void(const Settings&)> applySettings;    // once they are read
  std::function<void(SceneManager&)> registerScenes;     // the scene table
  std::function<void()> resetProcessValues;              // before a game starts
  int firstScene = 0;
};

// Every setting the program knows: the engine's modules' and the game's own.
void declareSettings(SettingsSchema& schema, const GameHooks& hooks);

// Runs the program; returns the exit status (0 good, 1 a prefs key was absent, 2 a usage, settings
// or script error).
int run(int argc, char** argv, const GameHooks& hooks);

}  // namespace engine::app
