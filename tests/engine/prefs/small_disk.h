// A small file system the test makes: a tmpfs of a given size, mounted in a mount namespace
// of the test process's own, so nothing outside sees it and it goes with the process. As root
// the process unshares its mount namespace; otherwise it tries a user namespace of its own.
// Where neither is allowed (a container without the rights), mounted() is false and
// whyNot() says why; the injected write failures of pref_store_test.cpp still run there.
#pragma once

#include "tests/engine/prefs/prefs_test_support.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace engine::test {

namespace detail {

inline bool writeProcFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// Once per process: a private mount namespace, or the reason there is none.
inline const std::string& ownMountNamespace() {
  static const std::string failure = [] {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
      if (!writeProcFile("/proc/self/setgroups", "deny") ||
          !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return std::string("cannot map the user into its namespace");
      }
    }
    // Mounts made here must not reach the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("making / private: ") + std::strerror(errno);
    }
    return std::string();
  }();
  return failure;
}

}  // namespace detail

class SmallDisk {
public:
  explicit SmallDisk(std::size_t kibibytes) {
    whyNot_ = detail::ownMountNamespace();
    if (!whyNot_.empty()) return;
    options_ = "size=" + std::to_string(kibibytes) + "k,mode=0777";
    if (::mount("velkaro-test", dir_.path().c_str(), "tmpfs", 0, options_.c_str()) != 0) {
      whyNot_ = std::string("mount: ") + std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted()) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return whyNot_.empty(); }
  const std::string& whyNot() const { return whyNot_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

  // Takes every free byte; release() gives them back.
  void fill() {
    const int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    for (std::size_t size = block.size() / 2; fd >= 0 && size > 0; size /= 2) {
      while (::write(fd, block.data(), size) > 0) {
      }
    }
    if (fd >= 0) ::close(fd);
  }
  void release() {
    std::error_code ec;
    std::filesystem::remove(dir_ / "filler", ec);
  }
  bool setReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount(nullptr, dir_.path().c_str(), nullptr, flags, options_.c_str()) == 0;
  }

private:
  TempDir dir_;
  std::string options_;
  std::string whyNot_;
};

// For the tests that kill: a kill leaves the page cache as it was, so they see on a tmpfs what
// they would see on a disk, without waiting for the disk at every sync (which made them
// slow, and let a child reach few flushes before its kill). While it lives, the TempDirs
// made go to a tmpfs of the test's own, where one can be mounted.
class ScratchInMemory {
public:
  ScratchInMemory() {
    if (!disk_.mounted()) return;
    if (const char* root = std::getenv("VELKARO_TEST_TMP")) saved_ = root;
    ::setenv("VELKARO_TEST_TMP", disk_.path().c_str(), 1);
  }
  ~ScratchInMemory() {
    if (!disk_.mounted()) return;
    saved_ ? ::setenv("VELKARO_TEST_TMP", saved_->c_str(), 1) : ::unsetenv("VELKARO_TEST_TMP");
  }
  ScratchInMemory(const ScratchInMemory&) = delete;
  ScratchInMemory& operator=(const ScratchInMemory&) = delete;

private:
  SmallDisk disk_{512 * 1024};
  std::optional<std::string> saved_;
};

}  // namespace engine::test
