/*
 * Feeds settings files and direct set calls to the engine's declared settings and checks the
 * resulting values and the wording of errors. The file tests write text into a directory of their
 * own, pass it to Settings::load or loadOver, and hand the result to expectValues, which compares
 * every declared key, so a stray change fails as well as a missing one. A rejected file must leave
 * the values it started from: the defaults for load, the earlier settings for loadOver. The last
 * test covers misuse by the program, which ends the process instead of returning an error.
 */
#include "engine/platform/settings.h"

#include "engine/platform/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Expected = std::vector<std::pair<std::string, SettingValue>>;

// Picks the getter from the type of `like`, because a getter of the wrong type ends the process.
// The case numbers are positions in SettingValue, so they must follow the order bool, integer,
// float, string.
SettingValue read(const Settings& settings, const std::string& key, const SettingValue& like) {
  switch (like.index()) {
    case 0: return settings.getBool(key);
    case 1: return settings.getInt(key);
    case 2: return settings.getFloat(key);
    default: return settings.getString(key);
  }
}

// Every declared key holds its default unless `changed` names it.
void expectValues(const Settings& settings, const Expected& changed) {
  for (const auto& decl : settings.schema().declarations()) {
    SettingValue want = decl.defaultValue;
    for (const auto& [key, value] : changed) {
      if (key == decl.dottedKey()) want = value;
    }
    // Compares type as well as value: an integer 120 would not equal the float 120.0.
    EXPECT_EQ(read(settings, decl.dottedKey(), decl.defaultValue), want) << decl.dottedKey();
  }
}

// Sets up a schema with the engine's settings and a scratch directory, and clears logOnce's memory
// so warnings from an earlier test cannot hide those of this one.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initLogging("info");
    resetLogOnce();
    declareEngineSettings(schema_);
    const char* root = std::getenv("VELKARO_TEST_TMP");
    // The process id and test name keep test processes that run side by side out of each other's
    // files, as in platform-4711-FileTable.
    dir_ = fs::path(root ? root : fs::temp_directory_path().string()) /
           ("platform-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, std::string_view text) {
    const fs::path file = dir_ / name;
    // Binary mode keeps the bytes as written, and the temporary stream closes at the end of the
    // statement, so the file is complete before it is loaded.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  SettingsSchema schema_;
  fs::path dir_;
};

// One row of the table below. `changed` is consulted for files that load; a row with an error line
// expects the defaults throughout.
struct FileCase {
  const char* name;
  const char* text;  // nullptr: no file at all
  Expected changed;  // when the file loads
  int errorLine;     // 0: the file must load
  const char* reason;  // nullptr: any reason (parser's own words)
};

TEST_F(SettingsFileTest, FileTable) {
  const std::vector<FileCase> cases = {
      {"missing file", nullptr, {}, 0, nullptr},
      {"empty file", "", {}, 0, nullptr},
      {"good values override",
       "[app]\neditor = true\nversion = \"2.3\"\n[screen]\nwidth = 1920\ndpi = 144.5\n[log]\nlevel = \"debug\"\n",
       {{"app.editor", true}, {"app.version", "2.3"}, {"screen.width", int64_t{1920}}, {"screen.dpi", 144.5},
        {"log.level", "debug"}},
       0, nullptr},
      {"dotted keys and inline tables", "screen.width = 800\ntime = { fixed_step = 0.01 }\n",
       {{"screen.width", int64_t{800}}, {"time.fixed_step", 0.01}}, 0, nullptr},
      {"integer for a float", "[screen]\ndpi = 120\n", {{"screen.dpi", 120.0}}, 0, nullptr},
      {"string for an integer", "[app]\nversion = \"1.0\"\n\n[screen]\nwidth = \"wide\"\n", {}, 5,
       "[screen] width must be an integer, not a string"},
      {"float for an integer", "[time]\nmax_steps_per_frame = 8.0\n", {}, 2,
       "[time] max_steps_per_frame must be an integer, not a float"},
      {"string for a boolean", "[app]\neditor = \"yes\"\n", {}, 2, "[app] editor must be a boolean, not a string"},
      {"array for a float", "[screen]\ndpi = [96]\n", {}, 2, "[screen] dpi must be a number, not an array"},
      {"known section as a value", "screen = 5\n", {}, 1, "[screen] must be a section, not an integer"},
      {"bad log level", "[log]\nlevel = \"loud\"\n", {}, 2,
       "[log] level must be one of trace, debug, info, warn, error, off, not \"loud\""},
      // Keys iterate sorted (dpi, height, width); the report must follow the file.
      {"first error in file order", "[screen]\nheight = \"a\"\nwidth = \"b\"\ndpi = [1]\n", {}, 2,
       "[screen] height must be an integer, not a string"},
      {"an error applies nothing", "[screen]\nwidth = 1920\nheight = \"tall\"\n", {}, 3,
       "[screen] height must be an integer, not a string"},
      {"malformed value", "[screen]\nwidth = 1280\nheight =\n", {}, 3, nullptr},
      {"duplicate key", "[screen]\nwidth = 1\n\nwidth = 2\n", {}, 4, nullptr},
      {"unclosed section", "# settings\n[screen\nwidth = 1\n", {}, 2, nullptr},
      // Numbers outside their range, NaN and infinity stop start-up instead of being clamped.
      {"range ends are allowed", "[time]\nfixed_step = 0.0001\n[screen]\nwidth = 16384\n",
       {{"time.fixed_step", 0.0001}, {"screen.width", int64_t{16384}}}, 0, nullptr},
      {"huge step", "[time]\nfixed_step = 1e308\n", {}, 2, "[time] fixed_step must be from 0.0001 to 0.1, not 1e+308"},
      {"NaN step", "[time]\nfixed_step = nan\n", {}, 2, "[time] fixed_step must be from 0.0001 to 0.1, not nan"},
      {"infinite step", "[time]\nfixed_step = inf\n", {}, 2, "[time] fixed_step must be from 0.0001 to 0.1, not inf"},
      {"negative step", "[time]\nfixed_step = -1\n", {}, 2, "[time] fixed_step must be from 0.0001 to 0.1, not -1"},
      {"NaN delta", "[time]\nmaximum_delta = nan\n", {}, 2,
       "[time] maximum_delta must be from 0.001 to 10, not nan"},
      {"negative width", "[screen]\nwidth = -1\n", {}, 2, "[screen] width must be from 320 to 16384, not -1"},
      {"zero height", "[screen]\nheight = 0\n", {}, 2, "[screen] height must be from 240 to 16384, not 0"},
      {"largest integer", "[screen]\nwidth = 9223372036854775807\n", {}, 2,
       "[screen] width must be from 320 to 16384, not 9223372036854775807"},
      {"no steps", "[time]\nmax_steps_per_frame = 0\n", {}, 2,
       "[time] max_steps_per_frame must be from 1 to 1000, not 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null text and an empty one differ: the first leaves the path without a file, the second
    // creates a file of zero bytes. Both must load as plain defaults.
    const fs::path file = c.text ? write("case.toml", c.text) : dir_ / "absent.toml";
    const SettingsLoadResult result = Settings::load(schema_, file);
    if (c.errorLine == 0) {
      ASSERT_TRUE(result.ok()) << result.error->message();
      expectValues(result.settings, c.changed);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error->file, file);
      EXPECT_EQ(result.error->line, c.errorLine);
      if (c.reason) {
        EXPECT_EQ(result.error->reason, c.reason);
      }
      EXPECT_FALSE(result.error->reason.empty());
      EXPECT_EQ(result.error->message(),
                file.string() + ":" + std::to_string(c.errorLine) + ": " + result.error->reason);
      // A valid value ahead of the error must not get through: in "an error applies nothing" the
      // width of 1920 is read before the bad height, yet the default is expected.
      expectValues(result.settings, {});
    }
    // Rows share the name case.toml. Removing a path that does not exist is not an error, so the
    // row without a file needs no special case.
    fs::remove(file);
  }
}

TEST_F(SettingsFileTest, UnknownNamesWarnOnceAndAreIgnored) {
  const fs::path file = write("newer.toml",
                              "colour = \"red\"\n"
                              "[app]\n"
                              "flavour = \"mint\"\n"
                              "version = \"2.0\"\n"
                              "\n"
                              "[audio]\n"
                              "volume = 0.5\n"
                              "music = true\n");
  LogCapture log;
  // Loads the same file twice; the counts of one below show that the second load repeats no
  // warning.
  for (int i = 0; i < 2; ++i) {
    const SettingsLoadResult result = Settings::load(schema_, file);
    ASSERT_TRUE(result.ok()) << result.error->message();
    expectValues(result.settings, {{"app.version", "2.0"}});
  }
  const std::string where = file.string() + ":";
  EXPECT_EQ(log.count(where + "1: unknown setting 'colour'"), 1u);
  EXPECT_EQ(log.count(where + "3: unknown setting [app] flavour"), 1u);
  EXPECT_EQ(log.count(where + "6: unknown section [audio]"), 1u);
  // One warning for the section, none for each key in it.
  EXPECT_EQ(log.lines().size(), 3u);
  for (const auto& line : log.lines()) {
    EXPECT_TRUE(line.starts_with("[warning] ")) << line;
  }
}

TEST_F(SettingsFileTest, LaterFileReadsOverEarlierValues) {
  const auto first = Settings::load(schema_, write("a.toml", "[screen]\nwidth = 1920\ndpi = 120\n"));
  ASSERT_TRUE(first.ok());
  // Sets the dpi alone, so the width of 1920 has to come from the first file while the later dpi
  // replaces 120.
  const auto second = Settings::loadOver(first.settings, write("b.toml", "[screen]\ndpi = 200.0\n"));
  ASSERT_TRUE(second.ok());
  expectValues(second.settings, {{"screen.width", int64_t{1920}}, {"screen.dpi", 200.0}});

  const auto broken = Settings::loadOver(first.settings, write("c.toml", "[screen]\nheight = false\n"));
  ASSERT_FALSE(broken.ok());
  // The dpi is 120 rather than 200 because this load starts from `first`; it also shows that
  // loading `second` left `first` unchanged.
  expectValues(broken.settings, {{"screen.width", int64_t{1920}}, {"screen.dpi", 120.0}});
}

// What cannot be a settings file is said without a line; a file the user named must exist.
TEST_F(SettingsFileTest, UnreadableFilesAreErrorsWithoutLine) {
  const fs::path large = write("large.toml", "");
  // One byte over the limit of 1048576. The file is created empty first because resize_file needs
  // an existing one.
  fs::resize_file(large, (1 << 20) + 1);
  struct Case {
    fs::path file;
    bool mustExist;
    const char* reason;
  };
  // /dev/zero has no end, so it must be turned away by its kind before it is read.
  const Case cases[] = {
      {dir_, false, "is a directory, not a settings file"},
      {"/dev/zero", false, "is not a regular file"},
      {large, false, "is larger than 1 MiB, too large for a settings file"},
      {dir_ / "absent.toml", true, "no such settings file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    // The flag is what makes the absent file an error; in the file table, loading without it gives
    // the defaults.
    const SettingsLoadResult result = Settings::load(schema_, c.file, c.mustExist);
    ASSERT_FALSE(result.ok());
    // Zero stands for no line, and the message then leaves the number out: "file: reason".
    EXPECT_EQ(result.error->line, 0);
    EXPECT_EQ(result.error->message(), c.file.string() + ": " + c.reason);
    expectValues(result.settings, {});
  }
}

TEST(SettingsSet, TypeCheckedLikeAFile) {
  SettingsSchema schema;
  declareEngineSettings(schema);
  // `stored` differs from `value` where set converts: the integer 120 given for the dpi is kept as
  // the float 120.0.
  struct SetCase {
    const char* key;
    SettingValue value;
    std::optional<std::string> error;
    SettingValue stored;  // when there is no error
  };
  const std::vector<SetCase> cases = {
      {"screen.width", int64_t{800}, std::nullopt, int64_t{800}},
      {"screen.dpi", int64_t{120}, std::nullopt, 120.0},
      {"log.level", "warn", std::nullopt, "warn"},  // a literal must not become a bool
      {"screen.width", 800.0, "[screen] width must be an integer, not a float", {}},
      {"screen.width", int64_t{0}, "[screen] width must be from 320 to 16384, not 0", {}},
      {"app.editor", "true", "[app] editor must be a boolean, not a string", {}},
      {"log.level", "verbose", "[log] level must be one of trace, debug, info, warn, error, off, not \"verbose\"", {}},
      {"screen.depth", int64_t{1}, "unknown setting 'screen.depth'", {}},
      {"screen", int64_t{1}, "unknown setting 'screen'", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Starts from the defaults each time, so one case cannot affect the next.
    Settings settings = Settings::fromDefaults(schema);
    // An empty optional means the value was accepted; otherwise set returns the message, without
    // the file and line that a load would add.
    EXPECT_EQ(settings.set(c.key, c.value), c.error);
    expectValues(settings, c.error ? Expected{} : Expected{{c.key, c.stored}});
  }
}

TEST(SettingsDeathTest, MisuseSaysTheFix) {
  SettingsSchema schema;
  declareEngineSettings(schema);
  const Settings settings = Settings::fromDefaults(schema);
  // EXPECT_DEATH runs its statement in a child process, so the declarations tried below do not
  // change this schema. The expected text is a pattern searched for in the child's stderr, so part
  // of the message is enough.
  EXPECT_DEATH(settings.getInt("screen.depth"), "'screen.depth' is not declared; declare it with SettingsSchema::declare");
  EXPECT_DEATH(settings.getString("screen.width"), "read it with getInt, not getString");
  EXPECT_DEATH(settings.getInt("screen.dpi"), "read it with getFloat, not getInt");
  EXPECT_DEATH(schema.declareInt("screen", "width", 1, 0, 2), "'screen.width' is declared twice");
  EXPECT_DEATH(schema.declareFloat("audio.music", "volume", 1.0, 0, 1), "must be non-empty and have no '.'");
  // A default must satisfy its own declaration, here a range and in the next check a list of
  // choices.
  EXPECT_DEATH(schema.declareFloat("audio", "volume", 2.0, 0, 1), "must lie in its range from 0 to 1");
  EXPECT_DEATH(schema.declareChoice("render", "quality", "ultra", {"low", "high"}), "must be one of its choices");
}

}  // namespace
}  // namespace engine
