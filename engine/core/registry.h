// The registry of names: operations callable by name (delayed calls, button bindings in scene data,
// automation scripts) and values readable and writable by name ("GameControllerScript.timeLeft").
//
// Each class registers itself next to its definition, one line per operation or field:
//
//   VELKARO_REGISTER(ButtonsScript) {
//     r.value("Levels", &ButtonsScript::Levels);        // a process-wide (class-wide) value
//     r.field("controlmode", &ButtonsScript::controlmode);  // a field of each component
//     r.op("LoadLevl", &ButtonsScript::LoadLevl);      // an operation; args: int, float, bool, text, object
//   }
//
// A field or operation of a component class acts on one component: the caller picks it (a
// binding's target), or scripts take the first active component of the class.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {

enum class ValueType { None, Bool, Int, Float, Text, Object };
std::string_view valueTypeName(ValueType type);

// A value passed by name: nothing, a flag, a 32-bit int, a float, a text or an object reference.
class Value {
public:
  Value() = default;
  Value(bool b) : v_(b) {}
  Value(int i) : v_(i) {}
  Value(float f) : v_(f) {}
  Value(double d) : v_(float(d)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Ref<Object> o) : v_(o) {}
  Value(Object* o) : v_(Ref<Object>(o)) {}

  ValueType type() const { return ValueType(v_.index()); }
  bool isNone() const { return v_.index() == 0; }
  bool asBool() const { return std::get<bool>(v_); }
  int asInt() const { return std::get<int>(v_); }
  float asFloat() const { return type() == ValueType::Int ? float(std::get<int>(v_)) : std::get<float>(v_); }
  const std::string& asText() const { return std::get<std::string>(v_); }
  Object* asObject() const { return std::get<Ref<Object>>(v_).get(); }

private:
  std::variant<std::monostate, bool, int, float, std::string, Ref<Object>> v_;
};

struct CallResult {
  bool ok = true;
  std::string error;
  Value result;
};

struct OperationInfo {
  std::vector<ValueType> params;
  bool classWide = false;  // needs no component
  std::function<CallResult(Object* self, std::span<const Value> args)> call;
};

struct FieldInfo {
  ValueType type = ValueType::None;
  bool processWide = false;  // a class-wide value, not a field of each component
  bool writable = true;
  std::function<Value(const Object* self)> get;
  std::function<void(Object* self, const Value&)> set;
};

struct ClassInfo {
  std::string name;
  bool isComponent = false;
  std::function<bool(const Object*)> isInstance;
  std::map<std::string, OperationInfo, std::less<>> operations;
  std::map<std::string, FieldInfo, std::less<>> fields;
};

class Registry {
public:
  ClassInfo& addClass(std::string name);
  const ClassInfo* findClass(std::string_view name) const;
  // "Class.member" split and looked up.
  const OperationInfo* findOperation(std::string_view qualified, const ClassInfo** owner = nullptr) const;
  const FieldInfo* findField(std::string_view qualified, const ClassInfo** owner = nullptr) const;
  const std::map<std::string, ClassInfo, std::less<>>& classes() const { return classes_; }

private:
  std::map<std::string, ClassInfo, std::less<>> classes_;
};

// The process-wide table of registered classes (type metadata, filled at start-up).
Registry& registry();

// Splits "Class.member"; false when there is no dot.
bool splitQualifiedName(std::string_view qualified, std::string_view& cls, std::string_view& member);

// The component a by-name call on `cls` acts on when the caller names none: the first active one in
// the loaded scenes, else the first inactive one; null when the scene has none.
Component* firstComponentOfClass(const ClassInfo& cls);
// What a by-name member of `cls` acts on for a target: the target itself when it is one, else a
// component of the class on the target's object (or the object of a component target).
Object* memberTarget(Object* target, const ClassInfo& cls);

// Calls "Class.op" on `target` (a component of that class, or an object carrying one; ignored for
// class-wide operations).
CallResult callOperation(std::string_view qualified, Object* target, std::span<const Value> args);

namespace detail {

template <class T> struct ArgTraits;
template <> struct ArgTraits<int> {
  static constexpr ValueType type = ValueType::Int;
  static bool accepts(const Value& v) { return v.type() == ValueType::Int; }
  static int get(const Value& v) { return v.asInt(); }
};
template <> struct ArgTraits<float> {
  static constexpr ValueType type = ValueType::Float;
  static bool accepts(const Value& v) { return v.type() == ValueType::Float || v.type() == ValueType::Int; }
  static float get(const Value& v) { return v.asFloat(); }
};
template <> struct ArgTraits<bool> {
  static constexpr ValueType type = ValueType::Bool;
  static bool accepts(const Value& v) { return v.type() == ValueType::Bool; }
  static bool get(const Value& v) { return v.asBool(); }
};
template <> struct ArgTraits<std::string> {
  static constexpr ValueType type = ValueType::Text;
  static bool accepts(const Value& v) { return v.type() == ValueType::Text; }
  static std::string get(const Value& v) { return v.asText(); }
};
template <> struct ArgTraits<std::string_view> : ArgTraits<std::string> {
  static std::string_view get(const Value& v) { return v.asText(); }
};

// An object reference converts to the parameter's type: the object itself, or the first component
// of that type on it.
template <class T>
T* objectAs(Object* o) {
  if (!o) return nullptr;
  if (auto* t = dynamic_cast<T*>(o)) return t;
  if constexpr (std::is_base_of_v<Component, T>) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->getComponent<T>();
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject()->getComponent<T>();
  }
  if constexpr (std::is_same_v<T, GameObject>) {
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
  }
  return nullptr;
}
template <class T>
  requires std::is_base_of_v<Object, T>
struct ArgTraits<T*> {
  static constexpr ValueType type = ValueType::Object;
  static bool accepts(const Value& v) { return v.type() == ValueType::Object; }
  static T* get(const Value& v) { return objectAs<T>(v.asObject()); }
};
template <class T>
struct ArgTraits<Ref<T>> : ArgTraits<T*> {
  static Ref<T> get(const Value& v) { return Ref<T>(objectAs<T>(v.asObject())); }
};

template <class T> using Bare = std::remove_cvref_t<T>;

template <class R>
Value toValue(R&& r) {
  using B = Bare<R>;
  if constexpr (std::is_same_v<B, int> || std::is_same_v<B, float> || std::is_same_v<B, bool> ||
                std::is_same_v<B, std::string>)
    return Value(std::forward<R>(r));
  else if constexpr (std::is_same_v<B, double>)
    return Value(float(r));
  else if constexpr (std::is_pointer_v<B>)
    return Value(static_cast<Object*>(r));
  else
    return Value(Ref<Object>(r.get()));
}

template <class... A, std::size_t... I>
std::optional<std::string> checkArgs(std::span<const Value> args, std::index_sequence<I...>) {
  if (args.size() != sizeof...(A))
    return "takes " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size());
  std::optional<std::string> error;
  ((error || ArgTraits<Bare<A>>::accepts(args[I]) ||
    (error = "argument " + std::to_string(I + 1) + " must be " +
             std::string(valueTypeName(ArgTraits<Bare<A>>::type)), false)),
   ...);
  return error;
}

template <class... A, class F, std::size_t... I>
CallResult invokeIndexed(F& f, std::span<const Value> args, std::index_sequence<I...> seq) {
  if (auto error = checkArgs<A...>(args, seq)) return {false, *error, {}};
  using R = decltype(f(ArgTraits<Bare<A>>::get(args[I])...));
  if constexpr (std::is_void_v<R>) {
    f(ArgTraits<Bare<A>>::get(args[I])...);
    return {};
  } else {
    return {true, {}, toValue(f(ArgTraits<Bare<A>>::get(args[I])...))};
  }
}

template <class... A, class F>
CallResult invokeWith(F&& f, std::span<const Value> args) {
  return invokeIndexed<A...>(f, args, std::index_sequence_for<A...>{});
}

template <class T> struct FieldTraits : ArgTraits<T> {
  static Value read(const T& t) { return toValue(t); }
  static void write(T& t, const Value& v) { t = ArgTraits<T>::get(v); }
};

}  // namespace detail

template <class C>
class ClassRegistrar {
public:
  explicit ClassRegistrar(ClassInfo& info) : info_(info) {}

  // A process-wide value held in a class-wide member.
  template <class T>
  ClassRegistrar& value(std::string_view name, T* variable) {
    FieldInfo f;
    f.type = detail::ArgTraits<T>::type;
    f.processWide = true;
    f.get = [variable](const Object*) { return detail::FieldTraits<T>::read(*variable); };
    f.set = [variable](Object*, const Value& v) { detail::FieldTraits<T>::write(*variable, v); };
    info_.fields.insert_or_assign(std::string(name), std::move(f));
    return *this;
  }
  // A process-wide value behind a getter and a setter (pass nullptr for read-only).
  template <class T>
  ClassRegistrar& value(std::string_view name, T (*getter)()) {
    value(name, getter, static_cast<void (*)(T)>(nullptr));
    return *this;
  }
  template <class T>
  ClassRegistrar& value(std::string_view name, T (*getter)(), void (*setter)(T)) {
    FieldInfo f;
    f.type = detail::ArgTraits<T>::type;
    f.processWide = true;
    f.writable = setter != nullptr;
    f.get = [getter](const Object*) { return detail::toValue(getter()); };
    f.set = [setter](Object*, const Value& v) { setter(detail::ArgTraits<T>::get(v)); };
    info_.fields.insert_or_assign(std::string(name), std::move(f));
    return *this;
  }
  // A field of each component of the class.
  template <class T>
  ClassRegistrar& field(std::string_view name, T C::*member) {
    static_assert(std::is_base_of_v<Object, C>, "field(): only objects have per-object fields");
    FieldInfo f;
    f.type = detail::ArgTraits<T>::type;
    f.get = [member](const Object* self) {
      return detail::FieldTraits<T>::read(static_cast<const C*>(self)->*member);
    };
    f.set = [member](Object* self, const Value& v) {
      detail::FieldTraits<T>::write(static_cast<C*>(self)->*member, v);
    };
    info_.fields.insert_or_assign(std::string(name), std::move(f));
    return *this;
  }
  template <class R, class... A>
  ClassRegistrar& op(std::string_view name, R (C::*method)(A...)) {
    OperationInfo o;
    o.params = {detail::ArgTraits<detail::Bare<A>>::type...};
    o.call = [method](Object* self, std::span<const Value> args) {
      C* c = static_cast<C*>(self);
      return detail::invokeWith<A...>(
          [c, method](auto&&... a) { return (c->*method)(std::forward<decltype(a)>(a)...); }, args);
    };
    info_.operations.insert_or_assign(std::string(name), std::move(o));
    return *this;
  }
  template <class R, class... A>
  ClassRegistrar& op(std::string_view name, R (*fn)(A...)) {
    OperationInfo o;
    o.params = {detail::ArgTraits<detail::Bare<A>>::type...};
    o.classWide = true;
    o.call = [fn](Object*, std::span<const Value> args) {
      return detail::invokeWith<A...>(
          [fn](auto&&... a) { return fn(std::forward<decltype(a)>(a)...); }, args);
    };
    info_.operations.insert_or_assign(std::string(name), std::move(o));
    return *this;
  }

private:
  ClassInfo& info_;
};

template <class C>
bool registerClass(std::string_view name, void (*fill)(ClassRegistrar<C>&)) {
  ClassInfo& info = registry().addClass(std::string(name));
  info.isComponent = std::is_base_of_v<Component, C>;
  info.isInstance = [](const Object* o) {
    if constexpr (std::is_polymorphic_v<C> && std::is_base_of_v<Object, C>)
      return dynamic_cast<const C*>(o) != nullptr;
    else
      return (void)o, false;
  };
  ClassRegistrar<C> r(info);
  fill(r);
  return true;
}

#define VELKARO_REGISTER(Class)                                                          \
  static void velkaroRegister_##Class(::engine::ClassRegistrar<Class>& r);               \
  [[maybe_unused]] static const bool velkaroRegistered_##Class =                         \
      ::engine::registerClass<Class>(#Class, &velkaroRegister_##Class);                  \
  static void velkaroRegister_##Class([[maybe_unused]] ::engine::ClassRegistrar<Class>& r)

// A list of calls set in scene data, like a button's click list. Each binding names an operation
// ("ButtonsScript.LoadLevl") on a target with a fixed argument; listeners added at run time follow.
class Callbacks {
public:
  void add(Ref<Object> target, std::string operation, Value argument = {});
  void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void removeAllListeners() { listeners_.clear(); }
  void invoke() const;
  bool empty() const { return bindings_.empty() && listeners_.empty(); }
  struct Binding {
    Ref<Object> target;
    std::string operation;
    Value argument;
  };
  const std::vector<Binding>& bindings() const { return bindings_; }

private:
  std::vector<Binding> bindings_;
  std::vector<std::function<void()>> listeners_;
};

// An event that carries one int (a slider's value, a selection). A binding without a fixed argument
// receives the event's int.
class IntEvent {
public:
  void add(Ref<Object> target, std::string operation, Value fixedArgument = {});
  void addListener(std::function<void(int)> listener) { listeners_.push_back(std::move(listener)); }
  void removeAllListeners() { listeners_.clear(); }
  void invoke(int value) const;
  bool empty() const { return bindings_.empty() && listeners_.empty(); }

private:
  std::vector<Callbacks::Binding> bindings_;
  std::vector<std::function<void(int)>> listeners_;
};

}  // namespace engine
