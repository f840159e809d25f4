// Programming-error checks. A failed check logs "file:line: check failed: condition" and the
// message to stderr and aborts, in every build type: these guard misuse of an API, never runtime
// faults in data (those log once and go on). Write the message as the fix, not the symptom; it is
// only evaluated when the check fails, so it may build a string.
#pragma once

#include <string_view>

namespace engine::detail {
[[noreturn]] void assertFailed(const char* condition, std::string_view message, const char* file, int line);
}

#define VELKARO_ASSERT(condition, message)                                                     \
  do {                                                                                         \
    if (!(condition)) ::engine::detail::assertFailed(#condition, (message), __FILE__, __LINE__); \
  } while (false)
