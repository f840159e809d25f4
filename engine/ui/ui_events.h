// Bindings that carry a value, like engine::IntEvent: a slider's new value (FloatEvent), an input
// field's text at the end of an edit (StringEvent). A binding set in scene data ("Class.op" on a
// target) with no fixed argument receives the event's value; listeners added at run time follow.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

namespace detail {
// Calls a binding with its fixed argument, or with `value` when it has none and takes one.
void invokeBinding(const Callbacks::Binding& binding, const Value& value);
}  // namespace detail

template <class T>
class ValueEvent {
public:
  void add(Ref<Object> target, std::string operation, Value fixedArgument = {}) {
    bindings_.push_back({target, std::move(operation), std::move(fixedArgument)});
  }
  void addListener(std::function<void(const T&)> listener) { listeners_.push_back(std::move(listener)); }
  void removeAllListeners() { listeners_.clear(); }
  bool empty() const { return bindings_.empty() && listeners_.empty(); }
  void invoke(const T& value) const {
    auto bindings = bindings_;  // a handler may change the lists it was called from
    auto listeners = listeners_;
    const Value v(value);
    for (const auto& b : bindings) detail::invokeBinding(b, v);
    for (const auto& l : listeners) l(value);
  }

private:
  std::vector<Callbacks::Binding> bindings_;
  std::vector<std::function<void(const T&)>> listeners_;
};

using FloatEvent = ValueEvent<float>;
using StringEvent = ValueEvent<std::string>;

}  // namespace engine
