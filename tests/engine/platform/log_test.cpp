/*
 * Checks the engine's logging on top of spdlog: level filtering, once-only messages, captured
 * lines and the choice of output stream. Messages go in through spdlog's own calls or logOnce, and
 * a LogCapture collects them as "[level] text". The level and the keys logOnce has seen outlive a
 * single test, so the fixture resets both before each one.
 */
#include "engine/platform/log.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

using Lines = std::vector<std::string>;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initLogging("info");
    resetLogOnce();
  }
  // Tests here lower the level to warn or off, which would otherwise silence whatever runs next.
  void TearDown() override { initLogging("info"); }
};

TEST_F(LogTest, CapturesNestAndStopWhenDestroyed) {
  LogCapture outer;
  {
    // Both captures receive the same line while they overlap; a capture does not take it from the
    // one outside.
    LogCapture inner;
    spdlog::info("lap {}", 1);
    EXPECT_EQ(inner.lines(), Lines{"[info] lap 1"});
  }
  spdlog::warn("tyre worn");
  EXPECT_EQ(outer.lines(), (Lines{"[info] lap 1", "[warning] tyre worn"}));
  EXPECT_TRUE(outer.contains("tyre"));
  EXPECT_FALSE(outer.contains("lap 2"));
}

TEST_F(LogTest, LevelFiltersWhatIsKept) {
  initLogging("warn");
  LogCapture log;
  spdlog::info("quiet");
  spdlog::error("loud");
  initLogging("off");
  spdlog::error("silenced");
  EXPECT_EQ(log.lines(), Lines{"[error] loud"});
}

TEST_F(LogTest, LogOnceLogsFirstSightingOfEachKey) {
  LogCapture log;
  EXPECT_TRUE(logOnce("disk", spdlog::level::warn, "disk slow"));
  EXPECT_FALSE(logOnce("disk", spdlog::level::warn, "disk slow"));
  EXPECT_FALSE(logOnce("disk", spdlog::level::err, "disk gone"));  // the key decides, not the text
  EXPECT_TRUE(logOnce("net", spdlog::level::warn, "disk slow"));
  EXPECT_EQ(log.count("disk slow"), 2u);
  EXPECT_FALSE(log.contains("disk gone"));

  initLogging("warn");
  // The first sighting counts even when the level hides the message, so the key is used up and the
  // return value does not mean that something was printed.
  EXPECT_TRUE(logOnce("hidden", spdlog::level::debug, "below the level"));
  EXPECT_FALSE(logOnce("hidden", spdlog::level::debug, "below the level"));
  EXPECT_FALSE(log.contains("below the level"));

  resetLogOnce();
  EXPECT_TRUE(logOnce("disk", spdlog::level::warn, "disk slow"));
  EXPECT_EQ(log.count("disk slow"), 3u);
}

// spdlog starts with a stdout logger; the engine's log must never use it.
TEST_F(LogTest, NeverWritesToStdout) {
  auto stdoutLogger = spdlog::stdout_color_mt("stdout-default");
  // Replaces the default after SetUp has configured logging. logOnce must come first below: the
  // plain info call can reach stderr only if this logger is no longer the default by then.
  spdlog::set_default_logger(stdoutLogger);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  logOnce("first", spdlog::level::warn, "goes to stderr");
  spdlog::info("so does this");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Frees the name, because spdlog refuses to register the same one twice.
  spdlog::drop("stdout-default");
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("[warning] goes to stderr"), std::string::npos) << err;
  EXPECT_NE(err.find("[info] so does this"), std::string::npos) << err;
}

TEST(LogLevel, OnlyTheDocumentedNames) {
  EXPECT_EQ(parseLogLevel("trace"), spdlog::level::trace);
  EXPECT_EQ(parseLogLevel("warn"), spdlog::level::warn);
  EXPECT_EQ(parseLogLevel("error"), spdlog::level::err);
  EXPECT_EQ(parseLogLevel("off"), spdlog::level::off);
  // Names are matched exactly: spdlog's own spelling "warning", short forms and capitals are all
  // refused.
  for (const char* bad : {"warning", "err", "INFO", "verbose", ""}) {
    EXPECT_EQ(parseLogLevel(bad), std::nullopt) << bad;
  }
}

TEST(LogDeathTest, UnknownLevelSaysTheFix) {
  EXPECT_DEATH(initLogging("loud"), "unknown log level 'loud'; pass one of trace, debug");
}

}  // namespace
}  // namespace engine
