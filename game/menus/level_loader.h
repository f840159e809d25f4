// Scene flow between the menu and the races.
//
// LevelLoader (scene 1): where the menu scene opens (WhichScene: "Main" the main menu, "Level" the
// track selection of the current mode), its buttons that set it and reload the scene, and on
// return from a race (WhichScene "Level") the opening of the mode's track panel, child
// whichlevel - 1 of LevelSelection.
// nextlevelnew: stores 0 under "continuegame" when its scene is made.
// levelpausezertimeqevi: ontimescalezero, bound in a scene, freezes the game (time scale 0).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace engine {
class GameObject;
}

namespace game {

class LevelLoader : public engine::Behaviour {
  VELKARO_COMPONENT(LevelLoader)
public:
  LevelLoader() = default;
  LevelLoader(const LevelLoader&) = default;

  // Process-wide values.
  // Where the menu scene opens: "Main" or "Level"
  VELKARO_PROCESS_VALUE(LevelLoader, std::string, WhichScene, "Main");

  engine::Ref<engine::GameObject> Main;            // not used by the code
  engine::Ref<engine::GameObject> LevelSelection;  // children 0..3: the track panels of modes 1..4

  void NextLevel();
  void MainLoad();
  void back();

protected:
  void start() override;
};

class nextlevelnew : public engine::Behaviour {
  VELKARO_COMPONENT(nextlevelnew)
public:
  nextlevelnew() = default;

protected:
  void awake() override;
};

class levelpausezertimeqevi : public engine::Behaviour {
  VELKARO_COMPONENT(levelpausezertimeqevi)
public:
  levelpausezertimeqevi() = default;
  void ontimescalezero();
};

}  // namespace game
