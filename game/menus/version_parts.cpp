/*
 * Splits a dotted version text into integers and ranks two such lists. One bad part rejects the
 * whole text, so a caller does not receive half a version.
 */
#include "game/menus/version_parts.h"

#include <algorithm>
#include <charconv>

namespace game {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::vector<int>> versionParts(std::string_view text) {
  std::vector<int> parts;
  for (std::size_t from = 0;;) {
    const std::size_t dot = text.find('.', from);
    std::string_view part = trimmed(text.substr(from, dot == std::string_view::npos ? dot : dot - from));
    // from_chars accepts a leading minus but no plus, so the plus is removed first.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The end check catches trailing characters, as in "2b", where from_chars stops after the 2;
    // the empty check rejects "1..2" and "1.".
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    from = dot + 1;
  }
}

int compareVersions(const std::vector<int>& a, const std::vector<int>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const int x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace game
