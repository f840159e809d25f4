// parseFlatJsonObject: reads a reply that is one flat JSON object, e.g. {"msg":"Success","n":3}.
// Values come back as text: strings as they are, numbers as written (integers in decimal),
// true/false as "true"/"false", null as "". Anything else (a nested object or array, a top
// level that is not an object, broken JSON, trailing text) gives nullopt. Duplicate keys: the
// last wins.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::optional<std::map<std::string, std::string>> parseFlatJsonObject(std::string_view text);

}  // namespace engine
