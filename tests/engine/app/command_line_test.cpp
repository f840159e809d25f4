/*
 * Feeds argument lists to parseCommandLine and checks both outcomes: a good line leaves error
 * empty and fills line, a bad one comes back with a non-empty error.
 */
#include <gtest/gtest.h>

#include "engine/app/command_line.h"

using engine::app::parseCommandLine;

TEST(CommandLine, GoodLines) {
  auto r = parseCommandLine({"--headless", "--data-dir", "/tmp/d", "--seed", "7", "--frame-time", "0.02",
                             "--script", "-", "--scene", "testyard"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.line.headless);
  EXPECT_EQ(*r.line.dataDir, "/tmp/d");
  EXPECT_EQ(*r.line.seed, 7u);
  EXPECT_DOUBLE_EQ(r.line.frameTime, 0.02);
  EXPECT_EQ(*r.line.script, "-");
  EXPECT_EQ(*r.line.scene, "testyard");

  // Once prefs is met, the words after it are kept as plain text arguments, so 5 stays a string
  // here.
  auto p = parseCommandLine({"--data-dir", "d", "prefs", "set", "coins", "int", "5"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.line.prefsCommand);
  EXPECT_EQ(p.line.prefsArgs, (std::vector<std::string>{"set", "coins", "int", "5"}));
}

TEST(CommandLine, BadLinesSayWhy) {
  // Some frame times lie just outside the accepted range: 0.00009 is below 0.0001 and 1.01 above
  // 1, while both edges themselves pass further down.
  const std::vector<std::vector<std::string>> bad = {
      {"--seed"}, {"--seed", "-1"}, {"--seed", "x"}, {"--frame-time", "0"}, {"--frame-time", "nan"},
      {"--frame-time", "1e-12"}, {"--frame-time", "1e-300"}, {"--frame-time", "0.00009"}, {"--frame-time", "1.01"},
      {"--at", "-2"}, {"--bogus"},
  };
  for (const auto& args : bad) EXPECT_NE(parseCommandLine(args).error, "") << args[0] << " " << args.back();
  EXPECT_EQ(parseCommandLine({"--frame-time", "1e-12"}).error, "--frame-time wants seconds from 0.0001 to 1, not '1e-12'");
  for (const char* edge : {"0.0001", "1"}) EXPECT_EQ(parseCommandLine({"--frame-time", edge}).error, "") << edge;
  EXPECT_NE(engine::app::usageText().find("--version"), std::string::npos);
}
