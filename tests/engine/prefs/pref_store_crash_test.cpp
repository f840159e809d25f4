// Kill -9 at random moments: a forked child writes and flushes in a loop and reports
// each commit after flush() returned; the parent kills it, reopens the store and expects
// a clean store holding exactly the last acknowledged commit, or the one in flight, with
// its -wal and without it.
#include "engine/prefs/pref_store.h"

#include "tests/engine/prefs/prefs_test_support.h"
#include "tests/engine/prefs/small_disk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <thread>

// Each fork copies the page tables of all the memory the parent has touched; with
// AddressSanitizer most of that is its quarantine of freed blocks (256 MB by default),
// which made the sanitizer run of this test several times slower.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 1000;
constexpr int kSlots = 8;
constexpr std::int32_t kReady = -1;  // first message: the child has opened the store
constexpr std::int32_t kBadOpen = -2;

// One commit touches several keys, so a torn transaction would show as keys that disagree.
void writeCommit(PrefStore& s, int n) {
  s.setInt("commit", n);
  for (int i = 0; i < kSlots; ++i) s.setInt("slot" + std::to_string(i), n);
  s.setFloat("half", static_cast<float>(n) * 0.5f);
  // Lengths vary so that rows move between pages and spill onto overflow pages.
  s.setString("text", std::string(static_cast<std::size_t>(n * 37 % 6000), static_cast<char>('a' + n % 26)));
  if (n % 7 == 0) s.deleteKey("sometimes");
  else s.setInt("sometimes", n);
}

void expectCommit(const PrefStore& s, int n) {
  ASSERT_EQ(s.getInt("commit"), n);
  for (int i = 0; i < kSlots; ++i) ASSERT_EQ(s.getInt("slot" + std::to_string(i)), n) << "slot " << i;
  ASSERT_EQ(s.getFloat("half"), static_cast<float>(n) * 0.5f);
  ASSERT_EQ(s.getString("text"),
            std::string(static_cast<std::size_t>(n * 37 % 6000), static_cast<char>('a' + n % 26)));
  ASSERT_EQ(s.hasKey("sometimes"), n % 7 != 0);
}

void sendInt(int fd, std::int32_t v) {
  [[maybe_unused]] const auto written = ::write(fd, &v, sizeof v);
}

[[noreturn]] void childLoop(const fs::path& file, int ackFd) {
  auto store = PrefStore::open(file);
  sendInt(ackFd, store->openOutcome() == OpenOutcome::Clean ? kReady : kBadOpen);
  for (int n = store->getInt("commit") + 1;; ++n) {
    writeCommit(*store, n);
    if (!store->flush()) ::_exit(3);
    sendInt(ackFd, n);
  }
}

class Child {
public:
  explicit Child(const fs::path& file) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      childLoop(file, fds[1]);
    }
    ::close(fds[1]);
    readFd_ = fds[0];
  }
  ~Child() {
    kill();
    if (readFd_ >= 0) ::close(readFd_);
  }
  bool started() const { return pid_ > 0; }

  std::int32_t readOne() {
    std::int32_t v = 0;
    return ::read(readFd_, &v, sizeof v) == sizeof v ? v : kBadOpen;
  }

  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    killedBySignal_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    pid_ = -1;
  }
  bool killedBySignal() const { return killedBySignal_; }

  // Everything the child sent before it died.
  std::vector<std::int32_t> drain() {
    std::vector<std::int32_t> messages;
    std::int32_t v = 0;
    while (::read(readFd_, &v, sizeof v) == sizeof v) messages.push_back(v);
    return messages;
  }

private:
  pid_t pid_ = -1;
  int readFd_ = -1;
  bool killedBySignal_ = false;
};

TEST(PrefStoreCrash, KillAtRandomMomentsNeverLosesAnAcknowledgedCommit) {
  test::ScratchInMemory memory;
  test::LogCapture quiet;
  test::TempDir dir;
  const fs::path file = dir / "prefs.db";
  {
    auto store = PrefStore::open(file);
    writeCommit(*store, 0);
    ASSERT_TRUE(store->flush());
  }

  std::mt19937 random(777);
  // Log-uniform from 1 us to 20 ms: kills land in open, backup, writes and fsyncs alike.
  std::uniform_real_distribution<double> logDelay(0.0, std::log(20'000.0));
  std::bernoulli_distribution fromFork(0.2);
  int lastAcked = 0, reopens = 0, inFlightLanded = 0, killedBeforeReady = 0, backupChecks = 0;
  int walLostHeld = 0, walLostTorn = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::int32_t> messages;
    // Mostly time the kill from a ready child; sometimes from the fork, to hit the open
    // and its backup refresh.
    const bool killEarly = fromFork(random);
    {
      Child child(file);
      ASSERT_TRUE(child.started());
      if (!killEarly) {
        const std::int32_t first = child.readOne();
        ASSERT_EQ(first, kReady) << "the child did not open a clean store";
        messages.push_back(first);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(std::exp(logDelay(random)))));
      child.kill();
      ASSERT_TRUE(child.killedBySignal()) << "the child died on its own";
      for (std::int32_t m : child.drain()) messages.push_back(m);
    }
    if (messages.empty()) ++killedBeforeReady;
    int acked = lastAcked;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (i == 0) {
        ASSERT_EQ(messages[0], kReady) << "the child did not open a clean store";
        ++reopens;
        continue;
      }
      ASSERT_EQ(messages[i], acked + 1) << "acknowledgements out of order";
      acked = messages[i];
    }

    if (killEarly) {
      // A kill while the backup is refreshed must leave the previous backup whole.
      test::TempDir restoreDir;
      fs::copy_file(fs::path(file.string() + ".bak"), restoreDir / "prefs.db");
      auto fromBackup = PrefStore::open(restoreDir / "prefs.db");
      ASSERT_EQ(fromBackup->openOutcome(), OpenOutcome::Clean);
      ASSERT_NO_FATAL_FAILURE(expectCommit(*fromBackup, fromBackup->getInt("commit")));
      ++backupChecks;
    }

    if (round % 4 == 0) {
      // Without its -wal the file alone holds every acknowledged commit, unless the kill came
      // while a flush was moving its commit into the file: then the torn file is caught.
      // (Every fourth round: each check is one more open.)
      test::TempDir lostWal;
      fs::copy_file(file, lostWal / "prefs.db");
      fs::copy_file(fs::path(file.string() + ".bak"), lostWal / "prefs.db.bak");
      auto withoutWal = PrefStore::open(lostWal / "prefs.db");
      if (withoutWal->openOutcome() == OpenOutcome::RestoredBackup) {
        ++walLostTorn;
      } else {
        ASSERT_EQ(withoutWal->openOutcome(), OpenOutcome::Clean);
        const int held = withoutWal->getInt("commit");
        ASSERT_TRUE(held == acked || held == acked + 1) << "without the -wal: commit " << held << ", acknowledged " << acked;
        ASSERT_NO_FATAL_FAILURE(expectCommit(*withoutWal, held));
        ++walLostHeld;
      }
    }

    auto store = PrefStore::open(file);
    ++reopens;
    ASSERT_EQ(store->openOutcome(), OpenOutcome::Clean);
    const int stored = store->getInt("commit");
    ASSERT_TRUE(stored == acked || stored == acked + 1)
        << "stored commit " << stored << ", last acknowledged " << acked;
    ASSERT_NO_FATAL_FAILURE(expectCommit(*store, stored));
    inFlightLanded += stored == acked + 1;
    lastAcked = stored;
  }

  std::cout << "[ crash ] " << kKills << " kills, " << reopens << " clean reopens, " << lastAcked
            << " commits, " << inFlightLanded << " in-flight commits landed, " << killedBeforeReady
            << " kills before the child was ready, " << backupChecks << " backups checked; with the -wal lost, "
            << walLostHeld << " reopens held the acknowledged commit, " << walLostTorn
            << " caught a file torn while a commit was moved into it\n";
}

}  // namespace
}  // namespace engine
