// Kills a piece of work before each of its steps in turn: the work runs in a child process
// under ptrace, and the child is killed (SIGKILL) at the entry of its n-th system call that
// can change a file (an open, a write, a sync, a rename, a removal, a truncation, a copy), so
// that the system call never runs. Run with n = 1, 2, … until the work finishes: every state a
// kill can leave on disk is then seen once.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace engine::test {

inline bool changesFiles(long nr) {
  switch (nr) {
#ifdef SYS_open
    case SYS_open: case SYS_creat: case SYS_rename: case SYS_unlink: case SYS_mkdir: case SYS_rmdir:
    case SYS_link: case SYS_truncate:
#endif
    case SYS_openat: case SYS_write: case SYS_pwrite64: case SYS_writev: case SYS_pwritev: case SYS_pwritev2:
    case SYS_fsync: case SYS_fdatasync: case SYS_renameat: case SYS_renameat2: case SYS_unlinkat:
    case SYS_ftruncate: case SYS_fallocate: case SYS_copy_file_range: case SYS_sendfile: case SYS_mkdirat:
    case SYS_linkat:
      return true;
    default:
      return false;
  }
}

enum class StepRun { Killed, Finished, Failed };

// Runs `work` in a child and kills it before its `killAt`-th step (from 1). The child ends
// with _exit(0) after the work, so nothing runs that a kill would not have skipped.
inline StepRun runKilledAtStep(const std::function<void()>& work, int killAt) {
  const pid_t pid = ::fork();
  if (pid < 0) return StepRun::Failed;
  if (pid == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    work();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return StepRun::Failed;
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  int steps = 0;
  long deliver = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(deliver));
    deliver = 0;
    if (::waitpid(pid, &status, 0) != pid) return StepRun::Failed;
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? StepRun::Finished : StepRun::Failed;
    if (WIFSIGNALED(status)) return StepRun::Failed;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(status);  // the child's own signal: pass it on
      continue;
    }
    __ptrace_syscall_info info{};
    ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info);
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY && changesFiles(static_cast<long>(info.entry.nr)) &&
        ++steps == killAt) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return StepRun::Killed;
    }
  }
}

}  // namespace engine::test
