// What the menu scene's builders share while they make it: the scene's controllers and panels.
#pragma once

#include <vector>

#include "game/scenes/garage_scene.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

class ButtonsScript;
class LevelLoader;
class Mainmenuscruptad;
class MenuNavigator;

struct MenuScene {
  engine::GameObject* root = nullptr;  // carries the controllers
  engine::GameObject* canvas = nullptr;
  Mainmenuscruptad* menu = nullptr;
  ButtonsScript* buttons = nullptr;
  LevelLoader* loader = nullptr;
  MenuNavigator* navigator = nullptr;
  engine::GameObject* mainPanel = nullptr;
  engine::GameObject* modePanel = nullptr;
  engine::GameObject* trackPanel = nullptr;
  engine::GameObject* garagePanel = nullptr;  // garage.panels
  Garage garage;

  // A panel the keyboard navigates, with its back button; dialogs go in first (they win).
  void navigable(engine::GameObject* panel, engine::Button* back, bool dialog = false);
};

void buildSettingsPanel(MenuScene& scene);
void buildSelection(MenuScene& scene);

}  // namespace game
