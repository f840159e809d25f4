// The command line of the velkaro program:
//
//   velkaro [--headless] [--data-dir DIR] [--config FILE] [--seed N] [--frame-time S]
//           [--scene NAME|INDEX] [--script FILE|-] [--screenshot FILE --at SECONDS] [--editor]
//   velkaro [--data-dir DIR] prefs list|get KEY|set KEY int|float|text VALUE|reset
//   velkaro --version | --help
//
// --frame-time is the step of a headless frame (1/60 s by default, 0.0001 to 1 s), so headless
// runs are repeatable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::app {

inline constexpr double kMinFrameTime = 0.0001;
inline constexpr double kMaxFrameTime = 1.0;

struct CommandLine {
  bool headless = false;
  bool editor = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> dataDir;
  std::optional<std::string> configFile;
  std::optional<std::uint32_t> seed;
  double frameTime = 1.0 / 60.0;
  std::optional<std::string> scene;
  std::optional<std::string> script;  // a file, or "-" for standard input
  std::optional<std::string> screenshot;
  double screenshotAt = 0.0;
  std::vector<std::string> prefsArgs;  // after "prefs"
  bool prefsCommand = false;
};

struct ParseResult {
  CommandLine line;
  std::string error;  // empty when the line is good
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace engine::app
