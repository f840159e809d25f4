/*
 * Checks the store's contract through its public calls: typed reads, change tracking, flushing,
 * refusal of oversized texts, and what a later session finds. Setters change the values in memory
 * and mark the store dirty, flush commits what is pending, and the destructor saves what is left,
 * so most disk tests write in one scope and reopen the same file in the next. Failures are
 * provoked with real system means, a file-size limit and a lock held by a child process. The last
 * test covers how the default path is chosen from the environment.
 */
#include "engine/prefs/pref_store.h"

#include "tests/engine/prefs/allocation_counter.h"
#include "tests/engine/prefs/prefs_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdint>
#include <limits>
#include <optional>

namespace engine {
namespace {

using test::LogCapture;
using test::TempDir;

// Compares floats by representation, because == calls +0 and -0 equal and a NaN unequal to itself.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

class PrefStoreFile : public ::testing::Test {
protected:
  // Starts a new session on the same file. The caller ends the previous one first, by closing its
  // scope or by reset(): in store = reopen() alone, the new store would open before the old one is
  // destroyed.
  std::unique_ptr<PrefStore> reopen() { return PrefStore::open(file_); }
  LogCapture quiet_;
  // Must be declared before file_, whose initializer uses it. Members are destroyed in reverse
  // order, so the folder goes before the log capture does.
  TempDir dir_;
  std::filesystem::path file_ = dir_ / "prefs.db";
};

TEST(PrefStore, ReadsTypedValuesAndGivesTheCallersDefaultOtherwise) {
  auto store = PrefStore::inMemory();
  store->setInt("coins", 1200);
  store->setFloat("musicVol", 0.25f);
  store->setString("car1Color", "red");

  EXPECT_EQ(store->getInt("coins", 7), 1200);
  EXPECT_EQ(store->getFloat("musicVol", 1.0f), 0.25f);
  EXPECT_EQ(store->getString("car1Color", "grey"), "red");

  // Absent keys and wrong-typed reads both give the caller's default, never a conversion.
  EXPECT_EQ(store->getInt("absent", 7), 7);
  EXPECT_EQ(store->getFloat("absent", 1.0f), 1.0f);
  EXPECT_EQ(store->getString("absent", "grey"), "grey");
  EXPECT_EQ(store->getFloat("coins", 1.0f), 1.0f);
  EXPECT_EQ(store->getString("coins", "none"), "none");
  // A fallback of -1 cannot be mistaken for a conversion: 0.25 truncated to int would give 0.
  EXPECT_EQ(store->getInt("musicVol", -1), -1);
  EXPECT_EQ(store->getInt("car1Color", -1), -1);
  EXPECT_EQ(store->getInt("absent"), 0);
  EXPECT_EQ(store->getString("absent"), "");

  // Writing another type replaces the key's type.
  store->setString("coins", "1200");
  // The text "1200" would parse as a number, yet an int read must still give the fallback.
  EXPECT_EQ(store->getInt("coins", -1), -1);
  EXPECT_EQ(store->getString("coins"), "1200");
  EXPECT_TRUE(store->hasKey("coins"));
  EXPECT_FALSE(store->hasKey("absent"));
}

TEST_F(PrefStoreFile, KeysAreExactAndCaseSensitiveOnDiskToo) {
  {
    auto store = reopen();
    ASSERT_EQ(store->openOutcome(), OpenOutcome::CreatedNew);
    store->setString("car1Color", "red");
    store->setString("car1color", "blue");
    store->setInt("wheel10Purchased", 1);
    store->setInt("wheel100Purchased", 0);
    store->setInt("wheel1", 5);
    // This flush puts wheel1 on disk, so the deletion that follows has to remove a stored entry,
    // not just cancel a pending write.
    ASSERT_TRUE(store->flush());
    store->deleteKey("wheel1");
    ASSERT_TRUE(store->flush());
  }
  auto store = reopen();
  EXPECT_EQ(store->openOutcome(), OpenOutcome::Clean);
  EXPECT_EQ(store->getString("car1Color"), "red");
  EXPECT_EQ(store->getString("car1color"), "blue");
  EXPECT_FALSE(store->hasKey("CAR1COLOR"));
  EXPECT_EQ(store->getInt("wheel10Purchased", -1), 1);
  EXPECT_EQ(store->getInt("wheel100Purchased", -1), 0);
  // wheel1 is a prefix of the two longer keys above, so its deletion must match the whole key and
  // leave them alone.
  EXPECT_FALSE(store->hasKey("wheel1"));
  EXPECT_FALSE(store->hasKey("wheel10"));
}

TEST_F(PrefStoreFile, UnchangedWritesCostNoIo) {
  auto store = reopen();
  // A NaN with extra bits set in its payload, so a store that replaced it with the standard NaN
  // would be noticed as well.
  const float nan = std::bit_cast<float>(0x7fc01234u);
  store->setInt("coins", 50);
  store->setFloat("SoundVol", 1.0f);
  store->setFloat("weird", nan);
  store->setFloat("negZero", -0.0f);
  store->setString("car0Color", "red");
  ASSERT_TRUE(store->dirty());
  ASSERT_TRUE(store->flush());
  // Five changed keys make one commit, and opening the store adds none to the count.
  ASSERT_EQ(store->commitCount(), 1u);

  // A slider writes its value every frame.
  for (int frame = 0; frame < 3; ++frame) {
    store->setInt("coins", 50);
    store->setFloat("SoundVol", 1.0f);
    store->setFloat("weird", nan);  // NaN != NaN, but the bits are the same
    store->setFloat("negZero", -0.0f);
    store->setString("car0Color", "red");
  }
  EXPECT_FALSE(store->dirty());
  // With nothing pending, flush reports success without a commit, so the count stays at 1.
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(store->commitCount(), 1u);

  // -0 == +0 as floats, but it is a different value to keep.
  store->setFloat("negZero", 0.0f);
  EXPECT_TRUE(store->dirty());
  // Deleting what is not there changes nothing either.
  store->deleteKey("absent");
  ASSERT_TRUE(store->flush());
  // The second commit comes from the changed sign of negZero. The absent key's deletion adds no
  // commit of its own.
  EXPECT_EQ(store->commitCount(), 2u);
  EXPECT_FALSE(store->dirty());
}

TEST(PrefStore, UnchangedWritesAndReadsDoNotAllocate) {
  auto store = PrefStore::inMemory();
  // Keys past the small-string buffer: building a std::string from them would allocate.
  const std::string names = "car1ColorOfTheBodyPaint|musicVolumeOfTheMenus|coinsEarnedInAllRaces";
  // The first key is 23 bytes long with a separator at 23, the second starts at 24 and is 21 long,
  // and the third starts at 46. The first two views are followed by '|' and not by a NUL, so code
  // that took them for C strings would read the wrong key.
  const std::string_view color = std::string_view(names).substr(0, 23);
  const std::string_view volume = std::string_view(names).substr(24, 21);
  const std::string_view coins = std::string_view(names).substr(46);
  store->setString(color, "crimson-metallic-paint-with-flakes");
  store->setFloat(volume, 0.5f);
  store->setInt(coins, 1200);
  // The first writes may allocate to store the keys and the text. They are done and flushed before
  // counting starts, so the loop meets unchanged values only.
  store->flush();

  test::AllocationCounter counter;
  int sum = 0;
  for (int frame = 0; frame < 100; ++frame) {
    store->setString(color, "crimson-metallic-paint-with-flakes");
    store->setFloat(volume, 0.5f);
    store->setInt(coins, 1200);
    // One round adds 1200 for the coins, 0 for 0.5 cut to an int, and 1 for the key that exists:
    // 1201, checked after the loop. Using the results also makes the reads count for something.
    sum += store->getInt(coins) + static_cast<int>(store->getFloat(volume)) + store->hasKey(color);
  }
  EXPECT_EQ(counter.count(), 0);
  EXPECT_FALSE(store->dirty());
  EXPECT_EQ(sum, 100 * 1201);
}

TEST_F(PrefStoreFile, FlushCommitsEverythingInOneTransactionAndReopenShowsItExactly) {
  // Exactly at the limit, 65536 bytes, which must still be accepted; the next test takes one byte
  // more.
  const std::string longText(kMaxPrefTextBytes, 'x');
  // The length is given because the constructor without it would stop at the NUL and keep just
  // "a".
  const std::string withNul("a\0b", 3);
  // A negative NaN whose quiet bit is clear. Widening it to double and back on common hardware
  // sets that bit and gives 0xffe00001, so the bit comparison after the reopen would expose such a
  // detour.
  const float nan = std::bit_cast<float>(0xffa00001u);
  {
    auto store = reopen();
    for (int i = 0; i < 200; ++i) store->setInt("k" + std::to_string(i), i);
    store->setInt("min", std::numeric_limits<int>::min());
    store->setInt("max", std::numeric_limits<int>::max());
    store->setFloat("nan", nan);
    store->setFloat("negZero", -0.0f);
    store->setFloat("tiny", std::numeric_limits<float>::denorm_min());
    store->setFloat("inf", -std::numeric_limits<float>::infinity());
    store->setString("empty", "");
    store->setString("long", longText);
    store->setString("nul", withNul);
    store->setString("utf8", "Grüße, 東京");
    store->setString("type", "text first");
    // Replaces a text that is still pending under the same key, so the commit must keep the later
    // type and value.
    store->setInt("type", 3);
    ASSERT_TRUE(store->flush());
    // More than 200 keys still make a single commit, so a kill cannot leave half of them saved.
    EXPECT_EQ(store->commitCount(), 1u);
    store->setInt("k0", 1000);  // left for the destructor to save
  }
  auto store = reopen();
  ASSERT_EQ(store->openOutcome(), OpenOutcome::Clean);
  EXPECT_FALSE(store->dirty());
  EXPECT_EQ(store->getInt("k0"), 1000);
  EXPECT_EQ(store->getInt("k199"), 199);
  EXPECT_EQ(store->getInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(store->getInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(bits(store->getFloat("nan")), bits(nan));
  EXPECT_EQ(bits(store->getFloat("negZero", 1.0f)), bits(-0.0f));
  EXPECT_EQ(store->getFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(store->getFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(store->hasKey("empty"));
  // The fallback differs from the stored value, so an empty text that had been taken for an absent
  // key would show up as "default".
  EXPECT_EQ(store->getString("empty", "default"), "");
  EXPECT_EQ(store->getString("long"), longText);
  EXPECT_EQ(store->getString("nul"), withNul);
  EXPECT_EQ(store->getString("utf8"), "Grüße, 東京");
  EXPECT_EQ(store->getInt("type"), 3);
  EXPECT_EQ(store->getString("type", "none"), "none");

  const auto entries = store->entries();
  // 200 numbered keys plus 11 others. Writing k0 again and writing type twice add no entries.
  ASSERT_EQ(entries.size(), 211u);
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; }));
  EXPECT_EQ(entries.front().key, "empty");
  EXPECT_EQ(entries.front().type, PrefType::Text);
}

// One value must never fill the disk and block every later save.
TEST_F(PrefStoreFile, ATextOverTheLimitIsRefusedAndTheKeyKeepsItsValue) {
  // One byte over the limit, 65537, the number the log line must name.
  const std::string tooLong(kMaxPrefTextBytes + 1, 'd');
  {
    auto store = reopen();
    store->setString("decal1Name", "flames");
    // No flush here: the store's destructor saves both values when the scope ends.
    store->setInt("coins", 1);
  }
  auto store = reopen();
  LogCapture log;
  store->setString("decal1Name", tooLong);
  // The key holds an int. A refused text must leave both its value and its type, or the getInt
  // below would give the fallback.
  store->setString("coins", tooLong);
  store->setString("absent", tooLong);
  // The text differs from the first refused one, so a log that told repeats apart by size or
  // content would print a fourth line.
  store->setString("decal1Name", tooLong + "d");  // a key is logged once
  EXPECT_FALSE(store->dirty());
  EXPECT_EQ(store->getString("decal1Name"), "flames");
  EXPECT_EQ(store->getInt("coins"), 1);
  EXPECT_FALSE(store->hasKey("absent"));
  // ElementsAre wants exactly these three lines in this order, so an extra line for the repeated
  // key fails the test.
  EXPECT_THAT(log.lines(), ::testing::ElementsAre(::testing::HasSubstr("refused a text of 65537 bytes for 'decal1Name'"),
                                                   ::testing::HasSubstr("for 'coins'"),
                                                   ::testing::HasSubstr("for 'absent'")));
  store->setInt("coins", 2);  // later saves go through
  ASSERT_TRUE(store->flush());
  // Closes the first session before the next statement opens the file; assignment alone would
  // overlap the two.
  store.reset();
  store = reopen();
  EXPECT_EQ(store->getInt("coins"), 2);
  EXPECT_EQ(store->getString("decal1Name"), "flames");
}

TEST_F(PrefStoreFile, DeletionsSurviveReopen) {
  {
    auto store = reopen();
    store->setInt("a", 1);
    store->setInt("b", 2);
    store->setInt("c", 3);
    ASSERT_TRUE(store->flush());
    store->deleteKey("b");
    // The deletion gets a commit of its own, after b was already stored by the flush before.
    ASSERT_TRUE(store->flush());
  }
  {
    auto store = reopen();
    EXPECT_FALSE(store->hasKey("b"));
    EXPECT_EQ(store->getInt("a"), 1);
    // Forgets a and c in memory at once, while the file keeps them until the flush. That commit
    // has to delete before it writes, or the wipe would take the new d with it.
    store->deleteAll();
    EXPECT_FALSE(store->hasKey("a"));
    store->setInt("d", 4);  // written after the wipe, in the same commit
    ASSERT_TRUE(store->flush());
  }
  {
    auto store = reopen();
    // Just d may remain: a and c went with the wipe, and b was deleted a session earlier.
    ASSERT_EQ(store->entries().size(), 1u);
    EXPECT_EQ(store->getInt("d"), 4);
    store->deleteAll();
    ASSERT_TRUE(store->flush());
  }
  EXPECT_TRUE(reopen()->entries().empty());
}

// A file-size limit makes every write past it fail as a full disk would.
class FileSizeLimit {
public:
  // The limit holds for the whole process, so an instance should live only around the writes that
  // are meant to fail. Files that stay below the limit can still be written.
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit fails
    // with EFBIG and the store gets an error it can handle.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without privileges.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the old handler returns, so no write in between can raise a
    // signal that would end the test.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(PrefStoreFile, FailedFlushLogsOnceAndKeepsTheChangesForARetry) {
  { reopen()->setInt("coins", 10); }
  auto store = reopen();  // the -wal starts empty
  // 65536 bytes, just within the text limit, so the store accepts it, yet sixteen times the 4096
  // bytes a file may have below.
  const std::string bigDecal(64 * 1024, 'd');
  LogCapture log;
  {
    FileSizeLimit diskFull(4096);
    store->setInt("coins", 20);
    store->setString("decal1Name", bigDecal);
    EXPECT_FALSE(store->flush());
    // The second failure must return false as well but log nothing, since the check below wants
    // exactly one line.
    EXPECT_FALSE(store->flush());
  }
  EXPECT_THAT(log.lines(), ::testing::ElementsAre(::testing::HasSubstr("could not save")));
  EXPECT_TRUE(store->dirty());
  EXPECT_TRUE(store->cannotSave());
  EXPECT_EQ(store->getInt("coins"), 20);
  EXPECT_EQ(store->commitCount(), 0u);

  // No setter has run since the failures, so this flush can succeed and be complete only if the
  // store kept its pending changes.
  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(store->dirty());
  EXPECT_FALSE(store->cannotSave());
  EXPECT_THAT(log.lines().back(), ::testing::HasSubstr("saved again"));
  store.reset();
  store = reopen();
  EXPECT_EQ(store->openOutcome(), OpenOutcome::Clean);
  EXPECT_EQ(store->getInt("coins"), 20);
  EXPECT_EQ(store->getString("decal1Name"), bigDecal);
}

// Another process holding the file's write lock (the lock range SQLite uses) must not
// make a good store look damaged; this session just cannot save.
TEST_F(PrefStoreFile, AStoreLockedByAnotherProcessIsLeftAloneAndNothingIsSilentlyLost) {
  { reopen()->setInt("coins", 1200); }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The lock must belong to another process: fcntl locks of one process do not conflict with each
  // other, so a lock taken here would not stop the store.
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = ::open(file_.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // SQLite's lock bytes start at 1 GiB: one pending byte, one reserved byte and 510 shared
    // bytes, which makes the 512 locked here. A lock may lie beyond the end of the file, so the
    // small store need not reach that far.
    lock.l_start = 0x40000000;  // SQLite's pending, reserved and shared lock bytes
    lock.l_len = 512;
    // F_SETLK returns at once instead of waiting, so a failure to open or lock is reported as 'n'
    // and stops the parent's test.
    const char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    [[maybe_unused]] auto sent = write(ready[1], &ok, 1);
    // Keeps the child alive, and with it the lock, which the system drops when the process ends.
    pause();
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried to take the lock, so the store below cannot be opened too
  // early.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  {
    LogCapture log;
    auto store = reopen();
    // Unavailable, not a restore or a new store: the file is sound, and this session works from
    // memory without the saved coins.
    EXPECT_EQ(store->openOutcome(), OpenOutcome::Unavailable) << log.text();
    EXPECT_FALSE(store->hasKey("coins"));
    store->setInt("coins", 5);
    EXPECT_EQ(store->getInt("coins"), 5);
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->dirty());
    EXPECT_TRUE(store->cannotSave());
    EXPECT_THAT(log.text(), ::testing::HasSubstr("cannot be used"));
  }
  // Comes after the store's scope has closed, so the save its destructor attempts meets the lock
  // too and the 5 cannot replace the stored 1200.
  kill(holder, SIGKILL);
  // Waits until the child is really gone and its lock released; otherwise the reopen below could
  // still find the file locked.
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
  }
  auto store = reopen();
  EXPECT_EQ(store->openOutcome(), OpenOutcome::Clean);
  EXPECT_EQ(store->getInt("coins"), 1200);
}

TEST(PrefStore, InMemoryStoreFlushesToNowhere) {
  auto store = PrefStore::inMemory();
  EXPECT_EQ(store->openOutcome(), OpenOutcome::CreatedNew);
  store->setInt("coins", 1);
  // Without a file a flush still succeeds and clears the dirty mark, unlike the locked store
  // above, which stays dirty and reports that it cannot save.
  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(store->dirty());
  EXPECT_FALSE(store->cannotSave());
  EXPECT_EQ(store->getInt("coins"), 1);
  EXPECT_TRUE(store->path().empty());
}

// Sets one environment variable for a scope and puts the earlier state back afterwards, including
// the state of not being set. A null value unsets the variable. The environment belongs to the
// whole process, so nothing else may read or change it meanwhile.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may become invalid
    // once setenv or unsetenv runs.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
  // Not copied, so the name must outlive the object; the string literals used below do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultPrefsPath, FollowsXdgThenHomeAndTheDataDirWins) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::filesystem::path> dataDir;
    std::filesystem::path expected;
  };
  // An unset, empty or relative XDG_DATA_HOME falls back to HOME. A given data directory wins over
  // both and gets no velkaro folder. With none of the three, the path is empty.
  const Case cases[] = {
      {"/xdg", "/home/p", std::nullopt, "/xdg/velkaro/prefs.db"},
      {nullptr, "/home/p", std::nullopt, "/home/p/.local/share/velkaro/prefs.db"},
      {"", "/home/p", std::nullopt, "/home/p/.local/share/velkaro/prefs.db"},
      {"relative/xdg", "/home/p", std::nullopt, "/home/p/.local/share/velkaro/prefs.db"},
      {"/xdg", "/home/p", "/saves", "/saves/prefs.db"},
      {nullptr, nullptr, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // Both variables are set anew for each row and restored at the end of its round, so no row
    // depends on the one before or on the machine's own settings.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(defaultPrefsPath(c.dataDir), c.expected) << (c.xdg ? c.xdg : "(no xdg)");
  }
}

}  // namespace
}  // namespace engine
