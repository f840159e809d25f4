// The engine's log: spdlog's default logger, writing to stderr only. stdout
// belongs to automation output, so nothing here ever writes to it.
//
// Call initLogging("info") first thing in main, before settings are read, and
// again with the configured [log] level once they are. Levels: trace, debug,
// info (the default), warn, error, off.
#pragma once

#include <spdlog/common.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Accepts exactly the names above; anything else is nullopt.
std::optional<spdlog::level::level_enum> parseLogLevel(std::string_view name);

// Installs the stderr logger ("[%H:%M:%S.%e] [%l] %v") as spdlog's default if
// it is not already, then sets its level. Safe to call again; captures stay.
// An unknown level name is a programming error (validate it through Settings).
void initLogging(std::string_view level);

// Logs the message the first time `key` is seen in this process and stays
// silent for that key afterwards. Returns true for the first sighting, even if
// the level filters the line out.
bool logOnce(std::string_view key, spdlog::level::level_enum level, std::string_view message);

// Forgets every key seen by logOnce; for tests.
void resetLogOnce();

// While alive, every line the default logger emits is also kept in memory as
// "[level] message" (e.g. "[warning] disk full"). Lines below the logger's
// level are not emitted, so they are not kept either. Captures may nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view text) const;
  // Number of lines containing `text`; 1 is how "logged once" is checked.
  size_t count(std::string_view text) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace engine
