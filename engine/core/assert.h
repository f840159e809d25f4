// Programming-error checks. A failed check names the fix, logs it with the place and aborts:
// these guard misuse of an API, never runtime faults in data (those log once and go on).
#pragma once

namespace engine::detail {
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);
}

#define VELKARO_ASSERT(condition, message)                                              \
  do {                                                                                  \
    if (!(condition)) ::engine::detail::assertFailed(#condition, message, __FILE__, __LINE__); \
  } while (false)
