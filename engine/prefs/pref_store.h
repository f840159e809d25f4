// Preference store: everything the game remembers between launches (coins, unlocks,
// owned items, appearance choices, volumes) as typed key-value pairs.
//
// Values live in memory; reads never touch the disk. flush() commits every change
// since the last flush as one SQLite transaction (WAL, synchronous=FULL) and moves it
// into the main file before it returns, so a kill or power cut leaves either the old
// or the new state, and a lost or damaged -wal can only drop a commit still in flight.
// The engine flushes on pause, at each scene switch and on quit; the destructor
// flushes what is still pending. A flush that fails keeps everything for the next one.
//
// Usual values: the file is $XDG_DATA_HOME/velkaro/prefs.db (else
// ~/.local/share/velkaro/prefs.db); one backup beside it, prefs.db.bak, refreshed
// after every open that found the file whole. Absent keys read as the caller's
// default (0, 0.0f, ""). Keys are case-sensitive. A text holds at most 64 KiB.
// Rewriting an unchanged value is free (no I/O, not dirty), so per-frame writes of a
// slider value are fine.
//
// A damaged or missing file never costs the player the backup: a damaged one is moved
// aside as prefs.db.corrupt-YYYYMMDD-HHMMSS[-n] and the backup is restored, or the game
// starts with an empty store; a file that cannot be written (read-only folder, full
// disk) is read as it is and nothing is saved. The log says which. Main thread only.
#pragma once

#include <cstddef>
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

// Texts longer than this are refused when set (logged; the key keeps its value), so one
// value can never fill the disk and block every later save.
inline constexpr std::size_t kMaxPrefTextBytes = 64 * 1024;

enum class OpenOutcome {
  Clean,           // the file passed its check
  CreatedNew,      // there was no file and no backup (or an in-memory store)
  RestoredBackup,  // the file was missing or failed its check; the backup was good
  StartedFresh,    // the file failed its check, or was missing, and no good backup was found
  Unavailable,     // the file could not be used (locked, I/O error): it is left as it is,
                   // and flush() fails, so nothing is silently lost
  ReadOnly,        // the file (or, when it cannot be restored, the backup) passed its check
                   // but cannot be written (read-only folder, full disk): the player's data
                   // reads as stored and flush() fails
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
  // A text over kMaxPrefTextBytes is refused: logged, and the key keeps its value.
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // One transaction, moved into the main file; true when stored (or nothing to store).
  // On failure (disk full, read-only) it returns false and keeps everything dirty for the
  // next flush; the first failure and the recovery are logged.
  bool flush();
  bool dirty() const;
  // True while changes cannot reach the file: it is read-only or unusable, or the last
  // flush failed. Never for an in-memory store. The engine shows the player a notice.
  bool cannotSave() const;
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
