/*
 * Sends engine messages through one named spdlog logger on stderr, built by whichever call needs
 * it first. initLogging, logOnce and new captures all reach it through engineLogger(), so the
 * level and the attached sinks live on that shared logger. logOnce adds a process-wide set of keys
 * behind its own mutex.
 */
#include "engine/platform/log.h"

#include "engine/core/assert.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace engine {
namespace {

constexpr const char* engineLoggerName = "velkaro";

// spdlog's own default logger writes to stdout; replace it before the first
// line goes out, whoever logs first.
std::shared_ptr<spdlog::logger> engineLogger() {
  // The lock covers check and replacement together, so two threads logging first cannot each
  // install a logger. Reusing the one already in place keeps its sinks, which is how captures
  // survive a second initLogging.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  auto current = spdlog::default_logger();
  if (current && current->name() == engineLoggerName) return current;
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  sink->set_pattern("[%H:%M:%S.%e] [%l] %v");
  auto logger = std::make_shared<spdlog::logger>(engineLoggerName, std::move(sink));
  logger->set_level(spdlog::level::info);
  spdlog::set_default_logger(logger);
  return logger;
}

struct SeenKeys {
  std::mutex mutex;
  std::set<std::string, std::less<>> keys;
};

SeenKeys& seenKeys() {
  static SeenKeys seen;
  return seen;
}

}  // namespace

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  // base_sink already holds mutex_ when it calls this, so locking here would deadlock; lines() is
  // called from outside and locks for itself. The raw payload carries no time stamp.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const auto level = spdlog::level::to_string_view(msg.level);
    lines_.push_back("[" + std::string(level.data(), level.size()) + "] " +
                     std::string(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}

 private:
  std::vector<std::string> lines_;
};

// Exact and case-sensitive: "warn" is accepted, "Warn" and "warning" give nullopt, although
// captured lines spell that level "[warning]".
std::optional<spdlog::level::level_enum> parseLogLevel(std::string_view name) {
  using spdlog::level::level_enum;
  static constexpr std::pair<std::string_view, level_enum> levels[] = {
      {"trace", level_enum::trace}, {"debug", level_enum::debug}, {"info", level_enum::info},
      {"warn", level_enum::warn},   {"error", level_enum::err},   {"off", level_enum::off},
  };
  for (const auto& [levelName, level] : levels) {
    if (levelName == name) return level;
  }
  return std::nullopt;
}

void initLogging(std::string_view level) {
  const auto parsed = parseLogLevel(level);
  VELKARO_ASSERT(parsed.has_value(), "unknown log level '" + std::string(level) +
                                        "'; pass one of trace, debug, info, warn, error, off (read [log] level "
                                        "through Settings, which checks it)");
  engineLogger()->set_level(*parsed);
}

bool logOnce(std::string_view key, spdlog::level::level_enum level, std::string_view message) {
  {
    auto& seen = seenKeys();
    std::lock_guard lock(seen.mutex);
    // The key is recorded before logging, and the block ends first so that no sink runs while the
    // key set is locked.
    if (!seen.keys.emplace(key).second) return false;
  }
  engineLogger()->log(level, message);
  return true;
}

void resetLogOnce() {
  auto& seen = seenKeys();
  std::lock_guard lock(seen.mutex);
  seen.keys.clear();
}

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { engineLogger()->sinks().push_back(sink_); }

LogCapture::~LogCapture() {
  auto& sinks = spdlog::default_logger()->sinks();
  // Removal goes by pointer, so ending one nested capture leaves the others attached.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::lines() const { return sink_->lines(); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

// Counts lines, not occurrences: one line holding the text twice adds 1.
size_t LogCapture::count(std::string_view text) const {
  const auto all = lines();
  return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

}  // namespace engine
