// config/velkaro.toml is the settings' documentation: every key the program declares is there, at
// its default, with a comment, and the file names nothing the program does not know.
#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/app/runner.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "game/game_settings.h"

namespace {

TEST(ConfigFile, ListsEverySettingAtItsDefaultWithAComment) {
  const std::filesystem::path file = std::filesystem::path(VELKARO_SOURCE_DIR) / engine::defaultConfigFile;
  engine::app::GameHooks hooks;
  hooks.declareSettings = &game::declareGameSettings;
  engine::SettingsSchema schema;
  engine::app::declareSettings(schema, hooks);

  engine::initLogging("info");
  engine::resetLogOnce();
  engine::LogCapture log;
  const engine::SettingsLoadResult loaded = engine::Settings::load(schema, file);
  ASSERT_TRUE(loaded.ok()) << loaded.error->message();
  EXPECT_TRUE(log.lines().empty()) << "the file names an undeclared setting: " << log.lines().front();

  // Each setting on a line of its own, "key = value  # what it is", under its section.
  std::set<std::string> commented;
  std::ifstream in(file);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("[")) section = line.substr(1, line.find(']') - 1);
    const auto equals = line.find(" = ");
    if (!line.starts_with("#") && equals != std::string::npos && line.find('#', equals) != std::string::npos)
      commented.insert(section + "." + line.substr(0, equals));
  }
  const toml::table root = toml::parse_file(file.string());
  const engine::Settings defaults = engine::Settings::fromDefaults(schema);
  for (const auto& decl : schema.declarations()) {
    SCOPED_TRACE(decl.dottedKey());
    EXPECT_TRUE(root[decl.section][decl.key]) << "missing from " << file;
    EXPECT_TRUE(commented.contains(decl.dottedKey())) << "has no comment";
  }
  // Loaded from the file, every value is the compiled-in default.
  for (const auto& decl : schema.declarations()) {
    const std::string key = decl.dottedKey();
    switch (decl.defaultValue.index()) {
      case 0: EXPECT_EQ(loaded.settings.getBool(key), defaults.getBool(key)) << key; break;
      case 1: EXPECT_EQ(loaded.settings.getInt(key), defaults.getInt(key)) << key; break;
      case 2: EXPECT_EQ(loaded.settings.getFloat(key), defaults.getFloat(key)) << key; break;
      default: EXPECT_EQ(loaded.settings.getString(key), defaults.getString(key)) << key; break;
    }
  }
}

}  // namespace
