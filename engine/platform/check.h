// Checks for programming errors that must stop the process: a failed check
// logs "file:line: check failed (cond): message" to stderr and aborts, in
// every build type. Write the message as the fix, not the symptom.
#pragma once

#include <string_view>

namespace engine {

[[noreturn]] void checkFailed(const char* file, int line, const char* condition, std::string_view message);

}  // namespace engine

// The message is only evaluated when the check fails, so it may build a string.
#define VELKARO_CHECK(cond, msg)                                \
  do {                                                          \
    if (!(cond)) {                                              \
      ::engine::checkFailed(__FILE__, __LINE__, #cond, (msg));  \
    }                                                           \
  } while (0)
