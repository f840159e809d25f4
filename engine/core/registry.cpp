/*
 * Stores operations and fields under class names and runs calls given as text. A "Class.member"
 * name is split and looked up, the target is narrowed to an instance of that class, and the stored
 * function converts the arguments and makes the call. Callbacks and IntEvent hold lists of such
 * calls and replay them through callBinding, which logs a failure instead of returning it.
 */
#include "engine/core/registry.h"

#include <spdlog/spdlog.h>

#include "engine/core/engine.h"
#include "engine/core/queries.h"

namespace engine {

std::string_view valueTypeName(ValueType type) {
  switch (type) {
    case ValueType::None: return "nothing";
    case ValueType::Bool: return "a flag";
    case ValueType::Int: return "an int";
    case ValueType::Float: return "a number";
    case ValueType::Text: return "a text";
    case ValueType::Object: return "an object";
    case ValueType::List: return "a list";
    case ValueType::Record: return "a record";
  }
  return "?";
}

Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

// Built on first use, because registrations run from static initializers in other source files,
// whose order is not fixed.
Registry& registry() {
  static Registry table;
  return table;
}

ClassInfo& Registry::addClass(std::string name) {
  // The key is copied from the name, which leaves it intact to be moved into the entry afterwards.
  // A name added twice yields the same entry, and map references stay valid as more classes
  // arrive.
  auto [it, inserted] = classes_.try_emplace(name);
  if (inserted) it->second.name = std::move(name);
  return it->second;
}

const ClassInfo* Registry::findClass(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

bool splitQualifiedName(std::string_view qualified, std::string_view& cls, std::string_view& member) {
  // Splits at the last dot, so "A.B.c" gives "A.B" and "c". Names such as ".c" or "A." fail, and
  // the outputs are then left untouched. The parts are views into the caller's text.
  std::size_t dot = qualified.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == qualified.size()) return false;
  cls = qualified.substr(0, dot);
  member = qualified.substr(dot + 1);
  return true;
}

const OperationInfo* Registry::findOperation(std::string_view qualified, const ClassInfo** owner) const {
  std::string_view cls, member;
  if (!splitQualifiedName(qualified, cls, member)) return nullptr;
  const ClassInfo* info = findClass(cls);
  if (!info) return nullptr;
  auto it = info->operations.find(member);
  if (it == info->operations.end()) return nullptr;
  // The owner is written only on success, so callers should initialize it themselves.
  if (owner) *owner = info;
  return &it->second;
}

const FieldInfo* Registry::findField(std::string_view qualified, const ClassInfo** owner) const {
  std::string_view cls, member;
  if (!splitQualifiedName(qualified, cls, member)) return nullptr;
  const ClassInfo* info = findClass(cls);
  if (!info) return nullptr;
  auto it = info->fields.find(member);
  if (it == info->fields.end()) return nullptr;
  if (owner) *owner = info;
  return &it->second;
}

// Inactive components are visited too: the first is remembered as a fallback while the search goes
// on for an active one. Returning false from the visitor ends the search.
Component* firstComponentOfClass(const ClassInfo& cls) {
  if (!cls.isComponent) return nullptr;
  Component* firstActive = nullptr;
  Component* firstInactive = nullptr;
  forEachComponentOfType<Component>(true, [&](Component* c) {
    if (!cls.isInstance(c)) return true;
    if (c->isActiveAndEnabled()) {
      firstActive = c;
      return false;
    }
    if (!firstInactive) firstInactive = c;
    return true;
  });
  return firstActive ? firstActive : firstInactive;
}

// Tries the target itself, then its game object, then that object's components in order. A Slider
// binding aimed at a sibling component therefore still reaches the Slider, and with several of the
// class the first one is used.
Object* memberTarget(Object* target, const ClassInfo& cls) {
  if (!target) return nullptr;
  if (cls.isInstance(target)) return target;
  GameObject* go = dynamic_cast<GameObject*>(target);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(target)) go = c->gameObject();
  if (!go) return nullptr;
  if (cls.isInstance(go)) return go;
  for (auto& c : go->components())
    if (cls.isInstance(c.get())) return c.get();
  return nullptr;
}

CallResult callOperation(std::string_view qualified, Object* target, std::span<const Value> args) {
  const ClassInfo* cls = nullptr;
  const OperationInfo* op = registry().findOperation(qualified, &cls);
  if (!op) return {false, "no operation " + std::string(qualified), {}};
  // Class-wide operations skip the target search, so a null target is fine for them.
  if (op->classWide) return op->call(nullptr, args);
  Object* self = memberTarget(target, *cls);
  if (!self) return {false, std::string(qualified) + ": the target has no " + cls->name, {}};
  return op->call(self, args);
}

void Callbacks::add(Ref<Object> target, std::string operation, Value argument) {
  bindings_.push_back({target, std::move(operation), std::move(argument)});
}

namespace {
// A fixed argument wins over the event's value. The event's value is passed only to operations
// with exactly one parameter, so an operation without parameters can still be bound to an
// IntEvent; with two or more, the argument count check fails and is logged.
void callBinding(const Callbacks::Binding& b, const Value* dynamicArgument) {
  const OperationInfo* op = registry().findOperation(b.operation);
  if (!op) {
    spdlog::error("binding names no operation '{}'", b.operation);
    return;
  }
  Object* target = b.target.get();
  if (!op->classWide && !target) return;  // its target is gone: nothing to call
  std::vector<Value> args;
  if (!b.argument.isNone())
    args.push_back(b.argument);
  else if (dynamicArgument && op->params.size() == 1)
    args.push_back(*dynamicArgument);
  CallResult r = callOperation(b.operation, target, args);
  if (!r.ok) spdlog::error("binding {}: {}", b.operation, r.error);
}
}  // namespace

void Callbacks::invoke() const {
  // Copies: a handler may change the list it was called from.
  auto bindings = bindings_;
  auto listeners = listeners_;
  for (const Binding& b : bindings) callBinding(b, nullptr);
  for (const auto& l : listeners) l();
}

void IntEvent::add(Ref<Object> target, std::string operation, Value fixedArgument) {
  bindings_.push_back({target, std::move(operation), std::move(fixedArgument)});
}

// Works on copies of both lists, so handlers may add or remove entries; such changes take effect
// from the next invoke. Bindings run before listeners.
void IntEvent::invoke(int value) const {
  auto bindings = bindings_;
  auto listeners = listeners_;
  Value v(value);
  for (const auto& b : bindings) callBinding(b, &v);
  for (const auto& l : listeners) l(value);
}

// The name in the macro becomes the class key, so this is called as "GameObject.SetActive". A
// component passed as target resolves to its game object.
VELKARO_REGISTER(GameObject) {
  r.op("SetActive", &GameObject::setActive);
}

}  // namespace engine
