/*
 * Keeps one list of reset actions, filled as values enrol and run in that order to restore them.
 */
#include "game/state/process_values.h"

#include <vector>

namespace game {

namespace {
std::vector<std::function<void()>>& resets() {
  // Built on first use, because values enrol during static initialisation, when a plain global
  // might not exist yet.
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

bool detail::enrolProcessWideValue(std::string_view owner, std::string_view name, engine::FieldInfo field,
                                   std::function<void()> reset) {
  engine::registry().addClass(std::string(owner)).fields.insert_or_assign(std::string(name), std::move(field));
  resets().push_back(std::move(reset));
  return true;
}

bool detail::enrolProcessReset(std::function<void()> reset) {
  resets().push_back(std::move(reset));
  return true;
}

void resetProcessWideValues() {
  for (const auto& reset : resets()) reset();
}

}  // namespace game
