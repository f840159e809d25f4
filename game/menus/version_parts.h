// Version texts as the store gives them: dotted decimal parts ("1.2", "1.0.3"), each an int,
// white space around a part allowed. Compared part by part from the left, missing parts as 0.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace game {

// The parts of a version text, or nullopt when one is not a decimal integer that fits an int.
std::optional<std::vector<int>> versionParts(std::string_view text);
// -1, 0 or 1 as a is below, equal to or above b.
int compareVersions(const std::vector<int>& a, const std::vector<int>& b);

}  // namespace game
