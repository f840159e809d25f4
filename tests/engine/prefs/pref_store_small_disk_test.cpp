// The store on a small file system the test makes (a 200 KiB tmpfs): a full disk, a disk
// that fills during a session, a read-only folder. Each case checks what the open says, what
// the log says, what the game reads and saves, and, once the disk is well again, that nothing
// was lost or left half-done.
#include "engine/prefs/pref_store.h"
#include "engine/prefs/prefs_command.h"

#include "tests/engine/prefs/prefs_test_support.h"
#include "tests/engine/prefs/small_disk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test::hasPlayerValues;
using test::LogCapture;
using test::SmallDisk;
using test::writePlayerValues;

// Two sessions, so that prefs.db.bak holds the player's values too.
void seedPlayer(const fs::path& file) {
  // Each store here is a temporary that is destroyed at its semicolon, so the first session has
  // ended before the next statement opens the same file again.
  writePlayerValues(*PrefStore::open(file));
  PrefStore::open(file);
}

// Counts the entries directly inside the folder whose file name contains the part anywhere; each
// comparison adds 0 or 1. Subfolders are not searched, and a folder that cannot be opened throws.
int filesNamed(const fs::path& dir, std::string_view part) {
  int count = 0;
  for (const auto& e : fs::directory_iterator(dir)) count += e.path().filename().string().find(part) != std::string::npos;
  return count;
}

// One row of the table below. The loop runs before, opens the store, compares outcome and
// showsPlayerValues, runs play, looks for logHas, makes the disk well, then reopens and checks
// outcomeWhenWell and stored.
struct DiskCase {
  const char* name;
  std::function<void(SmallDisk&, const fs::path& file)> before;  // the files and the trouble before the start
  OpenOutcome outcome;
  bool showsPlayerValues;  // what the game reads at the start
  // Looked for only after play has returned, so the text may come from the open or from the
  // session. "saved again", for example, needs a flush that succeeds after a failed one.
  const char* logHas;
  // The session: it may fill or free the disk; returns whether its last flush stored.
  std::function<bool(SmallDisk&, PrefStore&)> play;
  OpenOutcome outcomeWhenWell;  // the next start once the disk is well
  std::function<bool(const PrefStore&)> stored;
};

// The session of the ReadOnly rows. It leaves coins at 5 in memory with the flush refused, so a
// row whose stored check is hasPlayerValues also proves that this 5 did not reach the file.
bool changeAndFlush(SmallDisk&, PrefStore& s) {
  s.setInt("coins", 5);
  const bool stored = s.flush();
  EXPECT_TRUE(s.cannotSave());
  EXPECT_TRUE(s.dirty()) << "a failed flush keeps what is pending";
  return stored;
}

TEST(PrefStoreSmallDisk, FullAndReadOnlyDisksLoseNothing) {
  const DiskCase cases[] = {
      {"a text larger than the disk is refused and later saves go through",
       [](SmallDisk&, const fs::path& f) { seedPlayer(f); }, OpenOutcome::Clean, true, "refused a text of 307200 bytes",
       [](SmallDisk&, PrefStore& s) {
         // 300 * 1024 is 307200 bytes, the number the log line must name. It exceeds both the 200
         // KiB disk and the store's own text limit, so it is refused when set, and the flush has
         // just coins to write.
         s.setString("decal1Name", std::string(300 * 1024, 'd'));
         s.setInt("coins", 2);
         return s.flush();
       },
       OpenOutcome::Clean,
       [](const PrefStore& s) { return s.getInt("coins") == 2 && !s.hasKey("decal1Name"); }},
      {"the disk fills during the session: the flush fails, keeps everything and stores it once there is room",
       [](SmallDisk&, const fs::path& f) { seedPlayer(f); }, OpenOutcome::Clean, true, "saved again",
       [](SmallDisk& disk, PrefStore& s) {
         disk.fill();
         s.setInt("coins", 2);
         // 61440 bytes stay under the store's text limit of 65536, so this text is accepted and
         // becomes pending. What stops it is the full disk, not the size check.
         s.setString("decal1Name", std::string(60 * 1024, 'd'));
         EXPECT_FALSE(s.flush());
         // The second failure shows that the first one did not drop the pending changes or turn
         // into a false success.
         EXPECT_FALSE(s.flush());
         EXPECT_TRUE(s.cannotSave());
         disk.release();
         const bool stored = s.flush();
         EXPECT_FALSE(s.cannotSave());
         return stored;
       },
       OpenOutcome::Clean,
       [](const PrefStore& s) { return s.getInt("coins") == 2 && s.getString("decal1Name").size() == 60 * 1024; }},
      {"a full disk with a whole store: read as it is, nothing saved",
       [](SmallDisk& disk, const fs::path& f) {
         // Seeding has to come first: both of its sessions need room to write the store and its
         // backup.
         seedPlayer(f);
         disk.fill();
       },
       OpenOutcome::ReadOnly, true, "progress will not be saved", changeAndFlush, OpenOutcome::Clean, hasPlayerValues},
      {"a read-only folder with a whole store: read as it is, nothing saved",
       [](SmallDisk& disk, const fs::path& f) {
         seedPlayer(f);
         ASSERT_TRUE(disk.setReadOnly(true));
       },
       OpenOutcome::ReadOnly, true, "progress will not be saved", changeAndFlush, OpenOutcome::Clean, hasPlayerValues},
      {"a read-only folder, the store missing: the backup is read",
       [](SmallDisk& disk, const fs::path& f) {
         seedPlayer(f);
         // The backup written by the second seeding session stays behind, and it is then the one
         // place that holds the player's values.
         fs::remove(f);
         ASSERT_TRUE(disk.setReadOnly(true));
       },
       OpenOutcome::ReadOnly, true, "is missing and cannot be replaced", changeAndFlush, OpenOutcome::RestoredBackup,
       hasPlayerValues},
      {"a read-only folder, the store damaged: the backup is read, the damaged file left for later",
       [](SmallDisk& disk, const fs::path& f) {
         seedPlayer(f);
         // Nine bytes of plain text are no SQLite database. They replace the store while the
         // folder can still be written; the backup beside it is untouched.
         test::writeFile(f, "coins=999");
         ASSERT_TRUE(disk.setReadOnly(true));
       },
       OpenOutcome::ReadOnly, true, "reading its backup", changeAndFlush, OpenOutcome::RestoredBackup, hasPlayerValues},
      {"a full disk, the store missing: the backup is read and kept",
       [](SmallDisk& disk, const fs::path& f) {
         seedPlayer(f);
         fs::remove(f);
         disk.fill();
       },
       OpenOutcome::ReadOnly, true, "cannot copy the backup", changeAndFlush, OpenOutcome::RestoredBackup,
       hasPlayerValues},
  };
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a file system of its own, so files or fill left by one row cannot affect the
    // next.
    SmallDisk disk(200);
    // GTEST_SKIP returns from the test function, so the remaining rows are skipped too.
    if (!disk.mounted()) GTEST_SKIP() << "cannot make a small file system here (" << disk.whyNot() << ")";
    const fs::path file = disk / "prefs.db";
    {
      // This capture ends with its block, before the one called log begins, so messages from
      // seeding cannot satisfy logHas by accident.
      LogCapture quiet;
      c.before(disk, file);
    }
    LogCapture log;
    {
      auto store = PrefStore::open(file);
      ASSERT_EQ(store->openOutcome(), c.outcome) << log.text();
      EXPECT_EQ(hasPlayerValues(*store), c.showsPlayerValues);
      EXPECT_EQ(store->cannotSave(), c.outcome == OpenOutcome::ReadOnly);
      const bool readOnly = c.outcome == OpenOutcome::ReadOnly;
      // A ReadOnly row must report that its last flush failed; a Clean row must end with a flush
      // that stored, even if earlier ones failed.
      EXPECT_EQ(c.play(disk, *store), !readOnly);
      EXPECT_THAT(log.text(), HasSubstr(c.logHas));
      // The disk is made well while the store is still open, so its destructor runs with room to
      // write. In the ReadOnly rows the reopened store must still show the player's values, so
      // neither the pending coins of 5 nor the deletion below may reach the file.
      disk.release();
      ASSERT_TRUE(disk.setReadOnly(false));
      if (readOnly) store->deleteAll();  // nothing to keep: the session could not save
    }
    // Counted before the next open, because restoring over a damaged store is allowed to put the
    // damaged file aside under such a name. Up to here even the damaged row must have left it in
    // place.
    EXPECT_EQ(filesNamed(disk.path(), ".corrupt-"), 0) << "a whole file was moved aside";
    EXPECT_EQ(filesNamed(disk.path(), ".new") + filesNamed(disk.path(), ".bak-tmp"), 0);
    auto again = PrefStore::open(file);
    EXPECT_EQ(again->openOutcome(), c.outcomeWhenWell) << log.text();
    EXPECT_TRUE(c.stored(*again)) << "coins " << again->getInt("coins");
  }
}

TEST(PrefStoreSmallDisk, ThePrefsCommandReadsAReadOnlyStore) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    // An empty text means that the error stream must stay empty.
    const char* errHas;
  };
  // The list is ordered by the bytes of the key: the capital S of SoundVol sorts before c, and
  // car1Color before coins because a comes before o. Status 1 covers both an absent key and a
  // refused write.
  const Case cases[] = {
      {{"list"}, 0, "SoundVol\tfloat\t0.5\ncar1Color\ttext\tred\ncoins\tint\t999\n", ""},
      {{"get", "coins"}, 0, "999\n", ""},
      {{"get", "absent"}, 1, "", "no key 'absent'"},
      {{"set", "coins", "int", "5"}, 1, "", "cannot be written"},
      {{"reset"}, 1, "", "cannot be written"},
  };
  SmallDisk disk(200);
  if (!disk.mounted()) GTEST_SKIP() << "cannot make a small file system here (" << disk.whyNot() << ")";
  const fs::path file = disk / "prefs.db";
  LogCapture quiet;
  seedPlayer(file);
  ASSERT_TRUE(disk.setReadOnly(true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::ostringstream out, err;
    EXPECT_EQ(runPrefsCommand(c.args, file, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    // HasSubstr with an empty text matches anything, so the rows that expect no error need the
    // exact comparison in the other branch.
    if (*c.errHas) {
      EXPECT_THAT(err.str(), HasSubstr(c.errHas));
    } else {
      EXPECT_EQ(err.str(), "");
    }
  }
  // With writing allowed again, an ordinary open must find the seeded values, which shows that the
  // refused set and reset changed nothing.
  ASSERT_TRUE(disk.setReadOnly(false));
  EXPECT_TRUE(hasPlayerValues(*PrefStore::open(file)));
}

}  // namespace
}  // namespace engine
