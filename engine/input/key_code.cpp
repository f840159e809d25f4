/*
 * Expands the shared key list into a name table whose entry i names KeyCode(i), so code to name is
 * an index and name to code a linear search.
 */
#include "engine/input/key_code.h"

#include <array>
#include <cctype>

namespace engine {

namespace {
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
#define VELKARO_KEY_NAME(name, text) text,
    VELKARO_KEY_CODES(VELKARO_KEY_NAME)
#undef VELKARO_KEY_NAME
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // A plain char may be negative, which std::tolower does not accept, hence the casts to unsigned
  // char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

std::optional<KeyCode> keyFromName(std::string_view name) {
  for (int i = 0; i < kKeyCodeCount; ++i)
    if (equalsIgnoringCase(kNames[std::size_t(i)], name)) return KeyCode(i);
  return std::nullopt;
}

std::string_view keyName(KeyCode key) {
  const int i = int(key);
  return i >= 0 && i < kKeyCodeCount ? kNames[std::size_t(i)] : std::string_view{};
}

}  // namespace engine
