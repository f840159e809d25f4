/*
 * Runs automation scripts: a JSON array of steps, done in order until one fails. readScript
 * fetches the text, runText parses it, and run passes the steps one by one to Impl::runStep, which
 * picks a built-in operation or a handler added with addStep. Inside a step, errors are thrown as
 * StepFailure and become a ScriptError with the step's number in run. Names such as Class.field
 * are resolved through the registry, paths through resolveScriptPath, and printed results go out
 * as single JSON lines. Steps and print sections have to be added before the script that uses them
 * runs.
 */
#include "engine/app/script_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <map>
#include <ostream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"

namespace engine::app {

using nlohmann::json;

namespace {

// A step failed; carries the reason up to the step loop.
struct StepFailure {
  std::string reason;
};
// ScriptRunner::run catches this and adds the step number, so the reasons passed here leave it
// out.
[[noreturn]] void fail(std::string reason) { throw StepFailure{std::move(reason)}; }

// Keeps messages short: a dump over 60 bytes is cut to 57 plus "...", which makes 60 again.
std::string describe(const json& j) {
  std::string s = j.dump();
  return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// The result refers into `j`, so it is valid only as long as that JSON value is.
const std::string& textArg(const json& j, const char* what) {
  if (!j.is_string()) fail(std::string(what) + " must be a text, not " + describe(j));
  return j.get_ref<const std::string&>();
}

int intArg(const json& j, const char* what) {
  // Unsigned first: a number above the int64 range would read back as a negative one.
  if (j.is_number_unsigned()) {
    // 2147483647 passes; 2147483648 falls through to the failure at the end.
    if (j.get<std::uint64_t>() <= std::uint64_t(INT_MAX)) return int(j.get<std::uint64_t>());
  } else if (j.is_number_integer()) {
    // Negative whole numbers from the parser arrive here. A number written as 3.0 is a float,
    // matches neither branch and is refused.
    auto v = j.get<std::int64_t>();
    if (v >= INT_MIN && v <= INT_MAX) return int(v);
  }
  fail(std::string(what) + " must be a whole 32-bit number, not " + describe(j));
}

// The range is tested while the value is still a double, because converting one such as 1e39 to
// float would be undefined.
float floatArg(const json& j, const char* what) {
  if (!j.is_number()) fail(std::string(what) + " must be a number, not " + describe(j));
  double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
    fail(std::string(what) + " is out of range for a float");
  return float(v);
}

const json& pairArg(const json& j, const char* op) {
  if (!j.is_array() || j.size() != 2) fail(std::string(op) + " takes [name, value]");
  return j;
}

// A JSON argument or written value: arrays become lists ([x, y, z] a 3-vector), {"object": path}
// an object, any other JSON object a record of named values.
Value toValue(const json& j) {
  if (j.is_boolean()) return Value(j.get<bool>());
  // Tested before is_number(), which is true for integers too: 1 becomes an int and 1.0 a float.
  if (j.is_number_integer()) return Value(intArg(j, "an argument"));
  if (j.is_number()) return Value(floatArg(j, "an argument"));
  if (j.is_string()) return Value(j.get<std::string>());
  if (j.is_null()) return Value();
  if (j.is_array()) {
    ValueList list;
    for (const json& item : j) list.push_back(toValue(item));
    return list;
  }
  // A record whose sole key is "object" is therefore read as a path. With a second key beside it,
  // it stays an ordinary record.
  if (j.is_object() && j.size() == 1 && j.contains("object")) {
    const std::string& path = textArg(j["object"], "an object argument");
    GameObject* o = resolveScriptPath(path);
    if (!o) fail("no object at '" + path + "'");
    return Value(static_cast<Object*>(o));
  }
  ValueRecord record;
  for (auto& [name, item] : j.items()) record.push_back({name, toValue(item)});
  return record;
}

// The way back from toValue for printing. An object is written as its path, and a null reference
// as null.
PrintJson toJson(const Value& v) {
  switch (v.type()) {
    case ValueType::None: return nullptr;
    case ValueType::Bool: return v.asBool();
    case ValueType::Int: return v.asInt();
    case ValueType::Float: return floatJson(v.asFloat());
    case ValueType::Text: return v.asText();
    case ValueType::Object: {
      Object* o = v.asObject();
      return o ? PrintJson(objectPath(*o)) : PrintJson(nullptr);
    }
    case ValueType::List: {
      PrintJson list = PrintJson::array();
      for (const Value& item : v.asList()) list.push_back(toJson(item));
      return list;
    }
    case ValueType::Record: {
      PrintJson record = PrintJson::object();
      for (const NamedValue& named : v.asRecord()) record[named.name] = toJson(named.value);
      return record;
    }
  }
  return nullptr;
}

// Goes through the generic value form, so poses look the same as printed Vector3 fields.
PrintJson vectorJson(Vector3 v) { return toJson(ValueTraits<Vector3>::toValue(v)); }

// The class is looked up before the member, so a misspelt class and a misspelt field get different
// messages. `owner` receives the class that callers search for a target component.
const FieldInfo& findField(const std::string& name, const ClassInfo** owner) {
  std::string_view cls, member;
  if (!splitQualifiedName(name, cls, member)) fail("'" + name + "' is not Class.field");
  if (!registry().findClass(cls)) fail("unknown class '" + std::string(cls) + "'");
  const FieldInfo* f = registry().findField(name, owner);
  if (!f) fail("unknown value '" + name + "'");
  return *f;
}

}  // namespace

// Finds the shortest decimal text that reads back as the same float, then parses it as a double.
// Converting directly would print 0.1f as 0.10000000149011612; this prints 0.1. JSON has no
// infinity or NaN, so those become null.
PrintJson floatJson(float value) {
  if (!std::isfinite(value)) return nullptr;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  double shortest = 0;
  std::from_chars(buf, end, shortest);
  return shortest;
}

// A component is named by the path of its game object, and an object that is neither by its plain
// name.
std::string objectPath(const Object& object) {
  const GameObject* go = dynamic_cast<const GameObject*>(&object);
  if (!go)
    if (auto* c = dynamic_cast<const Component*>(&object)) go = c->gameObject();
  if (!go) return object.name();
  std::string path = go->name();
  // Climbs the parents and puts each name in front: "Gun" becomes "Arm/Gun", then
  // "Player/Arm/Gun".
  for (Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
  return path;
}

GameObject* resolveScriptPath(std::string_view path) {
  Engine& engine = Engine::current();
  GameObject* found = nullptr;
  engine.forEachLoadedScene([&](const Scene& scene) {
    // The first loaded scene that knows the path wins; the test keeps later scenes from replacing
    // the result.
    if (!found) found = scene.find(path);
  });
  // A text with a slash can only be a path. Without one it is tried as a tag after no object was
  // found by that name, so names win over tags. The result is null when both fail.
  if (found || path.find('/') != std::string_view::npos) return found;
  return findWithTag(path);
}

// Holds the runner's state and the built-in operations. The engine, host and output stream are
// borrowed and must outlive it.
struct ScriptRunner::Impl {
  Engine& engine;
  ScriptHost& host;
  std::ostream& out;
  std::map<std::string, StepHandler, std::less<>> steps;
  std::map<std::string, PrintHandler, std::less<>> prints;
  // Counts from 1 while a script runs; printed lines and errors both carry it.
  long stepNumber = 0;

  void setPref(const json& arg, const char* op) {
    const json& p = pairArg(arg, op);
    const std::string& key = textArg(p[0], "the key");
    std::string_view o(op);
    // runStep passes just three names here, so the last branch is set_text.
    if (o == "set_int")
      Prefs::setInt(key, intArg(p[1], "the value"));
    else if (o == "set_float")
      Prefs::setFloat(key, floatArg(p[1], "the value"));
    else
      Prefs::setString(key, textArg(p[1], "the value"));
  }

  void setValue(const json& arg) {
    const json& p = pairArg(arg, "set");
    const std::string& name = textArg(p[0], "the value's name");
    const ClassInfo* owner = nullptr;
    const FieldInfo& f = findField(name, &owner);
    if (!f.writable) fail("'" + name + "' is read-only");
    Value v = toValue(p[1]);
    Object* target = nullptr;
    // A process-wide field needs no object and gets a null target. Another field is written on the
    // first component of its class, and it is an error when there is none.
    if (!f.processWide) {
      target = firstComponentOfClass(*owner);
      if (!target) fail("no " + owner->name + " in the scene");
    }
    // The setter judges the type: false means the value did not fit, and the message quotes the
    // value as the script wrote it.
    if (!f.set(target, v)) fail("'" + name + "' takes " + f.expected + ", not " + describe(p[1]));
  }

  void loadScene(const json& arg) {
    SceneManager& scenes = engine.scenes();
    // A whole number is a build index and a text is a name. Either is looked up before loading, so
    // a wrong one fails the step and lists the scenes there are.
    if (arg.is_number_integer()) {
      int index = intArg(arg, "the scene");
      if (!scenes.hasScene(index))
        fail("no scene with build index " + std::to_string(index) + "; the scenes are " + scenes.tableText());
      scenes.loadSceneNow(index);
    } else {
      const std::string& name = textArg(arg, "the scene");
      if (!scenes.hasScene(name)) fail("no scene named '" + name + "'; the scenes are " + scenes.tableText());
      scenes.loadSceneNow(name);
    }
  }

  void call(const json& step) {
    const std::string& name = textArg(step["call"], "call");
    // "args" may be left out, which calls the operation with no arguments.
    json args = json::array();
    bool printResult = false;
    // Unknown keys are refused, so a misspelt "arg" fails instead of calling without arguments. A
    // "print" that is not true or false ends in the same failure.
    for (auto& [k, v] : step.items()) {
      if (k == "args")
        args = v;
      else if (k == "print" && v.is_boolean())
        printResult = v.get<bool>();
      else if (k != "call")
        fail("a call step takes only \"call\", \"args\" and \"print\": true/false, not \"" + k + "\"");
    }
    if (!args.is_array()) fail("args must be an array");
    std::string_view cls, member;
    if (!splitQualifiedName(name, cls, member)) fail("'" + name + "' is not Class.operation");
    const ClassInfo* info = registry().findClass(cls);
    if (!info) fail("unknown class '" + std::string(cls) + "'");
    const OperationInfo* op = registry().findOperation(name);
    if (!op) fail("unknown operation '" + name + "'");
    std::vector<Value> values;
    // Arguments are converted before the target is looked up and the operation called, so a bad
    // one fails the step with nothing done.
    for (const json& a : args) values.push_back(toValue(a));
    Object* target = nullptr;
    // A class-wide operation runs without an object; others run on the first component of the
    // class.
    if (!op->classWide) {
      target = firstComponentOfClass(*info);
      if (!target) fail("no " + info->name + " in the scene");
    }
    CallResult r = callOperation(name, target, values);
    if (!r.ok) fail(name + ": " + r.error);
    if (printResult) writeLine(PrintJson{{"step", stepNumber}, {"result", toJson(r.result)}});
  }

  int framesOfRun(const json& arg) const {
    if (!arg.is_number()) fail("run must be a number, not " + describe(arg));
    const double seconds = arg.get<double>();
    std::optional<int> frames = framesFor(seconds, host.frameTime());
    if (!frames) {
      char longest[32];
      // Tells the script's author the longest run allowed, to 9 significant digits: with a frame
      // time of 1/60 s it is 35791394.1 seconds.
      auto end = std::to_chars(longest, longest + sizeof longest, INT_MAX * host.frameTime(), std::chars_format::general, 9).ptr;
      fail("run wants seconds from 0 to " + std::string(longest, end) + " (" + std::to_string(INT_MAX) +
           " frames), not " + describe(arg));
    }
    return *frames;
  }

  PrintJson printValues(const json& names) {
    PrintJson out = PrintJson::object();
    for (const json& n : names) {
      const std::string& name = textArg(n, "a value's name");
      const ClassInfo* owner = nullptr;
      const FieldInfo& f = findField(name, &owner);
      Object* target = nullptr;
      // Unlike setValue, a missing component is no error here: the value prints as null. An
      // unknown name still fails in findField.
      if (!f.processWide) target = firstComponentOfClass(*owner);
      out[name] = (f.processWide || target) ? toJson(f.get(target)) : PrintJson(nullptr);
    }
    return out;
  }

  PrintJson printPrefs(const json& keys) {
    PrintJson out = PrintJson::object();
    // The entries are fetched once and searched for each key. The comparison is exact, and a key
    // the store lacks prints null.
    auto entries = Prefs::store().entries();
    for (const json& k : keys) {
      const std::string& key = textArg(k, "a key");
      PrintJson v = nullptr;
      for (const PrefEntry& e : entries)
        if (e.key == key) {
          v = e.type == PrefType::Int ? PrintJson(e.intValue)
              : e.type == PrefType::Float ? floatJson(e.floatValue)
                                          : PrintJson(e.textValue);
          break;
        }
      out[key] = v;
    }
    return out;
  }

  // Shared by the sections that take paths: `describeObject` sees only objects that were found,
  // and a path that leads nowhere prints null.
  template <class F>
  PrintJson printObjects(const json& paths, F&& describeObject) {
    PrintJson out = PrintJson::object();
    for (const json& p : paths) {
      const std::string& path = textArg(p, "a path");
      GameObject* o = resolveScriptPath(path);
      out[path] = o ? describeObject(*o) : PrintJson(nullptr);
    }
    return out;
  }

  // "scene" does not look at its argument. Added sections come before the array test because their
  // handlers check the argument themselves.
  PrintJson printSection(const std::string& section, const json& arg) {
    if (section == "scene")
      return PrintJson{{"index", engine.scenes().activeBuildIndex()}, {"name", engine.scenes().activeName()}};
    if (auto it = prints.find(section); it != prints.end()) {
      PrintJson sectionOut;
      if (auto error = it->second(arg, sectionOut)) fail(*error);
      return sectionOut;
    }
    if (!arg.is_array()) fail("print section \"" + section + "\" takes an array");
    if (section == "prefs") return printPrefs(arg);
    if (section == "values") return printValues(arg);
    if (section == "active")
      return printObjects(arg, [](GameObject& o) { return PrintJson(o.activeInHierarchy()); });
    if (section == "text") {
      // Class and field are looked up once for all the paths. An object without a Text prints
      // null, as does any object when the class is not registered.
      const ClassInfo* text = registry().findClass("Text");
      const FieldInfo* field = registry().findField("Text.text");
      return printObjects(arg, [&](GameObject& o) -> PrintJson {
        Object* t = text && field ? memberTarget(&o, *text) : nullptr;
        return t ? toJson(field->get(t)) : PrintJson(nullptr);
      });
    }
    // poses
    return printObjects(arg, [](GameObject& o) {
      // print() has already refused unknown names, so what reaches this point is "poses".
      Transform* t = o.transform();
      return PrintJson{{"position", vectorJson(t->position())},
                       {"euler", vectorJson(t->eulerAngles())},
                       {"up", vectorJson(t->up())}};
    });
  }

  // The sections come out in one order whatever the script's order: the built-in ones as
  // documented, then the ones a presentation layer added.
  void print(const json& what) {
    if (!what.is_object()) fail("print takes an object of sections");
    // "sounds" has its fixed place here but no built-in code, so it counts as known only once a
    // handler for it was added.
    static constexpr std::string_view kOrder[] = {"prefs", "values", "active", "text", "poses", "sounds", "scene"};
    auto documented = [](std::string_view section) {
      return std::find(std::begin(kOrder), std::end(kOrder), section) != std::end(kOrder);
    };
    // All names are checked before a section is worked out, so an unknown one fails the step with
    // no handler called and no line written.
    for (auto& [section, arg] : what.items())
      if (!prints.contains(section) && (!documented(section) || section == "sounds"))
        fail("unknown print section \"" + section + "\"");
    PrintJson line = PrintJson::object();
    line["step"] = stepNumber;
    // Walks the fixed order and picks what the script asked for: scene followed by prefs in the
    // script still prints prefs first.
    for (std::string_view section : kOrder)
      if (auto it = what.find(std::string(section)); it != what.end()) line[it.key()] = printSection(it.key(), *it);
    // The remaining sections are the added ones, in key order, since a json object iterates sorted
    // by key.
    for (auto& [section, arg] : what.items())
      if (!documented(section)) line[section] = printSection(section, arg);
    writeLine(line);
  }

  // One object to a line, flushed at once, so a program reading through a pipe gets the result
  // while the script goes on.
  void writeLine(const PrintJson& line) {
    out << line.dump() << '\n';
    out.flush();
  }

  // The object (a path or a tag) at a world position and Euler rotation; its body moves with it
  // and comes to rest.
  void place(const json& arg) {
    if (!arg.is_array() || arg.size() != 3) fail("place takes [path, [x, y, z], [ex, ey, ez]]");
    const std::string& path = textArg(arg[0], "the object");
    Vector3 position, euler;
    // Both vectors and the object are checked before anything moves, so a failed step leaves the
    // object where it was.
    if (!ValueTraits<Vector3>::fromValue(toValue(arg[1]), position)) fail("the position must be [x, y, z]");
    if (!ValueTraits<Vector3>::fromValue(toValue(arg[2]), euler)) fail("the rotation must be [ex, ey, ez], degrees");
    GameObject* o = resolveScriptPath(path);
    if (!o) fail("no object at '" + path + "'");
    o->transform()->setPositionAndRotation(position, Quaternion::euler(euler));
    // Without this a body that was falling or spinning would carry its old speed on from the new
    // place.
    if (auto* body = o->getComponent<Rigidbody>()) {
      body->setVelocity({});
      body->setAngularVelocity({});
    }
  }

  void runStep(const json& step) {
    if (!step.is_object() || step.empty()) fail("a step is an object with one operation");
    // Handled first because "call" is the one operation that may have keys beside it; the rest
    // must be the step's single key.
    if (step.contains("call")) return call(step);
    if (step.size() != 1) fail("a step holds exactly one operation");
    auto first = step.begin();
    const std::string& op = first.key();
    const json& arg = first.value();
    if (op == "set_int" || op == "set_float" || op == "set_text") return setPref(arg, op.c_str());
    if (op == "set") return setValue(arg);
    if (op == "load_scene") return loadScene(arg);
    if (op == "place") return place(arg);
    // "run" takes seconds and converts them to frames, while "frames" below takes the count
    // itself.
    if (op == "run") return host.runFrames(framesOfRun(arg));
    if (op == "frames") {
      int n = intArg(arg, "frames");
      if (n < 0) fail("frames wants a count of at least 0");
      return host.runFrames(n);
    }
    if (op == "pause") {
      if (!arg.is_boolean()) fail("pause takes true or false");
      return engine.applicationPause(arg.get<bool>());
    }
    if (op == "focus") {
      if (!arg.is_boolean()) fail("focus takes true or false");
      return engine.applicationFocus(arg.get<bool>());
    }
    if (op == "print") return print(arg);
    // Added steps come after the built-in names, so a handler registered under a built-in name is
    // not reached.
    if (auto it = steps.find(op); it != steps.end()) {
      if (auto error = it->second(arg)) fail(*error);
      return;
    }
    fail("unknown operation \"" + op + "\"");
  }
};

ScriptRunner::ScriptRunner(Engine& engine, ScriptHost& host, std::ostream& out)
    : impl_(std::make_unique<Impl>(Impl{engine, host, out, {}, {}, 0})) {}

// Defined here because destroying the unique_ptr needs the complete Impl.
ScriptRunner::~ScriptRunner() = default;

// Adding a name again replaces the earlier handler.
void ScriptRunner::addStep(std::string name, StepHandler handler) { impl_->steps[std::move(name)] = std::move(handler); }

ScriptHost& ScriptRunner::host() { return impl_->host; }

void ScriptRunner::addPrintSection(std::string name, PrintHandler handler) {
  impl_->prints[std::move(name)] = std::move(handler);
}

namespace {

// The library's own words, without its "[json.exception.…] parse error at …: " prefix, and with
// control characters from the script shown as '?'.
std::string libraryReason(const json::exception& e) {
  std::string_view what = e.what();
  if (auto p = what.find("] "); p != std::string_view::npos) what.remove_prefix(p + 2);
  if (what.starts_with("parse error"))
    if (auto p = what.find(": "); p != std::string_view::npos) what.remove_prefix(p + 2);
  std::string reason(what);
  // The cast matters where char is signed: bytes of non-ASCII text would be negative there, count
  // as below 0x20 and turn into '?'.
  for (char& c : reason)
    if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
  return reason;
}

// Line and column (both from 1) of the byte the parser stopped at (its 1-based index).
std::string placeOf(std::string_view text, std::size_t byte) {
  const std::size_t at = std::min(byte > 0 ? byte - 1 : 0, text.size());
  const std::string_view before = text.substr(0, at);
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

// A type of its own, so runText can tell the depth limit from the library's errors.
struct TooDeep {};

}  // namespace

// Step 0 marks an error found before the first step, such as text that is not JSON, and leaves the
// number out.
std::string ScriptError::message() const {
  return step > 0 ? "script error at step " + std::to_string(step) + ": " + reason : "script error: " + reason;
}

std::optional<ScriptError> ScriptRunner::runText(std::string_view text) {
  json steps;
  try {
    // Deeper nesting than any step needs would only overflow the stack of whatever walks it.
    steps = json::parse(text, [](int depth, json::parse_event_t event, json&) {
      // The outermost array arrives with depth 0, so kMaxScriptDepth levels are accepted and the
      // next one stops the parse.
      if ((event == json::parse_event_t::array_start || event == json::parse_event_t::object_start) &&
          depth >= kMaxScriptDepth)
        throw TooDeep{};
      // True keeps the value; false would drop it from the result.
      return true;
    });
  } catch (const TooDeep&) {
    return ScriptError{0, "the script nests arrays and objects deeper than " + std::to_string(kMaxScriptDepth) + " levels"};
  } catch (const json::parse_error& e) {
    // This handler must stay before the one for json::exception, its base class, which would catch
    // the error without its byte position.
    return ScriptError{0, "the script is not valid JSON at " + placeOf(text, e.byte) + ": " + libraryReason(e)};
  } catch (const json::exception& e) {
    return ScriptError{0, "the script cannot be read: " + libraryReason(e)};
  }
  return run(steps);
}

// Stops at the first failing step, and what earlier steps did stays done. An empty array succeeds.
std::optional<ScriptError> ScriptRunner::run(const json& steps) {
  if (!steps.is_array()) return ScriptError{0, "a script is a JSON array of steps"};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Set before the step runs, because the lines it prints include the number.
    impl_->stepNumber = long(i + 1);
    try {
      impl_->runStep(steps[i]);
    } catch (const StepFailure& f) {
      return ScriptError{impl_->stepNumber, f.reason};
    } catch (const json::exception& e) {
      // The library throws when a value is used as the wrong type; that counts as a failure of
      // this step and does not leave the runner.
      return ScriptError{impl_->stepNumber, libraryReason(e)};
    }
  }
  return std::nullopt;
}

std::optional<int> framesFor(double seconds, double frameTime) {
  // Written as a negation so that a NaN frame time is refused along with zero and negative ones.
  if (!std::isfinite(seconds) || seconds < 0 || !(frameTime > 0)) return std::nullopt;
  // Rounds to the nearest frame, halves upward: at 0.02 s a frame, 0.01 s is 0.5 and gives 1, and
  // 0.009 s gives 0.
  const double frames = std::round(seconds / frameTime);
  // Tested while still a double, because converting a number too large for int is undefined.
  // Infinity from a tiny frame time fails here too.
  if (!(frames <= double(INT_MAX))) return std::nullopt;
  return int(frames);
}

namespace {

// Appends what `in` holds, up to `cap` bytes; false when there is more.
bool readCapped(std::istream& in, std::string& text, std::size_t cap) {
  char buffer[1 << 16];
  // The last read usually fills only part of the buffer and reports failure, so gcount() keeps
  // that tail from being lost. The read after it gets nothing and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    // Tested before appending, so the text does not grow past the cap; exactly `cap` bytes are
    // still accepted.
    if (text.size() + std::size_t(in.gcount()) > cap) return false;
    text.append(buffer, std::size_t(in.gcount()));
  }
  return true;
}

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

// Returns the reason for a failure, or nullopt with the whole script in `text`. After a failure
// `text` may hold part of it.
std::optional<std::string> readScript(const std::string& source, std::istream& standardInput, std::string& text) {
  text.clear();
  // Shifting right by 20 bits turns bytes into MiB.
  const std::string tooLarge = " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
  if (source == "-") {
    if (!readCapped(standardInput, text, kMaxScriptBytes)) return "the script on standard input" + tooLarge;
    // readCapped ends the same way at the end of input and on a read error; bad() tells them
    // apart.
    if (standardInput.bad()) return "cannot read the script from standard input";
    return std::nullopt;
  }
  // Checked before opening (a pipe would block the open) and again on what was opened.
  auto notAFile = [&](mode_t mode) -> std::optional<std::string> {
    if (S_ISREG(mode)) return std::nullopt;
    return "the script " + source + " is " + kindOf(mode) + ", not a file";
  };
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) return "cannot read the script " + source + ": " + std::strerror(errno);
  if (auto why = notAFile(info.st_mode)) return why;
  // O_NONBLOCK keeps the open from hanging if the path has become a pipe since the check.
  // O_CLOEXEC keeps the descriptor from programs started later, and O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  const int fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return "cannot read the script " + source + ": " + std::strerror(errno);
  // Closes the descriptor on each of the returns below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Asks about the open file and not the path, which may lead to something else by now.
  if (::fstat(fd, &info) != 0) return "cannot read the script " + source + ": " + std::strerror(errno);
  if (auto why = notAFile(info.st_mode)) return why;
  // Comes before the reserve, so a huge file is refused without asking for the memory.
  if (std::uintmax_t(info.st_size) > kMaxScriptBytes) return "the script " + source + tooLarge;
  text.reserve(std::size_t(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is simply tried again.
      if (errno == EINTR) continue;
      return "cannot read the script " + source + ": " + std::strerror(errno);
    }
    // The size seen earlier is no promise, as the file can grow while it is read, so the limit is
    // tested again for each block.
    if (text.size() + std::size_t(n) > kMaxScriptBytes) return "the script " + source + tooLarge;  // it grew
    text.append(buffer, std::size_t(n));
  }
  return std::nullopt;
}

}  // namespace engine::app
