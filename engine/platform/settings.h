// Settings: typed values read from a TOML file over compiled-in defaults.
//
// Every known key is declared in code with its type and default, grouped by
// section ("screen.width"); each module declares its own keys into a shared
// SettingsSchema. Every number declares the range it may take, both ends
// included. The engine's keys (declareEngineSettings):
//   [app]    version = "1.0", package = "com.velkaro.rally", editor = false
//   [screen] width = 1280 (320..16384), height = 720 (240..16384), dpi = 96.0 (10..1000)
//   [time]   fixed_step = 0.02 s (0.0001..0.1), max_steps_per_frame = 8 (1..1000),
//            maximum_delta = 0.3333 s (0.001..10)
//   [log]    level = "info" (trace, debug, info, warn, error, off)
//
// Order of precedence, lowest first:
//   1. compiled-in defaults (Settings::fromDefaults)
//   2. one config file: the --config FILE given on the command line (which must
//      exist), or config/velkaro.toml when none is given (Settings::load / loadOver)
//   3. command-line overrides (Settings::set)
//
// In a file, a known key with a value of the wrong type, a number outside its
// range, NaN or infinity is an error; an unknown section or key is warned about
// once and ignored, so a file written for a newer version still starts this
// one. Integers are accepted where a float is declared (7 -> 7.0), not the
// reverse.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

using SettingValue = std::variant<bool, int64_t, double, std::string>;

inline constexpr std::string_view defaultConfigFile = "config/velkaro.toml";

struct SettingDeclaration {
  std::string section;
  std::string key;
  SettingValue defaultValue;
  std::string help;
  std::vector<std::string> choices;  // empty: any value of the type
  SettingValue minimum, maximum;     // numbers: the range, both ends included

  std::string dottedKey() const { return section + "." + key; }
};

class SettingsSchema {
 public:
  // Declaring the same key twice, or a name with a '.', is a programming error.
  void declare(std::string section, std::string key, bool defaultValue, std::string help = {});
  void declare(std::string section, std::string key, std::string defaultValue, std::string help = {});
  void declare(std::string section, std::string key, const char* defaultValue, std::string help = {}) {
    declare(std::move(section), std::move(key), std::string(defaultValue), std::move(help));
  }
  // Numbers come with their range: declareInt / declareFloat.
  template <class T>
    requires std::is_arithmetic_v<T> && (!std::is_same_v<T, bool>)
  void declare(std::string, std::string, T, std::string = {}) = delete;
  void declareInt(std::string section, std::string key, int64_t defaultValue, int64_t minimum, int64_t maximum,
                  std::string help = {});
  void declareFloat(std::string section, std::string key, double defaultValue, double minimum, double maximum,
                    std::string help = {});
  // A string key limited to a fixed set of names.
  void declareChoice(std::string section, std::string key, std::string defaultValue,
                     std::vector<std::string> choices, std::string help = {});

  const SettingDeclaration* find(std::string_view dottedKey) const;
  bool hasSection(std::string_view section) const;
  // In declaration order.
  const std::vector<SettingDeclaration>& declarations() const { return declarations_; }

 private:
  void add(SettingDeclaration decl);
  std::vector<SettingDeclaration> declarations_;
};

void declareEngineSettings(SettingsSchema& schema);

struct SettingsError {
  std::filesystem::path file;
  int line = 0;  // 0 when the error is not tied to a line (unreadable file)
  std::string reason;

  // "config/velkaro.toml:7: [screen] width must be an integer, not a string",
  // "config/velkaro.toml:8: [time] fixed_step must be from 0.0001 to 0.1, not nan"
  std::string message() const;
};

struct SettingsLoadResult;

// Plain value: copies its schema, so it never outlives what it describes.
class Settings {
 public:
  static Settings fromDefaults(const SettingsSchema& schema);
  // A missing file gives the defaults and no error, unless it must exist (a file the user named).
  static SettingsLoadResult load(const SettingsSchema& schema, const std::filesystem::path& file,
                                 bool mustExist = false);
  // Reads `file` over `base`. On error nothing from the file is applied.
  static SettingsLoadResult loadOver(const Settings& base, const std::filesystem::path& file, bool mustExist = false);
  // Reads TOML text over `base`; `source` names it in errors.
  static SettingsLoadResult parseOver(const Settings& base, std::string_view text, const std::filesystem::path& source);

  // Reading an undeclared key, or with the wrong type, is a programming error.
  bool getBool(std::string_view dottedKey) const;
  int64_t getInt(std::string_view dottedKey) const;
  double getFloat(std::string_view dottedKey) const;
  const std::string& getString(std::string_view dottedKey) const;

  // Type-checked like a file value; an unknown key is an error too. On error
  // the value is unchanged.
  std::optional<std::string> set(std::string_view dottedKey, SettingValue value);

  const SettingsSchema& schema() const { return schema_; }

 private:
  const SettingValue& stored(std::string_view dottedKey, size_t typeIndex, const char* getter) const;

  SettingsSchema schema_;
  std::map<std::string, SettingValue, std::less<>> values_;
};

struct SettingsLoadResult {
  Settings settings;
  std::optional<SettingsError> error;

  bool ok() const { return !error.has_value(); }
};

}  // namespace engine
