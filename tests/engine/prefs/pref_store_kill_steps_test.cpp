// A kill before every step that changes a file, one run per step: while the store restores
// its backup, and while it flushes. After each kill a normal start must find the player's
// data whole, and the backup must still hold it.
#include "engine/prefs/pref_store.h"

#include "tests/engine/prefs/kill_steps.h"
#include "tests/engine/prefs/prefs_test_support.h"
#include "tests/engine/prefs/small_disk.h"

#include <gtest/gtest.h>

#include <iostream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::hasPlayerValues;
using test::LogCapture;
using test::readFile;
using test::runKilledAtStep;
using test::StepRun;
using test::TempDir;
using test::writePlayerValues;

constexpr int kMostSteps = 5000;  // far more than any run takes; ends a run that never finishes

// A later session's commit that was still in flight: its -wal is left over once its store is gone.
void writeLaterValues(PrefStore& s) {
  s.setInt("coins", 5);
  s.setString("car1Color", "blue");
}

bool hasLaterValues(const PrefStore& s) {
  return s.getInt("coins") == 5 && s.getString("car1Color") == "blue" && s.getFloat("SoundVol") == 0.5f &&
         s.entries().size() == 3;
}

class KillAtEachStep : public test::GoldenFiles<test::ScratchInMemory> {
protected:
  // prefs.db.bak holds the player's values; inflight.db-wal a later commit still in flight.
  static void SetUpTestSuite() {
    makeGolden();
    LogCapture quiet;
    const fs::path file = *golden_ / "prefs.db";
    {
      auto first = PrefStore::open(file);
      writePlayerValues(*first);
    }
    auto second = PrefStore::open(file);  // refreshes the backup
    writeLaterValues(*second);
    test::flushInFlight(*second, *golden_ / "inflight.db");
    fs::copy_file(file.string() + "-shm", *golden_ / "inflight.db-shm");
  }
};

// Fails the test when the backup beside `file` no longer holds the player's values.
void expectBackupHoldsPlayerValues(const fs::path& file) {
  TempDir copyDir;
  fs::copy_file(file.string() + ".bak", copyDir / "prefs.db");
  auto backup = PrefStore::open(copyDir / "prefs.db");
  EXPECT_EQ(backup->openOutcome(), OpenOutcome::Clean);
  EXPECT_TRUE(hasPlayerValues(*backup)) << "the backup lost the player's values";
}

TEST_F(KillAtEachStep, EveryStepOfARestoreLeavesTheBackupToRestore) {
  const std::string damaged = "coins=999, or so it was";
  struct Case {
    const char* name;
    bool damagedStore;  // else there is no store
    bool leftoverWal;   // the -wal and -shm of a later session beside it
  };
  const Case cases[] = {
      {"the store is damaged, with a -wal", true, true},
      {"the store is missing", false, false},
      {"the store is missing, its -wal left over", false, true},
  };
  LogCapture quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int kills = 0, restoredOnReopen = 0, alreadyRestored = 0;
    for (int step = 1; step <= kMostSteps; ++step) {
      SCOPED_TRACE("kill before step " + std::to_string(step));
      TempDir dir;
      const fs::path file = dir / "prefs.db";
      fs::copy_file(golden("prefs.db.bak"), file.string() + ".bak");
      if (c.damagedStore) test::writeFile(file, damaged);
      if (c.leftoverWal) {
        fs::copy_file(golden("inflight.db-wal"), file.string() + "-wal");
        fs::copy_file(golden("inflight.db-shm"), file.string() + "-shm");
      }
      // The store is never closed: a kill would not close it either.
      const StepRun run = runKilledAtStep([&] { static_cast<void>(PrefStore::open(file).release()); }, step);
      ASSERT_NE(run, StepRun::Failed);

      auto store = PrefStore::open(file);
      const OpenOutcome outcome = store->openOutcome();
      ASSERT_TRUE(outcome == OpenOutcome::RestoredBackup || outcome == OpenOutcome::Clean) << ::testing::PrintToString(outcome);
      ASSERT_TRUE(hasPlayerValues(*store)) << "coins " << store->getInt("coins");
      store.reset();
      expectBackupHoldsPlayerValues(file);
      if (c.damagedStore) {
        bool kept = false;
        for (const auto& e : fs::directory_iterator(dir.path())) {
          kept = kept || (e.path().filename().string().find(".corrupt-") != std::string::npos &&
                          readFile(e.path()) == damaged);
        }
        EXPECT_TRUE(kept) << "the damaged store was not kept aside";
      }
      if (run == StepRun::Finished) {
        EXPECT_EQ(outcome, OpenOutcome::Clean);
        break;
      }
      ++kills;
      (outcome == OpenOutcome::RestoredBackup ? restoredOnReopen : alreadyRestored)++;
    }
    std::cout << "[ restore kills ] " << c.name << ": " << kills << " kills, one before each step; the next start "
              << "restored the backup after " << restoredOnReopen << ", found it restored after " << alreadyRestored
              << "\n";
  }
}

// A flush that returned is in the main file: with its -wal lost the store still holds it.
TEST_F(KillAtEachStep, EveryStepOfAFlushLeavesTheOldOrTheNewStateWithOrWithoutTheWal) {
  LogCapture quiet;
  int kills = 0, newState = 0, newStateOnlyInWal = 0;
  for (int step = 1; step <= kMostSteps; ++step) {
    SCOPED_TRACE("kill before step " + std::to_string(step));
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    fs::copy_file(golden("inflight.db"), file);  // the player's values, no -wal
    const StepRun run = runKilledAtStep(
        [&] {
          auto store = PrefStore::open(file);
          writeLaterValues(*store);
          if (!store->flush()) ::_exit(3);
          static_cast<void>(store.release());
        },
        step);
    ASSERT_NE(run, StepRun::Failed);

    TempDir lostWal;
    fs::copy_file(file, lostWal / "prefs.db");
    if (fs::exists(file.string() + ".bak")) fs::copy_file(file.string() + ".bak", lostWal / "prefs.db.bak");
    auto withWal = PrefStore::open(file);
    auto withoutWal = PrefStore::open(lostWal / "prefs.db");
    ASSERT_EQ(withWal->openOutcome(), OpenOutcome::Clean);
    ASSERT_TRUE(hasPlayerValues(*withWal) || hasLaterValues(*withWal)) << "coins " << withWal->getInt("coins");
    ASSERT_TRUE(hasPlayerValues(*withoutWal) || hasLaterValues(*withoutWal)) << "coins " << withoutWal->getInt("coins");
    if (run == StepRun::Finished) {
      EXPECT_TRUE(hasLaterValues(*withoutWal)) << "an acknowledged commit lived only in the -wal";
      EXPECT_EQ(withoutWal->openOutcome(), OpenOutcome::Clean);
      break;
    }
    ++kills;
    newState += hasLaterValues(*withWal);
    newStateOnlyInWal += hasLaterValues(*withWal) && !hasLaterValues(*withoutWal);
  }
  std::cout << "[ flush kills ] " << kills << " kills, one before each step of an open and a flush; " << newState
            << " left the new state, " << newStateOnlyInWal << " of them only in the -wal (the commit in flight)\n";
}

}  // namespace
}  // namespace engine
