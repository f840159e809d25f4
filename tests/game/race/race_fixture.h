// A headless engine with the race scene (or the duel) of a chosen mode, track and car loaded, and
// handles on its controller, outcome and button handler: what the race rules' tests stand on.
#pragma once

#include <functional>

#include "engine/core/scene_manager.h"
#include "engine/render/renderer.h"
#include "game/garage/car_selection.h"
#include "game/race/game_controller_script.h"
#include "game/race/level_success_script.h"
#include "game/race/player_postion_script.h"
#include "game/scenes/race_scene.h"
#include "game/scenes/scene_table.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {

struct RaceChoice {
  int mode = 1;
  int track = 0;
  int car = 0;
};

class Race : public Headless {
public:
  // `beforeLoad` writes what the race reads at its creation (the store of this engine).
  explicit Race(RaceChoice choice = {}, const std::function<void()>& beforeLoad = {}) {
    engine.addService(engine::Renderer::createNull(320, 180));
    if (beforeLoad) beforeLoad();
    GameControllerScript::whichlevel = choice.mode;
    ButtonsScript::Levels = choice.track;
    car_selection::COUNT = choice.car;
    registerRaceScenes(engine.scenes(), RaceMap::Test);
    engine.scenes().loadSceneNow(choice.mode == 4 ? kDuelScene : kRaceScene);
    race = GameControllerScript::instance.get();
    outcome = engine::findObjectOfType<LevelSuccessScript>();
    buttons = ButtonsScript::instance.get();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.02);
  }
  engine::GameObject* object(std::string_view path) { return engine::findGameObject(path); }
  bool active(std::string_view path) {
    engine::GameObject* go = object(path);
    return go && go->activeInHierarchy();
  }
  // The standings' place as the payouts read it.
  void standingsPlace(int place) {
    PlayerPostionScript* standings = race->Car->getComponent<PlayerPostionScript>();
    PlayerPostionScript::posinstance = standings;
    standings->PlayerPostion = place;
  }

  GameControllerScript* race = nullptr;
  LevelSuccessScript* outcome = nullptr;
  ButtonsScript* buttons = nullptr;
};

}  // namespace game::testing
