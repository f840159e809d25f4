#include "engine/platform/settings.h"

#include "engine/platform/log.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Expected = std::vector<std::pair<std::string, SettingValue>>;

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
    EXPECT_EQ(read(settings, decl.dottedKey(), decl.defaultValue), want) << decl.dottedKey();
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initLogging("info");
    resetLogOnce();
    declareEngineSettings(schema_);
    const char* root = std::getenv("VELKARO_TEST_TMP");
    dir_ = fs::path(root ? root : fs::temp_directory_path().string()) /
           ("platform-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, std::string_view text) {
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  SettingsSchema schema_;
  fs::path dir_;
};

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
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
      expectValues(result.settings, {});
    }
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
  const auto second = Settings::loadOver(first.settings, write("b.toml", "[screen]\ndpi = 200.0\n"));
  ASSERT_TRUE(second.ok());
  expectValues(second.settings, {{"screen.width", int64_t{1920}}, {"screen.dpi", 200.0}});

  const auto broken = Settings::loadOver(first.settings, write("c.toml", "[screen]\nheight = false\n"));
  ASSERT_FALSE(broken.ok());
  expectValues(broken.settings, {{"screen.width", int64_t{1920}}, {"screen.dpi", 120.0}});
}

TEST_F(SettingsFileTest, DirectoryIsAnErrorWithoutLine) {
  const SettingsLoadResult result = Settings::load(schema_, dir_);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error->line, 0);
  EXPECT_EQ(result.error->message(), dir_.string() + ": " + result.error->reason);
}

TEST(SettingsSet, TypeCheckedLikeAFile) {
  SettingsSchema schema;
  declareEngineSettings(schema);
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
      {"app.editor", "true", "[app] editor must be a boolean, not a string", {}},
      {"log.level", "verbose", "[log] level must be one of trace, debug, info, warn, error, off, not \"verbose\"", {}},
      {"screen.depth", int64_t{1}, "unknown setting 'screen.depth'", {}},
      {"screen", int64_t{1}, "unknown setting 'screen'", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Settings settings = Settings::fromDefaults(schema);
    EXPECT_EQ(settings.set(c.key, c.value), c.error);
    expectValues(settings, c.error ? Expected{} : Expected{{c.key, c.stored}});
  }
}

TEST(SettingsDeathTest, MisuseSaysTheFix) {
  SettingsSchema schema;
  declareEngineSettings(schema);
  const Settings settings = Settings::fromDefaults(schema);
  EXPECT_DEATH(settings.getInt("screen.depth"), "'screen.depth' is not declared; declare it with SettingsSchema::declare");
  EXPECT_DEATH(settings.getString("screen.width"), "read it with getInt, not getString");
  EXPECT_DEATH(settings.getInt("screen.dpi"), "read it with getFloat, not getInt");
  EXPECT_DEATH(schema.declare("screen", "width", int64_t{1}), "'screen.width' is declared twice");
  EXPECT_DEATH(schema.declare("audio.music", "volume", 1.0), "must be non-empty and have no '.'");
  EXPECT_DEATH(schema.declareChoice("render", "quality", "ultra", {"low", "high"}), "must be one of its choices");
}

// The shipped file documents the defaults: every engine key present, at its default.
TEST(DefaultConfigFile, ListsEveryEngineSettingAtItsDefault) {
  const fs::path file = fs::path(VELKARO_SOURCE_DIR) / defaultConfigFile;
  SettingsSchema schema;
  declareEngineSettings(schema);
  resetLogOnce();
  LogCapture log;
  const SettingsLoadResult result = Settings::load(schema, file);
  ASSERT_TRUE(result.ok()) << result.error->message();
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();

  const toml::table root = toml::parse_file(file.string());
  for (const auto& decl : schema.declarations()) {
    EXPECT_TRUE(root[decl.section][decl.key]) << decl.dottedKey() << " is missing from " << file;
  }
  expectValues(result.settings, {});
}

}  // namespace
}  // namespace engine
