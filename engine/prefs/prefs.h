// Prefs: the game's view of the preference store of the current engine. The runner adds a
// PrefsService (over the store in the data directory, or an in-memory one); it flushes the store
// when the application pauses, at each scene switch and on quit, after every behaviour heard its
// quit event, so a key written on quit is stored. Game code flushes explicitly only where its
// design says so (Prefs::save()).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"

namespace engine {

class PrefsService : public EngineSystem {
public:
  explicit PrefsService(std::unique_ptr<PrefStore> store) : store_(std::move(store)) {}
  PrefStore& store() { return *store_; }

  void sceneSwitched() override { store_->flush(); }
  void applicationPause(bool paused) override {
    if (paused) store_->flush();
  }
  void applicationQuit() override { store_->flush(); }

private:
  std::unique_ptr<PrefStore> store_;
};

struct Prefs {
  static PrefStore& store();
  static int getInt(std::string_view key, int defaultValue = 0) { return store().getInt(key, defaultValue); }
  static float getFloat(std::string_view key, float defaultValue = 0.0f) {
    return store().getFloat(key, defaultValue);
  }
  static std::string getString(std::string_view key, std::string_view defaultValue = {}) {
    return store().getString(key, defaultValue);
  }
  static void setInt(std::string_view key, int value) { store().setInt(key, value); }
  static void setFloat(std::string_view key, float value) { store().setFloat(key, value); }
  static void setString(std::string_view key, std::string_view value) { store().setString(key, value); }
  static bool hasKey(std::string_view key) { return store().hasKey(key); }
  static void deleteKey(std::string_view key) { store().deleteKey(key); }
  static void deleteAll() { store().deleteAll(); }
  static bool save() { return store().flush(); }
};

}  // namespace engine
