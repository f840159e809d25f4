// Preference store costs. The unchanged write is what a menu slider pays every frame
// and must stay well under 100 ns; the flush is what a scene switch pays. A flush moves its
// commit into the main file before it returns; BM_SqliteCommitOneKey is the same commit
// through a bare SQLite connection that leaves it in the -wal, the baseline of
// BM_FlushOneChangedKey.
#include "engine/prefs/pref_store.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file-backed store in a scratch folder, removed afterwards.
class ScratchStore {
public:
  // The process id and a running counter give each store its own folder, and leftovers under the
  // same name are removed first, so every benchmark starts with an empty database.
  ScratchStore() {
    const char* root = std::getenv("VELKARO_TEST_TMP");
    dir_ = (root && *root ? fs::path(root) : fs::temp_directory_path()) /
           ("prefs-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(dir_);
    store_ = engine::PrefStore::open(dir_ / "prefs.db");
  }
  // The store is closed before its folder goes. The error code overload keeps a failed removal
  // from throwing out of a destructor.
  ~ScratchStore() {
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  engine::PrefStore& operator*() { return *store_; }
  fs::path file() const { return dir_ / "prefs.db"; }

private:
  static inline int counter_ = 0;
  fs::path dir_;
  std::unique_ptr<engine::PrefStore> store_;
};

// Key 23 becomes "car3Key23". The final flush matters to the unchanged-write benchmarks: without
// it the store would already be dirty and their check would fail.
void fill(engine::PrefStore& store, int keys) {
  for (int i = 0; i < keys; ++i) store.setInt("car" + std::to_string(i % 10) + "Key" + std::to_string(i), i);
  store.setFloat("musicVol", 0.8f);
  store.setString("car3Color", "orange");
  store.flush();
}

// Writes the very value fill() stored. The dirty check after the loop proves that the cheap path
// was measured.
void BM_SetUnchangedFloat(benchmark::State& state) {
  ScratchStore store;
  fill(*store, 200);
  for (auto _ : state) (*store).setFloat("musicVol", 0.8f);
  if ((*store).dirty()) state.SkipWithError("an unchanged write made the store dirty");
}
BENCHMARK(BM_SetUnchangedFloat);

void BM_SetUnchangedText(benchmark::State& state) {
  ScratchStore store;
  fill(*store, 200);
  for (auto _ : state) (*store).setString("car3Color", "orange");
  if ((*store).dirty()) state.SkipWithError("an unchanged write made the store dirty");
}
BENCHMARK(BM_SetUnchangedText);

// The counter makes every write a real change. Nothing is flushed inside the loop.
void BM_SetChangedInt(benchmark::State& state) {
  ScratchStore store;
  fill(*store, 200);
  int coins = 0;
  for (auto _ : state) (*store).setInt("coins", ++coins);
}
BENCHMARK(BM_SetChangedInt);

void BM_GetFloat(benchmark::State& state) {
  ScratchStore store;
  fill(*store, 200);
  for (auto _ : state) benchmark::DoNotOptimize((*store).getFloat("musicVol", 1.0f));
}
BENCHMARK(BM_GetFloat);

// Only the flush is timed. The round number gives all 500 keys a new value each time; the first
// round inserts them, later ones update them.
void BM_Flush500ChangedKeys(benchmark::State& state) {
  ScratchStore store;
  std::vector<std::string> keys;
  for (int i = 0; i < 500; ++i) keys.push_back("car" + std::to_string(i % 10) + "Item" + std::to_string(i));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (const std::string& key : keys) (*store).setInt(key, round);
    state.ResumeTiming();
    if (!(*store).flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_Flush500ChangedKeys)->Unit(benchmark::kMillisecond);

// Unlike the 500-key case, the write is timed along with the flush, as pausing the timer would
// weigh heavily on so short an iteration.
void BM_FlushOneChangedKey(benchmark::State& state) {
  ScratchStore store;
  fill(*store, 200);
  int coins = 0;
  for (auto _ : state) {
    (*store).setInt("coins", ++coins);
    if (!(*store).flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_FlushOneChangedKey)->Unit(benchmark::kMicrosecond);

// The store creates the prefs table and stays open while a second connection commits to the same
// file.
void BM_SqliteCommitOneKey(benchmark::State& state) {
  ScratchStore store;
  fill(*store, 200);
  const fs::path file = store.file();
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // In WAL mode, FULL syncs the log at every commit, so each iteration includes the wait for the
  // disk.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value, checksum) VALUES('coins', 1, ?1, 0)", -1,
                     &upsert, nullptr);
  int coins = 0;
  for (auto _ : state) {
    // Takes the write lock at once instead of at the first write.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int(upsert, 1, ++coins);
    sqlite3_step(upsert);
    // A stepped statement must be reset before a new value can be bound to it in the next round.
    sqlite3_reset(upsert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
  }
  // The statement goes before its connection, and both before the store's destructor deletes the
  // folder.
  sqlite3_finalize(upsert);
  sqlite3_close_v2(db);
}
BENCHMARK(BM_SqliteCommitOneKey)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows, so anything left over is a mistyped option and ends the
  // run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
