/*
 * Runs one event binding: finds its operation by name, picks the argument and logs failures
 * instead of returning them.
 */
#include "engine/ui/ui_events.h"

#include <spdlog/spdlog.h>

namespace engine::detail {

void invokeBinding(const Callbacks::Binding& b, const Value& value) {
  const OperationInfo* op = registry().findOperation(b.operation);
  if (!op) {
    spdlog::error("binding names no operation '{}'", b.operation);
    return;
  }
  if (!op->classWide && !b.target) return;  // its target is gone: nothing to call
  std::vector<Value> args;
  // A fixed argument wins; the event's value goes only to an operation with exactly one parameter.
  if (!b.argument.isNone())
    args.push_back(b.argument);
  else if (op->params.size() == 1)
    args.push_back(value);
  CallResult r = callOperation(b.operation, b.target.get(), args);
  if (!r.ok) spdlog::error("binding {}: {}", b.operation, r.error);
}

}  // namespace engine::detail
