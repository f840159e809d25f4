/*
 * Checks when preferences reach their file: on quit, on pause and on a scene switch, but not on
 * coming back from a pause. The tests write keys to file-backed stores and read the dirty flag,
 * and the quit test also reopens the file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/prefs/prefs.h"

using namespace engine;

namespace {

class WritesOnQuit : public Behaviour {
  VELKARO_COMPONENT(WritesOnQuit)
public:
  WritesOnQuit() = default;
  WritesOnQuit(const WritesOnQuit&) = default;
  // The write happens inside the quit callback, so it is stored only if the flush comes after the
  // callbacks.
  void onApplicationQuit() override { Prefs::setInt("Notification_Counter", 0); }
};

// Emptied on each call, so a store starts without old keys; the process id keeps parallel runs
// apart.
std::filesystem::path scratch(const char* name) {
  const char* root = std::getenv("VELKARO_TEST_TMP");
  auto dir = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
             ("app-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir / "prefs.db";
}

}  // namespace

TEST(QuitFlush, AKeyWrittenOnQuitIsStored) {
  auto file = scratch("quit");
  {
    Engine engine;
    engine.addService(std::make_unique<PrefsService>(PrefStore::open(file)));
    // Saved beforehand so that failures differ: a lost quit write would read back as 4, a missing
    // key as -1.
    Prefs::setInt("Notification_Counter", 4);
    Prefs::save();
    GameObject::create("menu")->addComponent<WritesOnQuit>();
    engine.frame(0.02);
    engine.applicationQuit();
    // The engine is dropped without any other flush: what is stored was stored by the quit.
    EXPECT_FALSE(Prefs::store().dirty());
  }
  auto reopened = PrefStore::open(file);
  EXPECT_EQ(reopened->getInt("Notification_Counter", -1), 0);
}

TEST(QuitFlush, PauseAndSceneSwitchFlush) {
  Engine engine;
  PrefStore& store = engine.addService(std::make_unique<PrefsService>(PrefStore::open(scratch("pause")))).store();
  engine.scenes().registerScene(1, "menu", [](Scene&) {});
  Prefs::setInt("coins", 10);
  engine.applicationPause(true);
  EXPECT_FALSE(store.dirty());
  Prefs::setInt("coins", 20);
  engine.applicationPause(false);
  EXPECT_TRUE(store.dirty()) << "coming back from a pause stores nothing";
  engine.scenes().loadScene(1);
  engine.frame(0.02);
  EXPECT_FALSE(store.dirty());
}
