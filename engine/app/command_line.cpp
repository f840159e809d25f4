/*
 * Turns the program's arguments into a CommandLine, or into an error text about the first one it
 * cannot use. parseCommandLine walks them once from left to right: a flag sets a field, while an
 * option also consumes the argument after it. Numbers pass through two strict converters that must
 * use up the whole text. The walk ends at the first error and leaves the fields set so far in
 * place, so error has to be checked before line is used.
 */
#include "engine/app/command_line.h"

#include <charconv>
#include <cmath>

namespace engine::app {

namespace {

// "1.5x" fails because text is left over, and empty text because nothing converts. from_chars
// accepts "inf" and "nan", so isfinite turns them away; out may have been written even when the
// result is false.
bool parseNumber(const std::string& text, double& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// "-1" fails as an unsigned number takes no sign, and 4294967296 as it does not fit 32 bits.
bool parseUnsigned(const std::string& text, std::uint32_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string usageText() {
  return "usage: velkaro [--headless] [--data-dir DIR] [--config FILE] [--seed N] [--frame-time S]\n"
         "               [--scene NAME|INDEX] [--script FILE|-] [--screenshot FILE --at SECONDS] [--editor]\n"
         "       velkaro [--data-dir DIR] prefs list|get KEY|set KEY int|float|text VALUE|reset\n"
         "       velkaro --version | --help\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  CommandLine& c = r.line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, so "-" works for --script. Moving i on keeps
    // the loop from reading the value as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    // Everything after prefs is kept unparsed for that command, so options such as --data-dir must
    // come before it.
    if (a == "prefs") {
      c.prefsCommand = true;
      c.prefsArgs.assign(args.begin() + std::ptrdiff_t(i) + 1, args.end());
      break;
    } else if (a == "--headless") {
      c.headless = true;
    } else if (a == "--editor") {
      c.editor = true;
    } else if (a == "--help" || a == "-h") {
      c.help = true;
    } else if (a == "--version") {
      c.version = true;
    } else if (a == "--data-dir") {
      if (!value(v)) break;
      c.dataDir = v;
    } else if (a == "--config") {
      if (!value(v)) break;
      c.configFile = v;
    } else if (a == "--seed") {
      if (!value(v)) break;
      std::uint32_t seed;
      if (!parseUnsigned(v, seed)) {
        r.error = "--seed wants a whole number from 0 to 4294967295, not '" + v + "'";
        break;
      }
      c.seed = seed;
    } else if (a == "--frame-time") {
      if (!value(v)) break;
      // The range is compared only once the text has converted; both limits themselves are
      // accepted.
      if (!parseNumber(v, c.frameTime) || c.frameTime < kMinFrameTime || c.frameTime > kMaxFrameTime) {
        r.error = "--frame-time wants seconds from 0.0001 to 1, not '" + v + "'";
        break;
      }
    } else if (a == "--scene") {
      if (!value(v)) break;
      c.scene = v;
    } else if (a == "--script") {
      if (!value(v)) break;
      c.script = v;
    } else if (a == "--screenshot") {
      if (!value(v)) break;
      c.screenshot = v;
    } else if (a == "--at") {
      if (!value(v)) break;
      if (!parseNumber(v, c.screenshotAt) || c.screenshotAt < 0.0) {
        r.error = "--at wants seconds of at least 0, not '" + v + "'";
        break;
      }
    } else {
      r.error = "unknown argument '" + a + "'";
      break;
    }
  }
  return r;
}

}  // namespace engine::app
