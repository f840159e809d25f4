// Automation scripts: a JSON array of steps that drive the real game — write prefs and registered
// values, load scenes, let frames pass, call operations by name, press keys, click widgets, and
// print what a player or a peer would see as one JSON line on stdout. The same runner drives the
// end-to-end tests and the benchmarks. Steps are numbered from 1 in messages and prints.
//
//   [{"set_int": ["coins", 5000]}, {"load_scene": "testyard"}, {"set": ["CarController.totalGears", 4]},
//    {"place": ["Player", [0, 0.5, 40], [0, 90, 0]]}, {"run": 2.5},
//    {"call": "TerrainSurface.GetTextureMix", "args": [[60, 0, 120]], "print": true},
//    {"print": {"prefs": ["coins"], "values": ["CarController.currentGear"], "scene": true}}]
//
// Values print and are written as JSON: [x, y, z] for a vector, a path for an object, a record as a
// JSON object (docs/automation.md). A script error (bad JSON, unknown operation, class, operation or
// value, a step's path that names no object, wrong argument types, a value that does not fit, a
// number out of range) stops the run with the step number and the reason. Scripts are read from a
// regular file or standard input, 64 MiB at most, and nest arrays and objects 100 levels deep at
// most.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
class GameObject;
class Object;
}  // namespace engine

namespace engine::app {

// Printed lines keep their keys in the order they are written.
using PrintJson = nlohmann::ordered_json;

// What the runner around the script provides: frames at its frame time.
class ScriptHost {
public:
  virtual ~ScriptHost() = default;
  virtual void runFrames(long count) = 0;
  virtual double frameTime() const = 0;
};

struct ScriptError {
  long step = 0;  // 0: the script as a whole (bad JSON)
  std::string reason;

  // "script error at step 3: reason", or "script error: reason" for the script as a whole.
  std::string message() const;
};

inline constexpr std::size_t kMaxScriptBytes = std::size_t(64) << 20;
inline constexpr int kMaxScriptDepth = 100;

// Reads a script from a regular file, or from `standardInput` when the source is "-", into `text`;
// returns why not (a directory, a device, over kMaxScriptBytes, unreadable).
std::optional<std::string> readScript(const std::string& source, std::istream& standardInput, std::string& text);

// The frames that `seconds` of frames at `frameTime` make, rounded to the nearest; nothing when
// that is not a count from 0 to the largest int (negative, not finite, or too long).
std::optional<int> framesFor(double seconds, double frameTime);

class ScriptRunner {
public:
  ScriptRunner(Engine& engine, ScriptHost& host, std::ostream& out);
  ~ScriptRunner();

  // Parses and runs a whole script.
  std::optional<ScriptError> runText(std::string_view text);
  std::optional<ScriptError> run(const nlohmann::json& steps);

  // Extra steps a presentation layer adds ("click", "tilt" …): the handler returns an error text
  // or nothing.
  using StepHandler = std::function<std::optional<std::string>(const nlohmann::json& argument)>;
  void addStep(std::string name, StepHandler handler);
  // Extra print sections ("sounds"): the handler turns the section's argument into its JSON.
  using PrintHandler = std::function<std::optional<std::string>(const nlohmann::json& argument, PrintJson& out)>;
  void addPrintSection(std::string name, PrintHandler handler);
  ScriptHost& host();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An object named by a script: a path from a scene root ("Canvas/HUD/Coins", inactive objects
// included), a root's name, or else the first active object with that tag ("Player").
GameObject* resolveScriptPath(std::string_view path);

// A float as the shortest decimal that reads back as the same float (0.1f prints 0.1).
PrintJson floatJson(float value);

// How a printed object is named: the path of its object from the scene root ("Car/Wheel FL").
std::string objectPath(const Object& object);

}  // namespace engine::app
