// Preference store: everything the game remembers between launches (coins, unlocks,
// owned items, appearance choices, volumes) as typed key-value pairs.
//
// Values live in memory; reads never touch the disk. flush() commits every change
// since the last flush as one SQLite transaction (WAL, synchronous=FULL), so a kill
// or power cut leaves either the old or the new state. The engine flushes on pause,
// at each scene switch and on quit; the destructor flushes what is still pending.
//
// Usual values: the file is $XDG_DATA_HOME/velkaro/prefs.db (else
// ~/.local/share/velkaro/prefs.db); one backup beside it, prefs.db.bak, refreshed
// after every good open. Absent keys read as the caller's default (0, 0.0f, "").
// Keys are case-sensitive. Rewriting an unchanged value is free (no I/O, not dirty),
// so per-frame writes of a slider value are fine.
//
// A damaged file never reaches the game: it is moved aside as
// prefs.db.corrupt-YYYYMMDD-HHMMSS[-n] and the backup is restored, or the game
// starts with an empty store; the log says which. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PrefType { Int, Float, Text };

struct PrefEntry {
  std::string key;
  PrefType type = PrefType::Int;
  int intValue = 0;
  float floatValue = 0.0f;
  std::string textValue;
};

enum class OpenOutcome {
  Clean,           // the file passed its check
  CreatedNew,      // there was no file (or an in-memory store)
  RestoredBackup,  // the file failed its check; the backup was good
  StartedFresh,    // the file failed its check and no good backup was found
  Unavailable,     // the file could not be used (locked, no permission, I/O error): it is
                   // left as it is, and flush() fails, so nothing is silently lost
};

class PrefStore {
public:
  // Never fails: a damaged file is moved aside, see above. Creates the directory.
  // An empty path gives an in-memory store.
  static std::unique_ptr<PrefStore> open(const std::filesystem::path& file);
  // No file: flush succeeds and stores nothing (tests, headless runs without a data dir).
  static std::unique_ptr<PrefStore> inMemory();

  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  OpenOutcome openOutcome() const;

  // A key holding another type reads as the default.
  int getInt(std::string_view key, int defaultValue = 0) const;
  float getFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

  // Writing another type replaces the key's type. Floats are kept bit for bit (NaN too).
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // One transaction; true when stored (or nothing to store). On failure (disk full,
  // read-only) it logs once, returns false and keeps everything dirty for a retry.
  bool flush();
  bool dirty() const;
  std::uint64_t commitCount() const;  // transactions committed by this instance

  std::vector<PrefEntry> entries() const;  // sorted by key (byte order)
  const std::filesystem::path& path() const;  // empty for an in-memory store

private:
  struct Impl;
  explicit PrefStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// $XDG_DATA_HOME/velkaro/prefs.db, else ~/.local/share/velkaro/prefs.db; dataDir
// (from --data-dir) replaces the folder: dataDir/prefs.db. Empty when there is no home.
std::filesystem::path defaultPrefsPath(const std::optional<std::filesystem::path>& dataDir);

}  // namespace engine
