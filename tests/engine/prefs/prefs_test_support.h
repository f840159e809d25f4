// Shared by the preference store tests: a scratch folder per test and a log capture.
#pragma once

#include "engine/prefs/pref_store.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <sqlite3.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine {

// Readable outcomes in test failures.
inline void PrintTo(OpenOutcome outcome, std::ostream* os) {
  constexpr const char* names[] = {"Clean", "CreatedNew", "RestoredBackup", "StartedFresh", "Unavailable",
                                   "ReadOnly"};
  *os << names[static_cast<int>(outcome)];
}

}  // namespace engine

namespace engine::test {

// A fresh folder under $VELKARO_TEST_TMP (set by CTest) or the system temp dir, removed afterwards.
class TempDir {
public:
  TempDir() {
    const char* root = std::getenv("VELKARO_TEST_TMP");
    const std::filesystem::path base = root && *root ? std::filesystem::path(root)
                                                    : std::filesystem::temp_directory_path();
    static int counter = 0;
    path_ = base / ("prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

// Routes the default logger into memory for the lifetime of the capture (and keeps
// expected warnings off the console).
class LogCapture {
public:
  LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
    auto& sinks = spdlog::default_logger()->sinks();
    saved_ = sinks;
    sinks.assign({sink_});
  }
  ~LogCapture() { spdlog::default_logger()->sinks() = saved_; }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const { return sink_->last_formatted(); }
  std::string text() const {
    std::string all;
    for (const std::string& line : lines()) all += line;
    return all;
  }

private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  std::vector<spdlog::sink_ptr> saved_;
};

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// What the player has saved, in the tests that only need one state of it.
inline void writePlayerValues(PrefStore& s) {
  s.setInt("coins", 999);
  s.setString("car1Color", "red");
  s.setFloat("SoundVol", 0.5f);
}

inline bool hasPlayerValues(const PrefStore& s) {
  return s.getInt("coins") == 999 && s.getString("car1Color") == "red" && s.getFloat("SoundVol") == 0.5f &&
         s.entries().size() == 3;
}

// A fixture whose files are made once (in its SetUpTestSuite, after makeGolden()) and copied
// for every case. `Scratch` is a type whose life spans the suite (a folder in memory, say),
// made before the golden folder and dropped after it.
template <class Scratch>
class GoldenFiles : public ::testing::Test {
protected:
  static void makeGolden() {
    scratch_ = new Scratch;
    golden_ = new TempDir;
  }
  static void TearDownTestSuite() {
    delete golden_;
    golden_ = nullptr;
    delete scratch_;
    scratch_ = nullptr;
  }
  static std::filesystem::path golden(const std::string& name) { return *golden_ / name; }

  static inline Scratch* scratch_ = nullptr;
  static inline TempDir* golden_ = nullptr;
};

// Flushes while another connection reads the file, so the commit reaches the -wal but cannot
// be moved into the file: the state a kill leaves while a commit is still in flight (the
// flush has not returned success). Copies the store with its -wal to `copy` at that moment.
inline void flushInFlight(PrefStore& store, const std::filesystem::path& copy) {
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(store.path().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(store.flush()) << "the commit was moved into the file under a reader";
  std::filesystem::copy_file(store.path(), copy);
  std::filesystem::copy_file(store.path().string() + "-wal", copy.string() + "-wal");
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(reader);
}

}  // namespace engine::test
