/*
 * Runs the prefs command in-process on real store files and checks its exit status, both output
 * streams and what the store holds afterwards. Most cases are rows of one table: a fresh folder is
 * seeded, the command runs once, and the store is opened again to see the effect or that nothing
 * changed. Two further tests cover how floats are printed and what happens when the store cannot
 * be opened.
 */
#include "engine/prefs/prefs_command.h"

#include "engine/prefs/pref_store.h"
#include "tests/engine/prefs/prefs_test_support.h"
#include "tests/engine/prefs/small_disk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

namespace engine {
namespace {

using ::testing::HasSubstr;
using test::LogCapture;
using test::TempDir;

// Writes one value for each thing the listing has to get right: an int, a float that needs its
// short form (0.1), one that must not turn into an exponent (16777216), and text with a tab, a
// newline and a backslash. The control-character strings carry explicit lengths (4 and 9 bytes)
// because one of them starts with a NUL, which would otherwise end the literal at once.
void seed(const std::filesystem::path& file) {
  auto store = PrefStore::open(file);
  store->setInt("coins", 1200);
  store->setFloat("musicVol", 0.1f);
  store->setFloat("big", 16777216.0f);
  store->setString("car1Color", "red");
  store->setString("note", "a\tb\nc\\");
  // Control characters that a terminal would act on (clear the screen, a C1 escape), and
  // plain UTF-8 that it would not.
  store->setString(std::string("ctl\x01", 4), std::string("\0\x07\x1b[2J\x7f\xc2\x9b", 9) + "é\xc2\xa0");
}

// Tab-separated key, type and value, in key order rather than the order seed() writes them. Here
// tabs, newlines, backslashes and control bytes are escaped so that an entry stays on one line,
// while "get" prints the raw text. The pair c2 9b is escaped as a C1 control; c2 a0, just past
// that range, passes through.
const char* const kSeededList =
    "big\tfloat\t16777216\n"
    "car1Color\ttext\tred\n"
    "coins\tint\t1200\n"
    "ctl\\x01\ttext\t\\x00\\x07\\x1b[2J\\x7f\\xc2\\x9bé\xc2\xa0\n"
    "musicVol\tfloat\t0.1\n"
    "note\ttext\ta\\tb\\nc\\\\\n";

struct Case {
  std::vector<std::string> args;
  int status;
  // Compared whole, while errHas is only searched for as a substring.
  std::string out;
  std::string errHas;                          // empty: nothing on err
  std::function<void(const PrefStore&)> then;  // null: the store is unchanged
};

// Status 1 stands for a key that is not there, 2 for arguments the command refuses. The refused
// rows have a null check, so they also prove that a rejected "set" leaves the old value in place.
TEST(PrefsCommand, ArgumentsStatusesAndEffects) {
  const Case cases[] = {
      {{"list"}, 0, kSeededList, "", nullptr},
      {{"get", "coins"}, 0, "1200\n", "", nullptr},
      {{"get", "musicVol"}, 0, "0.1\n", "", nullptr},
      {{"get", "note"}, 0, "a\tb\nc\\\n", "", nullptr},
      {{"get", "Coins"}, 1, "", "no key 'Coins'", nullptr},
      {{"get", std::string("a\0\x1b", 3)}, 1, "", "no key 'a\\x00\\x1b'", nullptr},
      {{"set", "coins", "int", "-2147483648"}, 0, "", "",
       [](const PrefStore& s) { EXPECT_EQ(s.getInt("coins"), std::numeric_limits<int>::min()); }},
      {{"set", "coins", "int", "007"}, 0, "", "", [](const PrefStore& s) { EXPECT_EQ(s.getInt("coins"), 7); }},
      {{"set", "coins", "int", "2147483648"}, 2, "", "32-bit range", nullptr},
      {{"set", "coins", "int", "12abc"}, 2, "", "whole number", nullptr},
      {{"set", "coins", "int", "1.5"}, 2, "", "whole number", nullptr},
      {{"set", "coins", "int", "+5"}, 2, "", "whole number", nullptr},
      {{"set", "coins", "int", " 5"}, 2, "", "whole number", nullptr},
      {{"set", "coins", "int", ""}, 2, "", "whole number", nullptr},
      {{"set", "SoundVol", "float", "0.3"}, 0, "", "", [](const PrefStore& s) { EXPECT_EQ(s.getFloat("SoundVol"), 0.3f); }},
      {{"set", "SoundVol", "float", "-1e-3"}, 0, "", "",
       [](const PrefStore& s) { EXPECT_EQ(s.getFloat("SoundVol"), -1e-3f); }},
      {{"set", "SoundVol", "float", "nan"}, 2, "", "finite", nullptr},
      {{"set", "SoundVol", "float", "inf"}, 2, "", "finite", nullptr},
      {{"set", "SoundVol", "float", "1e39"}, 2, "", "float range", nullptr},
      {{"set", "SoundVol", "float", "0x1p3"}, 2, "", "finite number", nullptr},
      {{"set", "SoundVol", "float", "0.5 "}, 2, "", "finite number", nullptr},
      {{"set", "coins", "text", "lots"}, 0, "", "",
       [](const PrefStore& s) { EXPECT_EQ(s.getString("coins"), "lots"); EXPECT_EQ(s.getInt("coins", -1), -1); }},
      {{"set", "car2Color", "text", ""}, 0, "", "",
       [](const PrefStore& s) { EXPECT_TRUE(s.hasKey("car2Color")); }},
      {{"set", "decal1Name", "text", std::string(kMaxPrefTextBytes, 'd')}, 0, "", "",
       [](const PrefStore& s) { EXPECT_EQ(s.getString("decal1Name").size(), kMaxPrefTextBytes); }},
      {{"set", "decal1Name", "text", std::string(kMaxPrefTextBytes + 1, 'd')}, 2, "", "at most 65536 bytes", nullptr},
      {{"set", "coins", "double", "1"}, 2, "", "unknown type", nullptr},
      {{"reset"}, 0, "", "", [](const PrefStore& s) { EXPECT_TRUE(s.entries().empty()); }},
      {{}, 2, "", "usage", nullptr},
      {{"frobnicate"}, 2, "", "usage", nullptr},
      {{"get"}, 2, "", "usage", nullptr},
      {{"get", "coins", "extra"}, 2, "", "usage", nullptr},
      {{"list", "extra"}, 2, "", "usage", nullptr},
      {{"set", "coins", "int"}, 2, "", "usage", nullptr},
      {{"reset", "now"}, 2, "", "usage", nullptr},
  };
  // Must come before the TempDir in the loop, which picks its root folder when it is constructed.
  test::ScratchInMemory memory;  // a store per case: what is checked is the output, not the disk
  LogCapture quiet;
  for (const Case& c : cases) {
    // Brackets keep empty arguments visible in a failure: the last empty int row reads
    // [set][coins][int][].
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "]";
    SCOPED_TRACE(label);
    TempDir dir;
    const auto file = dir / "prefs.db";
    seed(file);
    std::ostringstream out, err;
    EXPECT_EQ(runPrefsCommand(c.args, file, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    if (c.errHas.empty()) {
      EXPECT_EQ(err.str(), "");
    } else {
      EXPECT_THAT(err.str(), HasSubstr(c.errHas));
    }
    // A new handle, so the checks see what reached the file.
    const auto store = PrefStore::open(file);
    if (c.then) {
      c.then(*store);
    } else {
      // The listing shows key, type and value together, so one string comparison catches a
      // changed, added or lost entry.
      std::ostringstream list, ignored;
      runPrefsCommand({"list"}, file, list, ignored);
      EXPECT_EQ(list.str(), kSeededList);
    }
  }
}

// Each text is already the shortest one for its float, so it must come back character for
// character: 1e-45 is the smallest denormal, 3.4028235e+38 the largest finite float, and -0 must
// keep its sign.
TEST(PrefsCommand, FloatsPrintShortestAndReadBackTheSameValue) {
  LogCapture quiet;
  TempDir dir;
  const auto file = dir / "prefs.db";
  for (const char* text : {"0.1", "1e-45", "3.4028235e+38", "-0", "123456.79"}) {
    std::ostringstream out, err;
    ASSERT_EQ(runPrefsCommand({"set", "v", "float", text}, file, out, err), 0) << err.str();
    ASSERT_EQ(runPrefsCommand({"get", "v"}, file, out, err), 0);
    EXPECT_EQ(out.str(), std::string(text) + "\n");
  }
}

// The parent of the store path is a regular file, so the path cannot be created even by root,
// which a folder without write permission would not ensure.
TEST(PrefsCommand, AStoreThatCannotBeUsedFailsWithoutOutput) {
  TempDir dir;
  test::writeFile(dir / "file", "x");
  LogCapture quiet;
  std::ostringstream out, err;
  EXPECT_EQ(runPrefsCommand({"list"}, dir / "file" / "prefs.db", out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(err.str(), HasSubstr("cannot use"));
}

}  // namespace
}  // namespace engine
