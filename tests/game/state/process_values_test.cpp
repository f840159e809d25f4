#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "game/menus/buttons_script.h"
#include "game/menus/level_loader.h"
#include "game/race/game_controller_script.h"
#include "game/race/player_postion_script.h"
#include "game/state/process_values.h"

using namespace game;

TEST(ProcessValues, StartAtTheirInitialValuesAndAreReachableByName) {
  resetProcessWideValues();
  struct Case {
    const char* name;
    engine::Value expected;
  };
  const Case cases[] = {
      {"GameControllerScript.whichlevel", 0},      {"GameControllerScript.timeLeft", 120.0f},
      {"GameControllerScript.time_decrement", false}, {"ButtonsScript.Levels", 0},
      {"car_selection.COUNT", 0},                  {"LevelLoader.WhichScene", "Main"},
      {"adInitialize.initializeOnce", true},       {"myvolume.soundstar", 0.0f},
      {"LevelSuccessScript.game_failed", false},   {"PlayerPostionScript.nearMissCount", 0},
      {"Mainmenuscruptad.levelSelection", false},  {"loadMainMenuScript.startScene", false},
  };
  for (const Case& c : cases) {
    const engine::FieldInfo* f = engine::registry().findField(c.name);
    ASSERT_TRUE(f) << c.name;
    EXPECT_TRUE(f->processWide) << c.name;
    engine::Value v = f->get(nullptr);
    ASSERT_EQ(v.type(), c.expected.type()) << c.name;
    switch (v.type()) {
      case engine::ValueType::Int: EXPECT_EQ(v.asInt(), c.expected.asInt()) << c.name; break;
      case engine::ValueType::Float: EXPECT_EQ(v.asFloat(), c.expected.asFloat()) << c.name; break;
      case engine::ValueType::Bool: EXPECT_EQ(v.asBool(), c.expected.asBool()) << c.name; break;
      case engine::ValueType::Text: EXPECT_EQ(v.asText(), c.expected.asText()) << c.name; break;
      default: break;
    }
  }
}

TEST(ProcessValues, SurviveSceneLoadsAndInstancesReadNullOnceGone) {
  resetProcessWideValues();
  engine::Engine engine;
  engine.scenes().registerScene(2, "race", [](engine::Scene&) {
    GameControllerScript::instance = engine::GameObject::create("GameController")->addComponent<GameControllerScript>();
  });
  engine.scenes().registerScene(1, "menu", [](engine::Scene&) {});
  GameControllerScript::whichlevel = 3;
  ButtonsScript::Levels = 2;
  LevelLoader::WhichScene = "Level";
  engine.scenes().loadSceneNow(2);
  EXPECT_TRUE(GameControllerScript::instance);
  engine.scenes().loadScene(1);
  engine.frame(0.02);
  EXPECT_FALSE(GameControllerScript::instance);
  EXPECT_EQ(GameControllerScript::whichlevel, 3);
  EXPECT_EQ(ButtonsScript::Levels, 2);
  EXPECT_EQ(LevelLoader::WhichScene, "Level");
  resetProcessWideValues();
  EXPECT_EQ(LevelLoader::WhichScene, "Main");
}

TEST(ProcessValues, ComponentFieldsReadOnTheFirstActiveComponent) {
  engine::Engine engine;
  engine::GameObject* old = engine::GameObject::create("old standings");
  old->addComponent<game::PlayerPostionScript>()->PlayerPostion = 5;
  old->setActive(false);
  engine::GameObject::create("standings")->addComponent<game::PlayerPostionScript>()->PlayerPostion = 2;
  const engine::ClassInfo* cls = engine::registry().findClass("PlayerPostionScript");
  const engine::FieldInfo* place = engine::registry().findField("PlayerPostionScript.PlayerPostion");
  ASSERT_TRUE(cls && place);
  EXPECT_FALSE(place->processWide);
  EXPECT_EQ(place->get(engine::firstComponentOfClass(*cls)).asInt(), 2);
}
