// Values passed by name (registered members, operation arguments and results, script prints):
// nothing, a flag, a 32-bit int, a float, a text, an object reference, a list of values or a
// record of named values. A C++ type travels as one of them through its ValueTraits:
//
//   Vector3 (0, 1, 2)         -> [0, 1, 2]           a list of three numbers
//   Quaternion                -> [ex, ey, ez]        its Euler angles in degrees
//   Matrix4x4                 -> [[m00, m01, m02, m03], ...]   its four rows
//   std::vector<float>        -> [36.7, 73.3, ...]
//   Ref<CarWheel>, Transform* -> the object          (scripts print its path from the scene root)
//   std::shared_ptr<clip>     -> "engine_on"         an asset by its name (assetsByName)
//   WheelFrictionCurve        -> {"extremumSlip": 0.2, ...}   a record (RecordTraits below)
//   an enum                   -> its number          (RWD is 1)
//
// Types without traits do not compile when registered: add a specialisation beside the type.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

enum class ValueType { None, Bool, Int, Float, Text, Object, List, Record };
std::string_view valueTypeName(ValueType type);

class Value;
struct NamedValue;
using ValueList = std::vector<Value>;
using ValueRecord = std::vector<NamedValue>;  // in the order of the members

class Value {
public:
  // Defined below NamedValue: clang builds the variant's constructors where they are defined, and
  // they need every alternative complete.
  Value();
  Value(bool b);
  Value(int i);
  Value(float f);
  Value(double d);
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s);
  Value(Ref<Object> o);
  Value(Object* o);
  Value(ValueList list);
  Value(ValueRecord record);
  // Out of line: inlined copies of the lists' variant draw false uninitialised-use warnings.
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();

  ValueType type() const { return ValueType(v_.index()); }
  bool isNone() const { return v_.index() == 0; }
  bool isNumber() const { return type() == ValueType::Int || type() == ValueType::Float; }
  bool asBool() const { return std::get<bool>(v_); }
  int asInt() const { return std::get<int>(v_); }
  float asFloat() const { return type() == ValueType::Int ? float(std::get<int>(v_)) : std::get<float>(v_); }
  const std::string& asText() const { return std::get<std::string>(v_); }
  Object* asObject() const { return std::get<Ref<Object>>(v_).get(); }
  const ValueList& asList() const { return std::get<ValueList>(v_); }
  const ValueRecord& asRecord() const { return std::get<ValueRecord>(v_); }

private:
  std::variant<std::monostate, bool, int, float, std::string, Ref<Object>, ValueList, ValueRecord> v_;
};

struct NamedValue {
  std::string name;
  Value value;
};

inline Value::Value() = default;
inline Value::Value(bool b) : v_(b) {}
inline Value::Value(int i) : v_(i) {}
inline Value::Value(float f) : v_(f) {}
inline Value::Value(double d) : v_(float(d)) {}
inline Value::Value(const char* s) : v_(std::string(s)) {}
inline Value::Value(std::string s) : v_(std::move(s)) {}
inline Value::Value(std::string_view s) : v_(std::string(s)) {}
inline Value::Value(Ref<Object> o) : v_(o) {}
inline Value::Value(Object* o) : v_(Ref<Object>(o)) {}
inline Value::Value(ValueList list) : v_(std::move(list)) {}
inline Value::Value(ValueRecord record) : v_(std::move(record)) {}

// How T travels by name. A specialisation gives:
//   static constexpr ValueType type;               the kind of Value it travels as
//   static std::string expected();                 what a caller passes ("[x, y, z]"), for messages
//   static Value toValue(const T&);
//   static bool fromValue(const Value&, T& out);   false when the value does not fit; absent for
//                                                  kinds that are read-only by name (templates)
template <class T> struct ValueTraits;

template <class T>
concept Passable = requires(const T& t) {
  { ValueTraits<T>::toValue(t) } -> std::same_as<Value>;
};
template <class T>
concept Writable = requires(const Value& v, T& t) {
  { ValueTraits<T>::fromValue(v, t) } -> std::same_as<bool>;
};

// Flags, ints, numbers and texts travel as themselves; an int is accepted where a number is wanted.
template <class T, ValueType kind>
struct ScalarTraits {
  static constexpr ValueType type = kind;
  static Value toValue(const T& t) { return Value(t); }
  static bool fromValue(const Value& v, T& out) {
    if (kind == ValueType::Float ? !v.isNumber() : v.type() != kind) return false;
    if constexpr (kind == ValueType::Bool)
      out = v.asBool();
    else if constexpr (kind == ValueType::Int)
      out = v.asInt();
    else if constexpr (kind == ValueType::Float)
      out = T(v.asFloat());
    else
      out = T(v.asText());
    return true;
  }
};

template <> struct ValueTraits<bool> : ScalarTraits<bool, ValueType::Bool> {
  static std::string expected() { return "a flag"; }
};
template <> struct ValueTraits<int> : ScalarTraits<int, ValueType::Int> {
  static std::string expected() { return "an int"; }
};
template <> struct ValueTraits<float> : ScalarTraits<float, ValueType::Float> {
  static std::string expected() { return "a number"; }
};
template <> struct ValueTraits<double> : ScalarTraits<double, ValueType::Float> {
  static std::string expected() { return "a number"; }
};
template <> struct ValueTraits<std::string> : ScalarTraits<std::string, ValueType::Text> {
  static std::string expected() { return "a text"; }
};
// An argument only: views the caller's text for the duration of the call.
template <> struct ValueTraits<std::string_view> : ScalarTraits<std::string_view, ValueType::Text> {
  static std::string expected() { return "a text"; }
};

template <class T>
  requires std::is_enum_v<T>
struct ValueTraits<T> {
  static constexpr ValueType type = ValueType::Int;
  static std::string expected() { return "an int (the choice's number)"; }
  static Value toValue(T e) { return int(e); }
  static bool fromValue(const Value& v, T& out) {
    if (v.type() != ValueType::Int) return false;
    out = T(v.asInt());
    return true;
  }
};

// A small vector of floats travels as a list of its numbers, in member order.
template <class T, auto... members>
struct NumbersTraits {
  static constexpr ValueType type = ValueType::List;
  static Value toValue(const T& t) { return ValueList{Value(t.*members)...}; }
  static bool fromValue(const Value& v, T& out) {
    if (v.type() != ValueType::List || v.asList().size() != sizeof...(members)) return false;
    for (const Value& x : v.asList())
      if (!x.isNumber()) return false;
    std::size_t i = 0;
    ((out.*members = v.asList()[i++].asFloat()), ...);
    return true;
  }
};

template <> struct ValueTraits<Vector2> : NumbersTraits<Vector2, &Vector2::x, &Vector2::y> {
  static std::string expected() { return "[x, y]"; }
};
template <> struct ValueTraits<Vector3> : NumbersTraits<Vector3, &Vector3::x, &Vector3::y, &Vector3::z> {
  static std::string expected() { return "[x, y, z]"; }
};
template <> struct ValueTraits<Vector4> : NumbersTraits<Vector4, &Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w> {
  static std::string expected() { return "[x, y, z, w]"; }
};
template <> struct ValueTraits<Color> : NumbersTraits<Color, &Color::r, &Color::g, &Color::b, &Color::a> {
  static std::string expected() { return "[r, g, b, a]"; }
};
// A rotation travels as its Euler angles, degrees.
template <> struct ValueTraits<Quaternion> {
  static constexpr ValueType type = ValueType::List;
  static std::string expected() { return "[ex, ey, ez] (Euler angles, degrees)"; }
  static Value toValue(const Quaternion& q) { return ValueTraits<Vector3>::toValue(q.eulerAngles()); }
  static bool fromValue(const Value& v, Quaternion& out) {
    Vector3 e;
    if (!ValueTraits<Vector3>::fromValue(v, e)) return false;
    out = Quaternion::euler(e);
    return true;
  }
};

// A 4x4 matrix travels as its four rows: [[m00, m01, m02, m03], ...].
template <> struct ValueTraits<Matrix4x4> {
  static constexpr ValueType type = ValueType::List;
  static std::string expected() { return "four rows of four numbers"; }
  static Value toValue(const Matrix4x4& m) {
    ValueList rows;
    for (int r = 0; r < 4; ++r) rows.push_back(ValueTraits<Vector4>::toValue(m.getRow(r)));
    return rows;
  }
  static bool fromValue(const Value& v, Matrix4x4& out) {
    if (v.type() != ValueType::List || v.asList().size() != 4) return false;
    Matrix4x4 m;
    for (int r = 0; r < 4; ++r) {
      Vector4 row;
      if (!ValueTraits<Vector4>::fromValue(v.asList()[std::size_t(r)], row)) return false;
      m.setRow(r, row);
    }
    out = m;
    return true;
  }
};

namespace detail {
// An object reference converts to the wanted type: the object itself, or the first component of
// that type on it (a component's object, for GameObject).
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
}  // namespace detail

// Objects and components: null, or an object that is (or carries) a T.
template <class T>
  requires std::is_base_of_v<Object, T>
struct ValueTraits<T*> {
  static constexpr ValueType type = ValueType::Object;
  static std::string expected() { return "an object"; }
  static Value toValue(const T* t) { return Value(const_cast<Object*>(static_cast<const Object*>(t))); }
  static bool fromValue(const Value& v, T*& out) {
    if (v.isNone()) return out = nullptr, true;
    if (v.type() != ValueType::Object) return false;
    out = detail::objectAs<T>(v.asObject());
    return out != nullptr || v.asObject() == nullptr;
  }
};
template <class T>
struct ValueTraits<Ref<T>> {
  static constexpr ValueType type = ValueType::Object;
  static std::string expected() { return "an object"; }
  static Value toValue(const Ref<T>& r) { return ValueTraits<T*>::toValue(r.get()); }
  static bool fromValue(const Value& v, Ref<T>& out) {
    T* t = nullptr;
    if (!ValueTraits<T*>::fromValue(v, t)) return false;
    out = t;
    return true;
  }
};

// Where the assets of type T are found by name when a member is written (the game's clips and
// ground materials); while unset, no asset of T is known by name.
template <class T>
std::function<std::shared_ptr<T>(std::string_view name)>& assetsByName() {
  static std::function<std::shared_ptr<T>(std::string_view)> find;
  return find;
}

// An asset held by pointer (a clip, a material, a texture): its name, null when unset; written by
// the name of a known asset.
template <class T>
concept NamedAsset = requires(const T& t) { std::string(t.name()); } || requires(const T& t) { std::string(t.name); };
template <class T>
  requires NamedAsset<T>
struct ValueTraits<std::shared_ptr<T>> {
  static constexpr ValueType type = ValueType::Text;
  static std::string expected() { return "the name of a known asset, or null"; }
  static Value toValue(const std::shared_ptr<T>& asset) {
    if (!asset) return {};
    if constexpr (requires { std::string(asset->name()); })
      return std::string(asset->name());
    else
      return std::string(asset->name);
  }
  static bool fromValue(const Value& v, std::shared_ptr<T>& out) {
    if (v.isNone()) return out.reset(), true;
    if (v.type() != ValueType::Text || !assetsByName<T>()) return false;
    std::shared_ptr<T> asset = assetsByName<T>()(v.asText());
    if (!asset) return false;
    out = std::move(asset);
    return true;
  }
};

// A template held by value (an emitter or a mesh to copy), named by its `name` member; read-only.
template <class T>
struct NamedTemplateTraits {
  static constexpr ValueType type = ValueType::Text;
  static std::string expected() { return "a template's name"; }
  static Value toValue(const T& t) { return t.name; }
};

template <class T>
struct ValueTraits<std::vector<T>> {
  static constexpr ValueType type = ValueType::List;
  static std::string expected() { return "a list of " + ValueTraits<T>::expected(); }
  static Value toValue(const std::vector<T>& items) {
    ValueList list;
    list.reserve(items.size());
    for (const T& t : items) list.push_back(ValueTraits<T>::toValue(t));
    return list;
  }
  static bool fromValue(const Value& v, std::vector<T>& out)
    requires Writable<T>
  {
    if (v.type() != ValueType::List) return false;
    std::vector<T> items(v.asList().size());
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!ValueTraits<T>::fromValue(v.asList()[i], items[i])) return false;
    out = std::move(items);
    return true;
  }
};

// Null when empty.
template <class T>
struct ValueTraits<std::optional<T>> {
  static constexpr ValueType type = ValueTraits<T>::type;
  static std::string expected() { return ValueTraits<T>::expected() + " or null"; }
  static Value toValue(const std::optional<T>& o) { return o ? ValueTraits<T>::toValue(*o) : Value(); }
  static bool fromValue(const Value& v, std::optional<T>& out)
    requires Writable<T>
  {
    if (v.isNone()) return out.reset(), true;
    T t = out.value_or(T{});
    if (!ValueTraits<T>::fromValue(v, t)) return false;
    out = std::move(t);
    return true;
  }
};

// Records: a plain struct travels as its members by name. A specialisation derives from
// RecordTraits and lists them:
//
//   template <> struct ValueTraits<Bounds> : RecordTraits<Bounds> {
//     static constexpr auto members = std::tuple{recordMember("center", &Bounds::center), ...};
//   };
//
// Writing a record sets the members it names and keeps the others; an unknown name does not fit.
template <class S, class M>
struct RecordMember {
  std::string_view name;
  M S::*member;
};
template <class S, class M>
constexpr RecordMember<S, M> recordMember(std::string_view name, M S::*member) {
  return {name, member};
}

template <class S>
struct RecordTraits {
  static constexpr ValueType type = ValueType::Record;
  static std::string expected() {
    std::string names;
    std::apply([&](const auto&... m) { ((names += (names.empty() ? "" : ", ") + std::string(m.name)), ...); },
               ValueTraits<S>::members);
    return "a record {" + names + "}";
  }
  static Value toValue(const S& s) {
    ValueRecord record;
    std::apply([&](const auto&... m) { (record.push_back({std::string(m.name), memberValue(m, s)}), ...); },
               ValueTraits<S>::members);
    return record;
  }
  static bool fromValue(const Value& v, S& out) {
    if (v.type() != ValueType::Record) return false;
    S s = out;
    for (const NamedValue& named : v.asRecord()) {
      bool fits = false;
      std::apply([&](const auto&... m) { ((fits = fits || setMember(m, named, s)), ...); }, ValueTraits<S>::members);
      if (!fits) return false;
    }
    out = std::move(s);
    return true;
  }

private:
  template <class M>
  static Value memberValue(const RecordMember<S, M>& m, const S& s) {
    return ValueTraits<M>::toValue(s.*m.member);
  }
  template <class M>
  static bool setMember(const RecordMember<S, M>& m, const NamedValue& named, S& s) {
    if constexpr (Writable<M>)
      return m.name == named.name && ValueTraits<M>::fromValue(named.value, s.*m.member);
    else
      return false;
  }
};

template <> struct ValueTraits<Bounds> : RecordTraits<Bounds> {
  static constexpr auto members = std::tuple{recordMember("center", &Bounds::center),
                                             recordMember("extents", &Bounds::extents)};
};
template <> struct ValueTraits<Keyframe> : RecordTraits<Keyframe> {
  static constexpr auto members =
      std::tuple{recordMember("time", &Keyframe::time), recordMember("value", &Keyframe::value),
                 recordMember("inTangent", &Keyframe::inTangent), recordMember("outTangent", &Keyframe::outTangent)};
};
// A curve travels as its keys: [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}, ...].
template <> struct ValueTraits<AnimationCurve> {
  static constexpr ValueType type = ValueType::List;
  static std::string expected() { return "a list of keys {time, value, inTangent, outTangent}"; }
  static Value toValue(const AnimationCurve& c) { return ValueTraits<std::vector<Keyframe>>::toValue(c.keys()); }
  static bool fromValue(const Value& v, AnimationCurve& out) {
    std::vector<Keyframe> keys;
    if (!ValueTraits<std::vector<Keyframe>>::fromValue(v, keys)) return false;
    out = AnimationCurve(std::move(keys));
    return true;
  }
};

}  // namespace engine
