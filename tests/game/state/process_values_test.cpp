/*
 * Checks values that belong to the process rather than to a scene or an engine. One table pairs
 * names with launch values: one test compares it with what a separately launched program prints,
 * another with the registry after changing each value and calling resetProcessWideValues. The
 * other two cover scene loads, which leave plain values alone, and ordinary component fields,
 * which are read through an instance. The values outlast each test's engine, so the tests that
 * change them by hand reset them afterwards.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/prefs/prefs.h"
#include "game/menus/buttons_script.h"
#include "game/menus/level_loader.h"
#include "game/menus/mainmenuscruptad.h"
#include "game/race/game_controller_script.h"
#include "game/race/player_postion_script.h"
#include "game/state/process_values.h"

using namespace game;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Every process-wide value with the value a launch gives it.
const std::pair<const char*, json> kInitial[] = {
    {"GameControllerScript.whichlevel", 0},        {"ButtonsScript.Levels", 0},
    {"car_selection.COUNT", 0},                    {"ButtonsScript.indexvalue", 0},
    {"LevelLoader.WhichScene", "Main"},            {"Mainmenuscruptad.levelSelection", false},
    {"Mainmenuscruptad.isStoreSelection", false},  {"Mainmenuscruptad.IsversionOpen", false},
    {"loadMainMenuScript.startScene", false},      {"adInitialize.initializeOnce", true},
    {"myvolume.soundstar", 0.0},                   {"GameControllerScript.instance", nullptr},
    {"GameControllerScript.timeLeft", 120.0},      {"GameControllerScript.time_decrement", false},
    {"GameControllerScript.nitropickup", false},   {"GameControllerScript.nitrospeed", 0.0},
    {"LevelSuccessScript.game_succed", false},     {"LevelSuccessScript.game_failed", false},
    {"LevelSuccessScript.start_varible", false},   {"PlayerPostionScript.posinstance", nullptr},
    {"PlayerPostionScript.nearMissCount", 0},      {"ButtonsScript.instance", nullptr},
    {"Mainmenuscruptad.instance", nullptr},
};

// Puts a value in the table's JSON form so that == can compare the two. An object becomes its name
// and a null one JSON null, so a filled instance never equals the table's nullptr. The table's
// floats, 0 and 120, widen to double exactly.
json asJson(const engine::Value& v) {
  switch (v.type()) {
    case engine::ValueType::Bool: return v.asBool();
    case engine::ValueType::Int: return v.asInt();
    case engine::ValueType::Float: return double(v.asFloat());
    case engine::ValueType::Text: return v.asText();
    case engine::ValueType::Object: return v.asObject() ? json(v.asObject()->name()) : json(nullptr);
    // No table entry is "?", so a value of any other type fails the comparison.
    default: return "?";
  }
}

// Another value of the same kind; objects become `owner`, which carries every owner class.
engine::Value changed(const engine::Value& v, engine::GameObject* owner) {
  // The result has to differ from the input: false becomes true, 0 becomes 7, 120 becomes 121.5
  // and "Main" becomes "Main changed".
  switch (v.type()) {
    case engine::ValueType::Bool: return !v.asBool();
    case engine::ValueType::Int: return v.asInt() + 7;
    case engine::ValueType::Float: return v.asFloat() + 1.5f;
    case engine::ValueType::Text: return v.asText() + " changed";
    default: return static_cast<engine::Object*>(owner);
  }
}

}  // namespace

// A fresh launch of the program, printing every value before its first frame.
TEST(ProcessValues, StartAtTheirInitialValues) {
  const char* root = std::getenv("VELKARO_TEST_TMP");
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::path(root ? root : fs::temp_directory_path().string()) /
                       ("process-values-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  json names = json::array();
  for (const auto& [name, initial] : kInitial) names.push_back(name);
  // Writes [{"print": {"values": [names]}}]. The stream is a temporary, so the file is flushed and
  // closed at the end of this statement, before the program starts and reads it.
  std::ofstream(dir / "script.json") << json::array({{{"print", {{"values", names}}}}}).dump();
  const std::string command = std::string(VELKARO_BINARY) + " --headless --scene testyard --data-dir " +
                              (dir / "data").string() + " --script " + (dir / "script.json").string() + " >" +
                              (dir / "out").string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  std::ifstream in(dir / "out");
  std::stringstream out;
  out << in.rdbuf();
  // The output is already in memory, so the folder can go before the checks; a failed ASSERT
  // returns at once and would skip the removal.
  fs::remove_all(dir);
  // std::system gives a wait status, whose exit code means something only if WIFEXITED holds.
  // Stopping here also keeps the parse below from throwing on the output of a failed launch.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  const json values = json::parse(out.str())["values"];
  for (const auto& [name, initial] : kInitial) EXPECT_EQ(values[name], initial) << name;
}

TEST(ProcessValues, TheResetPutsEveryOneBack) {
  engine::Engine engine;
  engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));  // the race setup writes prefs
  engine::GameObject* owner = engine::GameObject::create("owner");
  owner->addComponent<GameControllerScript>();
  owner->addComponent<PlayerPostionScript>();
  owner->addComponent<ButtonsScript>();
  owner->addComponent<Mainmenuscruptad>();
  for (const auto& [name, initial] : kInitial) {
    const engine::FieldInfo* f = engine::registry().findField(name);
    ASSERT_TRUE(f && f->processWide && f->writable) << name;
    // A process-wide field belongs to no instance, hence the null target for both get and set.
    ASSERT_TRUE(f->set(nullptr, changed(f->get(nullptr), owner))) << name;
    // Shows that the change took; otherwise a value that was never altered would pass the check
    // after the reset.
    ASSERT_NE(asJson(f->get(nullptr)), initial) << name;
  }
  // The owner is still alive here, so the instance values read null because of the reset and not
  // because their object is gone.
  resetProcessWideValues();
  for (const auto& [name, initial] : kInitial)
    EXPECT_EQ(asJson(engine::registry().findField(name)->get(nullptr)), initial) << name;
}

TEST(ProcessValues, SurviveSceneLoadsAndInstancesReadNullOnceGone) {
  resetProcessWideValues();
  engine::Engine engine;
  engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));  // the race setup writes prefs
  engine.scenes().registerScene(2, "race", [](engine::Scene&) {
    GameControllerScript::instance = engine::GameObject::create("GameController")->addComponent<GameControllerScript>();
  });
  engine.scenes().registerScene(1, "menu", [](engine::Scene&) {});
  GameControllerScript::whichlevel = 3;
  ButtonsScript::Levels = 2;
  LevelLoader::WhichScene = "Level";
  engine.scenes().loadSceneNow(2);
  EXPECT_TRUE(GameControllerScript::instance);
  // The switch to the empty menu scene is complete once the frame below has run, unlike
  // loadSceneNow, whose result is checked straight away.
  engine.scenes().loadScene(1);
  engine.frame(0.02);
  // Nothing in this test assigns null: the instance reads null because its object went with the
  // race scene.
  EXPECT_FALSE(GameControllerScript::instance);
  EXPECT_EQ(GameControllerScript::whichlevel, 3);
  EXPECT_EQ(ButtonsScript::Levels, 2);
  EXPECT_EQ(LevelLoader::WhichScene, "Level");
  resetProcessWideValues();
}

TEST(ProcessValues, ComponentFieldsReadOnTheFirstActiveComponent) {
  engine::Engine engine;
  engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));  // the race setup writes prefs
  engine::GameObject* old = engine::GameObject::create("old standings");
  old->addComponent<game::PlayerPostionScript>()->PlayerPostion = 5;
  // The inactive component is created first and holds 5, so reading 2 below shows that the lookup
  // passes over inactive objects instead of taking the oldest.
  old->setActive(false);
  engine::GameObject::create("standings")->addComponent<game::PlayerPostionScript>()->PlayerPostion = 2;
  const engine::ClassInfo* cls = engine::registry().findClass("PlayerPostionScript");
  const engine::FieldInfo* place = engine::registry().findField("PlayerPostionScript.PlayerPostion");
  ASSERT_TRUE(cls && place);
  EXPECT_FALSE(place->processWide);
  EXPECT_EQ(place->get(engine::firstComponentOfClass(*cls)).asInt(), 2);
}
