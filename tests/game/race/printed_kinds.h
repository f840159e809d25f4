// Scripts run on an engine at 0.02 s frames, and what a registered value prints as: for the tables
// that read every member of a class by name through the automation runner.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/script_runner.h"
#include "engine/core/engine.h"

namespace game::testing {

using nlohmann::json;

// What a member prints as.
enum class Kind {
  Flag,
  Int,
  Number,
  Text,
  Vector,     // [x, y, z]; a rotation as its Euler angles
  Numbers,    // [n, ...]
  Ints,       // [i, ...]
  Path,       // an object's path from the scene root
  NoPath,     // an unset object: null
  Paths,      // [path, ...], empty allowed
  Asset,      // an asset's name
  NoAsset,    // an unset asset: null
  Assets,     // [name, ...]
  Texts,      // [text, ...]
  Record,     // {name: value, ...}
  Records,    // [{...}, ...]
  Curves,     // [[{time, value, inTangent, outTangent}, ...], ...]
  Vectors,    // [[x, y, z], ...]
  VectorLists,  // [[[x, y, z], ...], ...]
};

inline bool isVector(const json& j) {
  if (!j.is_array() || j.size() != 3) return false;
  for (const json& x : j)
    if (!x.is_number()) return false;
  return true;
}
inline bool isPath(const json& j) { return j.is_string() && engine::app::resolveScriptPath(j.get<std::string>()); }
template <class F>
bool all(const json& j, F&& each) {
  if (!j.is_array()) return false;
  for (const json& x : j)
    if (!each(x)) return false;
  return true;
}

inline bool printsAs(const json& j, Kind kind) {
  switch (kind) {
    case Kind::Flag: return j.is_boolean();
    case Kind::Int: return j.is_number_integer();
    case Kind::Number: return j.is_number_float();
    case Kind::Text:
    case Kind::Asset: return j.is_string() && !j.get<std::string>().empty();
    case Kind::Vector: return isVector(j);
    case Kind::Numbers: return !j.empty() && all(j, [](const json& x) { return x.is_number_float(); });
    case Kind::Ints: return !j.empty() && all(j, [](const json& x) { return x.is_number_integer(); });
    case Kind::Path: return isPath(j);
    case Kind::NoPath:
    case Kind::NoAsset: return j.is_null();
    case Kind::Paths: return all(j, isPath);
    case Kind::Assets:
    case Kind::Texts: return !j.empty() && all(j, [](const json& x) { return x.is_string(); });
    case Kind::Record: return j.is_object() && !j.empty();
    case Kind::Records: return !j.empty() && all(j, [](const json& x) { return x.is_object(); });
    case Kind::Curves:
      return !j.empty() && all(j, [](const json& c) {
        return !c.empty() && all(c, [](const json& k) { return k.contains("time") && k.contains("value"); });
      });
    case Kind::Vectors: return !j.empty() && all(j, isVector);
    case Kind::VectorLists: return !j.empty() && all(j, [](const json& l) { return !l.empty() && all(l, isVector); });
  }
  return false;
}

struct Member {
  const char* name;
  Kind kind;
};

// The lines a script printed, or its error.
struct ScriptRun {
  std::vector<json> lines;
  std::optional<engine::app::ScriptError> error;
};
inline ScriptRun runScript(engine::Engine& engine, const std::string& script) {
  struct Host : engine::app::ScriptHost {
    engine::Engine& engine;
    explicit Host(engine::Engine& e) : engine(e) {}
    void runFrames(long n) override {
      for (long i = 0; i < n; ++i) engine.frame(frameTime());
    }
    double frameTime() const override { return 0.02; }
  } host(engine);
  std::ostringstream out;
  engine::app::ScriptRunner runner(engine, host, out);
  ScriptRun run;
  run.error = runner.runText(script);
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) run.lines.push_back(json::parse(line));
  return run;
}

}  // namespace game::testing
