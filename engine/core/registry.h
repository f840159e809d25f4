// The registry of names: operations callable by name (delayed calls, button bindings in scene data,
// automation scripts) and values readable and writable by name ("Time.timeScale", "Slider.value").
//
// Each class registers itself next to its definition, one line per member or operation:
//
//   VELKARO_REGISTER(Slider) {
//     r.field("value", &Slider::value);         // a member of each component
//     r.op("SetValue", &Slider::setValue);      // an operation
//   }
//   VELKARO_REGISTER(Time) {
//     r.value("timeScale", &Time::timeScale, &Time::setTimeScale);  // a process-wide value
//   }
//
// Members, arguments and results of any type with ValueTraits (value.h) pass by name: numbers,
// flags, texts, objects, vectors, rotations, lists, curves, assets, records. A member whose type is
// read-only by name (a template) registers read-only. A field or operation of a component class acts
// on one component: the caller picks it (a binding's target), or scripts take the first active
// component of the class.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"

namespace engine {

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
  std::string expected;      // what a write takes ("[x, y, z]")
  bool processWide = false;  // a class-wide value, not a field of each component
  bool writable = true;
  std::function<Value(const Object* self)> get;
  // False when the value does not fit (see `expected`); unset when read-only.
  std::function<bool(Object* self, const Value&)> set;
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

template <class T> using Bare = std::remove_cvref_t<T>;

// Converts every argument (the error names the first that does not fit), then calls.
template <class... A, class F, std::size_t... I>
CallResult invokeIndexed(F& f, std::span<const Value> args, std::index_sequence<I...>) {
  if (args.size() != sizeof...(A))
    return {false, "takes " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size()), {}};
  std::tuple<Bare<A>...> converted;
  std::string error;
  ((error.empty() && !ValueTraits<Bare<A>>::fromValue(args[I], std::get<I>(converted)) &&
    (error = "argument " + std::to_string(I + 1) + " must be " + ValueTraits<Bare<A>>::expected(), true)),
   ...);
  if (!error.empty()) return {false, error, {}};
  using R = decltype(f(std::get<I>(converted)...));
  if constexpr (std::is_void_v<R>) {
    f(std::get<I>(converted)...);
    return {};
  } else {
    return {true, {}, ValueTraits<Bare<R>>::toValue(f(std::get<I>(converted)...))};
  }
}

template <class... A, class F>
OperationInfo operation(bool classWide, F f) {
  OperationInfo o;
  o.params = {ValueTraits<Bare<A>>::type...};
  o.classWide = classWide;
  o.call = [f](Object* self, std::span<const Value> args) {
    auto bound = [&](auto&&... a) { return f(self, std::forward<decltype(a)>(a)...); };
    return invokeIndexed<A...>(bound, args, std::index_sequence_for<A...>{});
  };
  return o;
}

// A member read through `at(self)`, a reference to where it lives.
template <class T, class At>
FieldInfo fieldAt(bool processWide, At at) {
  FieldInfo f;
  f.type = ValueTraits<T>::type;
  f.expected = ValueTraits<T>::expected();
  f.processWide = processWide;
  f.get = [at](const Object* self) { return ValueTraits<T>::toValue(at(const_cast<Object*>(self))); };
  if constexpr (Writable<T>)
    f.set = [at](Object* self, const Value& v) { return ValueTraits<T>::fromValue(v, at(self)); };
  f.writable = bool(f.set);
  return f;
}

}  // namespace detail

// A process-wide value held in a variable (a class-wide member).
template <class T>
FieldInfo processWideField(T* variable) {
  return detail::fieldAt<T>(true, [variable](Object*) -> T& { return *variable; });
}

template <class C>
class ClassRegistrar {
public:
  explicit ClassRegistrar(ClassInfo& info) : info_(info) {}

  // A process-wide value held in a class-wide member.
  template <class T>
  ClassRegistrar& value(std::string_view name, T* variable) {
    return add(name, processWideField(variable));
  }
  // A member of the class's single instance (C::instance(), a settings asset).
  template <class T>
    requires requires { { C::instance() } -> std::same_as<C&>; }
  ClassRegistrar& value(std::string_view name, T C::*member) {
    return add(name, detail::fieldAt<T>(true, [member](Object*) -> T& { return C::instance().*member; }));
  }
  // A process-wide value behind a getter and a setter (or a getter alone: read-only).
  template <class T>
  ClassRegistrar& value(std::string_view name, T (*getter)()) {
    FieldInfo f;
    f.type = ValueTraits<T>::type;
    f.expected = ValueTraits<T>::expected();
    f.processWide = true;
    f.writable = false;
    f.get = [getter](const Object*) { return ValueTraits<T>::toValue(getter()); };
    return add(name, std::move(f));
  }
  template <class T>
  ClassRegistrar& value(std::string_view name, T (*getter)(), void (*setter)(T)) {
    value(name, getter);
    FieldInfo& f = info_.fields.at(std::string(name));
    f.writable = true;
    f.set = [setter](Object*, const Value& v) {
      T t{};
      if (!ValueTraits<T>::fromValue(v, t)) return false;
      setter(t);
      return true;
    };
    return *this;
  }
  // A field of each component of the class.
  template <class T>
  ClassRegistrar& field(std::string_view name, T C::*member) {
    static_assert(std::is_base_of_v<Object, C>, "field(): only objects have per-object fields; "
                                                "a settings asset registers value() with C::instance()");
    return add(name,
               detail::fieldAt<T>(false, [member](Object* self) -> T& { return static_cast<C*>(self)->*member; }));
  }
  template <class R, class... A>
  ClassRegistrar& op(std::string_view name, R (C::*method)(A...)) {
    return addOp(name, detail::operation<A...>(false, [method](Object* self, auto&&... a) {
                   return (static_cast<C*>(self)->*method)(std::forward<decltype(a)>(a)...);
                 }));
  }
  template <class R, class... A>
  ClassRegistrar& op(std::string_view name, R (C::*method)(A...) const) {
    return addOp(name, detail::operation<A...>(false, [method](Object* self, auto&&... a) {
                   return (static_cast<const C*>(self)->*method)(std::forward<decltype(a)>(a)...);
                 }));
  }
  template <class R, class... A>
  ClassRegistrar& op(std::string_view name, R (*fn)(A...)) {
    return addOp(name, detail::operation<A...>(true, [fn](Object*, auto&&... a) {
                   return fn(std::forward<decltype(a)>(a)...);
                 }));
  }

private:
  ClassRegistrar& add(std::string_view name, FieldInfo f) {
    info_.fields.insert_or_assign(std::string(name), std::move(f));
    return *this;
  }
  ClassRegistrar& addOp(std::string_view name, OperationInfo o) {
    info_.operations.insert_or_assign(std::string(name), std::move(o));
    return *this;
  }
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
// ("ChaseCamera.ChangeCamera") on a target with a fixed argument; listeners added at run time follow.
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
