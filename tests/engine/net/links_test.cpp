/*
 * Checks how links are opened, built and shared. The first two tests hold a capture object that
 * records argument lists and shared texts in place of starting a program; the last holds none, so
 * its link goes through a real process launch to a script found on PATH. That test changes the
 * PATH of the whole process and puts it back before its first assertion.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/platform/links.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

TEST(Links, OnlyWebAndMailLinksGoToTheOpenerAsOneArgument) {
  LinkCapture capture;
  LogCapture log;
  const std::vector<std::string> passing = {
      "https://store.velkaro.example/store/apps/details?id=com.velkaro.rally",
      "HTTPS://store.velkaro.example/",
      "http://127.0.0.1:8080/a?b=c&d=e;f",
      mailtoLink("feedback@velkaro.example", "Velkaro", " "),
  };
  for (const auto& url : passing) EXPECT_TRUE(openLink(url)) << url;
  ASSERT_EQ(capture.commands().size(), passing.size());
  // Each command is the opener's name plus the untouched link as a single element, so the capitals
  // in HTTPS and the ; and & of the query stay as given.
  for (size_t i = 0; i < passing.size(); ++i)
    EXPECT_EQ(capture.commands()[i], (std::vector<std::string>{"xdg-open", passing[i]}));

  const std::vector<std::string> refused = {
      "javascript:alert(1)",
      "JavaScript:alert(document.cookie)",
      "file:///etc/passwd",
      "data:text/html,<script>alert(1)</script>",
      "intent://open/#Intent;end",
      "https://a.example/\"; rm -rf ~; echo \"",
      "https://a.example/`reboot`",
      "https://a.example/$(reboot)|sh",
      "https://a.example/\nsecond-line",
      "; xdg-open https://a.example",
      "--help",
      "https://",
      "https:///path-only",
      "mailto:",
      "",
  };
  for (const auto& url : refused) EXPECT_FALSE(openLink(url)) << url;
  // The refused links must add no command: the count is still the 4 of the first loop. Each
  // refusal also writes one log line.
  EXPECT_EQ(capture.commands().size(), passing.size());
  EXPECT_EQ(log.count("link refused"), refused.size());
}

TEST(Links, MailLinksArePercentEncodedAndSharingReachesTheCapture) {
  EXPECT_EQ(mailtoLink("feedback@velkaro.example", "Velkaro", " "),
            "mailto:feedback@velkaro.example?subject=Velkaro&body=%20");
  // A plus sign in the address becomes %2B while the @ stays; a space is %20, a newline %0A and a
  // percent sign %25.
  EXPECT_EQ(mailtoLink("a+b@x.example", "Hi & bye?", "line1\nline2 100%"),
            "mailto:a%2Bb@x.example?subject=Hi%20%26%20bye%3F&body=line1%0Aline2%20100%25");
  EXPECT_EQ(mailtoLink("me@x.example", "Caf\xC3\xA9", "~ok-_."), "mailto:me@x.example?subject=Caf%C3%A9&body=~ok-_.");

  LinkCapture capture;
  EXPECT_TRUE(shareText("Velkaro", "https://store.velkaro.example/store/apps/details?id=com.velkaro.rally"));
  ASSERT_EQ(capture.shared().size(), 1u);
  EXPECT_EQ(capture.shared()[0].subject, "Velkaro");
  EXPECT_EQ(capture.shared()[0].text, "https://store.velkaro.example/store/apps/details?id=com.velkaro.rally");
  EXPECT_TRUE(capture.commands().empty());
}

// The real spawn path, with a stand-in opener first on PATH that writes down its arguments.
TEST(Links, TheOpenerGetsTheLinkVerbatimWithoutAShell) {
  const auto dir = std::filesystem::temp_directory_path() / ("velkaro-links-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto record = dir / "args";
  {
    // The inner block closes the stream, so the script is written out in full before it is made
    // executable and run.
    std::ofstream script(dir / "xdg-open");
    // The script prints its argument count and then each argument, each followed by a bar. It
    // writes to args.tmp and renames that, so the waiting loop below can't see a half-written
    // record.
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " << (dir / "args.tmp") << " && mv " << (dir / "args.tmp")
           << " " << record << "\n";
  }
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  const std::string link = "https://a.example/x?a=1&b=$(touch%20pwned);c='d'*";
  const bool opened = openLink(link);
  // PATH is restored before the assertion, since a failed ASSERT leaves the test at once.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(opened);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The opener runs as a process of its own, so the record can appear after openLink has returned.
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::ifstream in(record);
  std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "1|" + link + "|");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
