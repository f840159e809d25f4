// Damaged store files: every case is caught on open, nothing crashes, and the backup is
// restored when it is good. A lost or damaged -wal never costs an acknowledged commit: at
// most the one still in flight.
#include "engine/prefs/pref_store.h"

#include "tests/engine/prefs/prefs_test_support.h"
#include "tests/engine/prefs/small_disk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <random>

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test::flushInFlight;
using test::LogCapture;
using test::readFile;
using test::TempDir;
using test::writeFile;

constexpr int kPageSize = 4096;
constexpr int kPrefsRootPage = 3;  // page 1 schema, 2 meta, 3 prefs

// The backup holds what the previous session opened with; the file holds the last session.
bool hasBackupValues(const PrefStore& s) {
  return s.getInt("coins") == 1200 && s.getString("car1Color") == "red" && s.getFloat("SoundVol") == 0.5f &&
         s.entries().size() == 3;
}

bool hasLatestValues(const PrefStore& s) {
  return s.getInt("coins") == 987654321 && s.getString("car1Color") == "crimson-metallic-paint" &&
         s.getFloat("SoundVol") == 0.75f && s.getInt("wheel10Purchased") == 1 && s.entries().size() == 4;
}

// A commit after the latest one that had not been acknowledged when the session died.
void writeInFlightValues(PrefStore& s) {
  s.setInt("coins", 31337);
  s.setString("car1Color", "green");
  s.setString("decal1Name", "flames");
}

bool hasInFlightValues(const PrefStore& s) {
  return s.getInt("coins") == 31337 && s.getString("car1Color") == "green" && s.getFloat("SoundVol") == 0.75f &&
         s.getInt("wheel10Purchased") == 1 && s.getString("decal1Name") == "flames" && s.entries().size() == 5;
}

// Two sessions: the first writes the backup values, the second (whose open saves them
// as prefs.db.bak) writes the latest values. Built once, copied for every case. What these
// cases check lies in the files' bytes, not in when they reach a disk: they run in memory
// where they can (hundreds of opens, each syncing several times).
class DamagedStore : public test::GoldenFiles<test::ScratchInMemory> {
protected:
  static void SetUpTestSuite() {
    makeGolden();
    LogCapture quiet;
    const fs::path file = *golden_ / "prefs.db";
    {
      auto first = PrefStore::open(file);
      first->setInt("coins", 1200);
      first->setString("car1Color", "red");
      first->setFloat("SoundVol", 0.5f);
    }
    auto second = PrefStore::open(file);
    second->setInt("coins", 987654321);
    second->setString("car1Color", "crimson-metallic-paint");
    second->setFloat("SoundVol", 0.75f);
    second->setInt("wheel10Purchased", 1);
    ASSERT_TRUE(second->flush());
    // A kill now, with the session open and its flush acknowledged.
    fs::copy_file(file, *golden_ / "killed.db");
    fs::copy_file(file.string() + "-wal", *golden_ / "killed.db-wal");
    second.reset();

    // A kill while the next commit is in the -wal but its flush has not returned.
    fs::create_directory(*golden_ / "source");
    fs::copy_file(*golden_ / "killed.db", *golden_ / "source" / "prefs.db");
    {
      auto session = PrefStore::open(*golden_ / "source" / "prefs.db");
      writeInFlightValues(*session);
      flushInFlight(*session, *golden_ / "inflight.db");
    }

    // A -wal with frames from an unrelated store of the same shape.
    auto other = PrefStore::open(*golden_ / "other.db");
    other->setInt("coins", 5);
    other->setString("car1Color", "blue");
    other->setFloat("SoundVol", 0.5f);
    flushInFlight(*other, *golden_ / "other-inflight.db");
    fs::copy_file(*golden_ / "other-inflight.db-wal", *golden_ / "stray-wal");
  }
};

void flipBitAt(const fs::path& p, std::size_t offset, int bit) {
  std::string bytes = readFile(p);
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = static_cast<char>(bytes[offset] ^ (1 << bit));
  writeFile(p, bytes);
}

// Flips a bit inside the only occurrence of `needle`: a value SQLite itself sees as fine.
void flipBitIn(const fs::path& p, const std::string& needle, std::size_t index) {
  const std::string bytes = readFile(p);
  const std::size_t at = bytes.find(needle);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(needle, at + 1), std::string::npos);
  flipBitAt(p, at + index, 0);
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// prefs.db.corrupt-YYYYMMDD-HHMMSS[-n]
bool isAsideName(std::string_view name) {
  constexpr std::string_view prefix = "prefs.db.corrupt-";
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  if (name.size() < 15 || !allDigits(name.substr(0, 8)) || name[8] != '-' || !allDigits(name.substr(9, 6))) {
    return false;
  }
  name.remove_prefix(15);
  return name.empty() || (name[0] == '-' && allDigits(name.substr(1)));
}

void truncateTo(const fs::path& p, std::uintmax_t size) { fs::resize_file(p, size); }

struct DamageCase {
  const char* name;
  std::function<void(const fs::path& file)> damage;
  const char* reasonHas;  // what the log names as the failure
};

TEST_F(DamagedStore, EveryDamageIsCaughtAndTheBackupRestored) {
  const std::string stray = (*golden_ / "stray-wal").string();
  const DamageCase cases[] = {
      {"bit flip in an int value", [](const fs::path& f) { flipBitIn(f, "\x3a\xde\x68\xb1", 3); }, "checksum"},
      {"bit flip in a text value", [](const fs::path& f) { flipBitIn(f, "crimson-metallic-paint", 8); }, "checksum"},
      {"bit flip in a key", [](const fs::path& f) { flipBitIn(f, "wheel10Purchased", 5); }, "checksum"},
      {"bit flip in the prefs page header",
       [](const fs::path& f) { flipBitAt(f, (kPrefsRootPage - 1) * kPageSize, 0); }, "quick_check"},
      {"bit flip in a cell pointer",
       [](const fs::path& f) { flipBitAt(f, (kPrefsRootPage - 1) * kPageSize + 9, 2); }, ""},
      {"bit flip in the file header", [](const fs::path& f) { flipBitAt(f, 0, 1); }, "not a database"},
      {"truncated to two pages", [](const fs::path& f) { truncateTo(f, 2 * kPageSize); }, ""},
      {"truncated mid-page", [](const fs::path& f) { truncateTo(f, kPageSize + 100); }, ""},
      {"truncated to nothing", [](const fs::path& f) { truncateTo(f, 0); }, "tables missing"},
      {"zero-filled", [](const fs::path& f) { writeFile(f, std::string(fs::file_size(f), '\0')); }, ""},
      {"not SQLite at all", [](const fs::path& f) { writeFile(f, "coins=1200\ncar1Color=red\n"); }, ""},
      {"a stray -wal from another store",
       [stray](const fs::path& f) { fs::copy_file(stray, f.string() + "-wal"); }, "checksum"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    const fs::path file = caseDir / "prefs.db";
    fs::copy_file(*golden_ / "prefs.db", file);
    fs::copy_file(*golden_ / "prefs.db.bak", file.string() + ".bak");
    c.damage(file);
    const bool hadWal = fs::exists(file.string() + "-wal");

    LogCapture log;
    {
      auto store = PrefStore::open(file);
      ASSERT_EQ(store->openOutcome(), OpenOutcome::RestoredBackup) << log.text();
      EXPECT_TRUE(hasBackupValues(*store));
      store->setInt("coins", 1300);  // the restored store takes commits
      EXPECT_TRUE(store->flush());
    }
    EXPECT_THAT(log.text(), HasSubstr("failed its check"));
    EXPECT_THAT(log.text(), HasSubstr(c.reasonHas));
    EXPECT_THAT(log.text(), HasSubstr("restored the backup"));

    std::vector<std::string> aside;
    for (const auto& e : fs::directory_iterator(caseDir.path())) {
      const std::string name = e.path().filename().string();
      if (name.find(".corrupt-") != std::string::npos) aside.push_back(name);
    }
    std::sort(aside.begin(), aside.end());
    ASSERT_EQ(aside.size(), hadWal ? 2u : 1u);
    EXPECT_TRUE(isAsideName(aside[0])) << aside[0];
    if (hadWal) {
      EXPECT_EQ(aside[1], aside[0] + "-wal");
    }

    auto again = PrefStore::open(file);
    EXPECT_EQ(again->openOutcome(), OpenOutcome::Clean);
    EXPECT_EQ(again->getInt("coins"), 1300);
  }
}

TEST_F(DamagedStore, WithoutAGoodBackupTheGameStartsFresh) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& backup)> damageBackup;
  };
  const Case cases[] = {
      {"no backup", [](const fs::path& b) { fs::remove(b); }},
      {"the backup is damaged too", [](const fs::path& b) { flipBitIn(b, "red", 1); }},
      {"the backup is not SQLite", [](const fs::path& b) { writeFile(b, "backup"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    const fs::path file = caseDir / "prefs.db";
    const fs::path backup = file.string() + ".bak";
    fs::copy_file(*golden_ / "prefs.db", file);
    fs::copy_file(*golden_ / "prefs.db.bak", backup);
    flipBitIn(file, "crimson-metallic-paint", 0);
    c.damageBackup(backup);
    const bool hadBackup = fs::exists(backup);

    LogCapture log;
    {
      auto store = PrefStore::open(file);
      ASSERT_EQ(store->openOutcome(), OpenOutcome::StartedFresh) << log.text();
      EXPECT_TRUE(store->entries().empty());
      store->setInt("coins", 10);
    }
    EXPECT_THAT(log.text(), HasSubstr("starting with an empty store"));
    // Support can still look at both damaged files.
    int asideCount = 0;
    for (const auto& e : fs::directory_iterator(caseDir.path())) {
      asideCount += e.path().filename().string().find(".corrupt-") != std::string::npos;
    }
    EXPECT_EQ(asideCount, hadBackup ? 2 : 1);

    auto again = PrefStore::open(file);
    EXPECT_EQ(again->openOutcome(), OpenOutcome::Clean);
    EXPECT_EQ(again->getInt("coins"), 10);
  }
}

// The backup is all that is left of the player's data: it is restored, never refreshed from a
// store made in its place.
TEST_F(DamagedStore, AMissingStoreRestoresTheBackupAndLeavesItAsItIs) {
  for (const bool leftoverWal : {false, true}) {
    SCOPED_TRACE(leftoverWal ? "its -wal left over" : "no -wal");
    TempDir caseDir;
    const fs::path file = caseDir / "prefs.db";
    const fs::path backup = file.string() + ".bak";
    fs::copy_file(golden("prefs.db.bak"), backup);
    if (leftoverWal) fs::copy_file(golden("inflight.db-wal"), file.string() + "-wal");
    const std::string backupBytes = readFile(backup);
    LogCapture log;
    {
      auto store = PrefStore::open(file);
      ASSERT_EQ(store->openOutcome(), OpenOutcome::RestoredBackup) << log.text();
      EXPECT_TRUE(hasBackupValues(*store));
    }
    EXPECT_THAT(log.text(), HasSubstr("is missing; restored the backup"));
    EXPECT_EQ(readFile(backup), backupBytes);
    EXPECT_TRUE(hasBackupValues(*PrefStore::open(file)));
  }
}

TEST_F(DamagedStore, DamagedTwiceKeepsBothDamagedCopies) {
  TempDir caseDir;
  const fs::path file = caseDir / "prefs.db";
  fs::copy_file(*golden_ / "prefs.db", file);
  fs::copy_file(*golden_ / "prefs.db.bak", file.string() + ".bak");
  LogCapture quiet;
  for (const char* text : {"first", "second"}) {
    writeFile(file, text);
    EXPECT_EQ(PrefStore::open(file)->openOutcome(), OpenOutcome::RestoredBackup);
  }
  std::vector<std::string> contents;
  for (const auto& e : fs::directory_iterator(caseDir.path())) {
    if (isAsideName(e.path().filename().string())) contents.push_back(readFile(e.path()));
  }
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

// Every flush moves its commit into the main file before it returns, so the -wal of a killed
// session holds at most the commit in flight: losing it drops that commit and nothing else.
TEST_F(DamagedStore, AKilledSessionKeepsEveryAcknowledgedCommitWithOrWithoutItsWal) {
  struct Case {
    const char* name;
    const char* file;
    bool keepWal;
    bool (*expected)(const PrefStore&);
  };
  const Case cases[] = {
      {"killed after a flush", "killed.db", true, hasLatestValues},
      {"killed after a flush, the -wal lost", "killed.db", false, hasLatestValues},
      {"killed with a commit in flight", "inflight.db", true, hasInFlightValues},
      {"killed with a commit in flight, the -wal lost", "inflight.db", false, hasLatestValues},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    const fs::path file = caseDir / "prefs.db";
    fs::copy_file(*golden_ / c.file, file);
    if (c.keepWal) fs::copy_file(*golden_ / (std::string(c.file) + "-wal"), file.string() + "-wal");
    fs::copy_file(*golden_ / "prefs.db.bak", file.string() + ".bak");
    auto store = PrefStore::open(file);
    EXPECT_EQ(store->openOutcome(), OpenOutcome::Clean) << log.text();
    EXPECT_TRUE(c.expected(*store)) << "coins " << store->getInt("coins");
  }
}

// Single bit flips in the used bytes of the file, or of the -wal of a session killed with a
// commit in flight. In the file each one is either caught (and the backup restored) or
// harmless (every value reads as written). In the -wal each one either leaves the commit in
// flight whole or drops it, as a kill would: never an older state, never wrong data.
TEST_F(DamagedStore, RandomBitFlipsNeverYieldWrongValues) {
  struct Target {
    const char* name;
    bool killed;
    int flips;
  };
  const Target targets[] = {{"file", false, 300}, {"wal", true, 150}};
  std::mt19937 random(20240611);
  LogCapture quiet;
  for (const Target& t : targets) {
    const fs::path damaged = *golden_ / (t.killed ? "inflight.db-wal" : "prefs.db");
    // Zero bytes are mostly free space, where a flip means nothing.
    const std::string bytes = readFile(damaged);
    std::vector<std::size_t> used;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != 0) used.push_back(i);
    }
    int caught = 0, intact = 0, dropped = 0;
    for (int i = 0; i < t.flips; ++i) {
      const std::size_t offset = used[std::uniform_int_distribution<std::size_t>(0, used.size() - 1)(random)];
      const int bit = std::uniform_int_distribution<int>(0, 7)(random);
      SCOPED_TRACE(std::string(t.name) + " offset " + std::to_string(offset) + " bit " + std::to_string(bit));
      TempDir caseDir;
      const fs::path file = caseDir / "prefs.db";
      fs::copy_file(*golden_ / (t.killed ? "inflight.db" : "prefs.db"), file);
      if (t.killed) fs::copy_file(*golden_ / "inflight.db-wal", file.string() + "-wal");
      fs::copy_file(*golden_ / "prefs.db.bak", file.string() + ".bak");
      flipBitAt(t.killed ? fs::path(file.string() + "-wal") : file, offset, bit);

      auto store = PrefStore::open(file);
      if (t.killed) {
        ASSERT_EQ(store->openOutcome(), OpenOutcome::Clean);
        if (hasInFlightValues(*store)) {
          ++intact;
        } else {
          EXPECT_TRUE(hasLatestValues(*store)) << "a flip in the -wal cost more than the commit in flight";
          ++dropped;
        }
        continue;
      }
      if (store->openOutcome() == OpenOutcome::RestoredBackup) {
        EXPECT_TRUE(hasBackupValues(*store));
        ++caught;
        continue;
      }
      ASSERT_EQ(store->openOutcome(), OpenOutcome::Clean);
      EXPECT_TRUE(hasLatestValues(*store)) << "wrong values after a flip";
      ++intact;
    }
    std::cout << "[ bit flips ] " << t.name << ": " << caught << " caught, " << intact << " harmless, " << dropped
              << " dropped the commit in flight\n";
  }
}

}  // namespace
}  // namespace engine
