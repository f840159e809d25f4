/*
 * Turns TOML text into typed settings checked against a schema. Declarations pass through add(),
 * which rejects duplicates and defaults outside their range; fromDefaults then gives every
 * declared key a value, and loadOver reads a file that parseOver lays over a copy of some base
 * settings. File values and set() share conform(), which converts and checks them. Bad user input
 * comes back as a reason or a SettingsError, while misuse by code, such as reading an undeclared
 * key, trips an assertion. The schema must be complete before fromDefaults, since Settings keeps
 * its own copy.
 */
#include "engine/platform/settings.h"

#include "engine/core/assert.h"
#include "engine/platform/log.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Indexed by SettingValue::index(), as are the two tables below, so the order must follow the
// variant: bool, int64_t, double, string.
constexpr const char* valueTypeNames[] = {"a boolean", "an integer", "a float", "a string"};
// A float key also takes integers, so ask for "a number".
constexpr const char* expectedTypeNames[] = {"a boolean", "an integer", "a number", "a string"};
constexpr const char* getterNames[] = {"getBool", "getInt", "getFloat", "getString"};

std::string_view nodeTypeName(toml::node_type type) {
  switch (type) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a float";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    case toml::node_type::none: break;
  }
  return "nothing";
}

// Each as_ call yields null for another type. Arrays, tables, dates and times end as nullopt, and
// parseOver then names the node type in its error.
std::optional<SettingValue> scalarOf(const toml::node& node) {
  if (auto v = node.as_boolean()) return SettingValue{v->get()};
  if (auto v = node.as_integer()) return SettingValue{v->get()};
  if (auto v = node.as_floating_point()) return SettingValue{v->get()};
  if (auto v = node.as_string()) return SettingValue{v->get()};
  return std::nullopt;
}

std::string label(const SettingDeclaration& decl) { return "[" + decl.section + "] " + decl.key; }

std::string mustBe(const SettingDeclaration& decl, std::string_view actualTypeName) {
  return label(decl) + " must be " + expectedTypeNames[decl.defaultValue.index()] + ", not " +
         std::string(actualTypeName);
}

// The shortest text that reads back, plain where that is short: 0.0001, 1e+308, nan, inf.
std::string numberText(const SettingValue& value) {
  char buffer[32];
  if (auto* i = std::get_if<int64_t>(&value)) return std::string(buffer, std::to_chars(buffer, buffer + 32, *i).ptr);
  const double d = std::get<double>(value);
  // Fixed notation gets only 20 characters: 0.0001 fits, while 1e308 needs 309 digits, so to_chars
  // reports an error and the call below gives "1e+308". That shortest form takes at most 24
  // characters, so 32 is enough.
  auto plain = std::to_chars(buffer, buffer + 20, d, std::chars_format::fixed);
  if (plain.ec == std::errc()) return std::string(buffer, plain.ptr);
  return std::string(buffer, std::to_chars(buffer, buffer + 32, d).ptr);
}

// NaN lies in no range.
bool inRange(const SettingDeclaration& decl, const SettingValue& value) {
  // std::get throws if a bound has another type than the value, so the value must already have the
  // declared type; conform() sees to that first. Booleans and strings have no range and pass.
  if (auto* d = std::get_if<double>(&value)) return *d >= std::get<double>(decl.minimum) && *d <= std::get<double>(decl.maximum);
  if (auto* i = std::get_if<int64_t>(&value)) return *i >= std::get<int64_t>(decl.minimum) && *i <= std::get<int64_t>(decl.maximum);
  return true;
}

std::string rangeText(const SettingDeclaration& decl) {
  return "from " + numberText(decl.minimum) + " to " + numberText(decl.maximum);
}

// Brings `value` to the declared type (integer -> float), or says why it can't.
std::optional<std::string> conform(const SettingDeclaration& decl, SettingValue& value) {
  // An integer becomes a double first, so that the type check accepts it and the range check
  // compares doubles. For [screen] dpi, 5 becomes 5.0 and yields "[screen] dpi must be from 10 to
  // 1000, not 5". `value` may stay converted even when a reason is returned.
  const bool wantsFloat = std::holds_alternative<double>(decl.defaultValue);
  if (wantsFloat && std::holds_alternative<int64_t>(value)) {
    value = static_cast<double>(std::get<int64_t>(value));
  }
  if (value.index() != decl.defaultValue.index()) {
    return mustBe(decl, valueTypeNames[value.index()]);
  }
  if (!inRange(decl, value)) return label(decl) + " must be " + rangeText(decl) + ", not " + numberText(value);
  if (!decl.choices.empty()) {
    const auto& text = std::get<std::string>(value);
    if (std::find(decl.choices.begin(), decl.choices.end(), text) == decl.choices.end()) {
      std::string names;
      for (const auto& choice : decl.choices) names += (names.empty() ? "" : ", ") + choice;
      return label(decl) + " must be one of " + names + ", not \"" + text + "\"";
    }
  }
  return std::nullopt;
}

// A dot in a name would make dotted keys ambiguous: "a.b" with "c" and "a" with "b.c" would both
// become "a.b.c".
void checkName(const std::string& name, const char* what) {
  VELKARO_ASSERT(!name.empty() && name.find('.') == std::string::npos,
                 std::string("setting ") + what + " '" + name + "' must be non-empty and have no '.'");
}

// The once-only key leaves out the line number, so reading the file again stays quiet even if the
// entry has moved; another file or another name warns afresh.
void warnIgnored(const std::filesystem::path& file, int line, const std::string& what) {
  logOnce("settings:" + file.string() + ":" + what, spdlog::level::warn,
          file.string() + ":" + std::to_string(line) + ": unknown " + what + ", ignored");
}

}  // namespace

namespace {
// Leaves choices empty and both bounds as a boolean false, the variant's first alternative. Number
// declarations must set real bounds before add(), whose range check reads them with the default's
// type.
SettingDeclaration declaration(std::string section, std::string key, SettingValue defaultValue, std::string help) {
  checkName(section, "section");
  checkName(key, "key");
  return {std::move(section), std::move(key), std::move(defaultValue), std::move(help), {}, {}, {}};
}
}  // namespace

// Every declare variant ends here. Both checks run before the push, so the list holds no
// duplicates and no default outside its range.
void SettingsSchema::add(SettingDeclaration decl) {
  VELKARO_ASSERT(find(decl.dottedKey()) == nullptr,
                 "setting '" + decl.dottedKey() + "' is declared twice; give one of them another name");
  VELKARO_ASSERT(inRange(decl, decl.defaultValue),
                 "default of setting '" + decl.dottedKey() + "' must lie in its range " + rangeText(decl));
  declarations_.push_back(std::move(decl));
}

void SettingsSchema::declare(std::string section, std::string key, bool defaultValue, std::string help) {
  add(declaration(std::move(section), std::move(key), defaultValue, std::move(help)));
}

void SettingsSchema::declare(std::string section, std::string key, std::string defaultValue, std::string help) {
  add(declaration(std::move(section), std::move(key), std::move(defaultValue), std::move(help)));
}

void SettingsSchema::declareInt(std::string section, std::string key, int64_t defaultValue, int64_t minimum,
                                int64_t maximum, std::string help) {
  SettingDeclaration decl = declaration(std::move(section), std::move(key), defaultValue, std::move(help));
  decl.minimum = minimum;
  decl.maximum = maximum;
  add(std::move(decl));
}

void SettingsSchema::declareFloat(std::string section, std::string key, double defaultValue, double minimum,
                                  double maximum, std::string help) {
  // Finite bounds are what keeps infinity out of a float setting, as inRange only compares with
  // them. The check comes before the moves because its message needs section and key.
  VELKARO_ASSERT(std::isfinite(minimum) && std::isfinite(maximum),
                 "setting '" + section + "." + key + "' needs a finite range");
  SettingDeclaration decl = declaration(std::move(section), std::move(key), defaultValue, std::move(help));
  decl.minimum = minimum;
  decl.maximum = maximum;
  add(std::move(decl));
}

void SettingsSchema::declareChoice(std::string section, std::string key, std::string defaultValue,
                                   std::vector<std::string> choices, std::string help) {
  // Checked before the strings and choices are moved into the declaration, since the test and its
  // message read them. An empty list fails here.
  VELKARO_ASSERT(std::find(choices.begin(), choices.end(), defaultValue) != choices.end(),
                 "default '" + defaultValue + "' of setting '" + section + "." + key + "' must be one of its choices");
  SettingDeclaration decl = declaration(std::move(section), std::move(key), std::move(defaultValue), std::move(help));
  decl.choices = std::move(choices);
  add(std::move(decl));
}

// Compares in place, without building a string per declaration. The length test comes first and
// keeps the index in bounds: "screen.width" has 6 + 1 + 5 = 12 characters and its dot at index 6.
// The pointer goes into declarations_, so a later declaration may invalidate it.
const SettingDeclaration* SettingsSchema::find(std::string_view dottedKey) const {
  for (const auto& decl : declarations_) {
    if (dottedKey.size() == decl.section.size() + 1 + decl.key.size() && dottedKey.starts_with(decl.section) &&
        dottedKey[decl.section.size()] == '.' && dottedKey.ends_with(decl.key)) {
      return &decl;
    }
  }
  return nullptr;
}

bool SettingsSchema::hasSection(std::string_view section) const {
  return std::any_of(declarations_.begin(), declarations_.end(),
                     [&](const SettingDeclaration& decl) { return decl.section == section; });
}

// Call once per schema: a second call would trip the duplicate check in add().
void declareEngineSettings(SettingsSchema& schema) {
  schema.declare("app", "version", std::string("1.0"), "installed version text");
  schema.declare("app", "package", std::string("com.velkaro.rally"), "package identifier");
  schema.declare("app", "editor", false, "development mode: ad points show nothing");
  schema.declareInt("screen", "width", 1280, 320, 16384, "window width in pixels");
  schema.declareInt("screen", "height", 720, 240, 16384, "window height in pixels");
  schema.declareFloat("screen", "dpi", 96.0, 10.0, 1000.0, "dots per inch");
  schema.declareFloat("time", "fixed_step", 0.02, 0.0001, 0.1, "physics step in seconds");
  schema.declareInt("time", "max_steps_per_frame", 8, 1, 1000, "physics steps allowed per frame before dropping time");
  schema.declareFloat("time", "maximum_delta", 0.3333, 0.001, 10.0, "longest frame time in seconds fed to the game");
  // Must stay in step with parseLogLevel: a name added only here would pass as a setting and then
  // trip the assertion in initLogging.
  schema.declareChoice("log", "level", "info", {"trace", "debug", "info", "warn", "error", "off"},
                       "log level");
}

std::string SettingsError::message() const {
  std::string where = file.string();
  if (line > 0) where += ":" + std::to_string(line);
  return where + ": " + reason;
}

// Gives values_ exactly the keys of the schema. set() relies on this when it dereferences a lookup
// unchecked.
Settings Settings::fromDefaults(const SettingsSchema& schema) {
  Settings settings;
  settings.schema_ = schema;
  for (const auto& decl : schema.declarations()) settings.values_.emplace(decl.dottedKey(), decl.defaultValue);
  return settings;
}

SettingsLoadResult Settings::load(const SettingsSchema& schema, const std::filesystem::path& file, bool mustExist) {
  return loadOver(fromDefaults(schema), file, mustExist);
}

SettingsLoadResult Settings::loadOver(const Settings& base, const std::filesystem::path& file, bool mustExist) {
  auto failed = [&](std::string reason) { return SettingsLoadResult{base, SettingsError{file, 0, std::move(reason)}}; };
  constexpr std::uintmax_t kMaxBytes = 1 << 20;

  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // Tested before `ec`, because a missing file may set an error code too, and that case is no
  // error unless the file must exist.
  if (status.type() == std::filesystem::file_type::not_found)
    return mustExist ? failed("no such settings file") : SettingsLoadResult{base, std::nullopt};
  if (ec) return failed("cannot be read: " + ec.message());
  if (std::filesystem::is_directory(status)) return failed("is a directory, not a settings file");
  if (!std::filesystem::is_regular_file(status)) return failed("is not a regular file");
  if (std::filesystem::file_size(file, ec) > kMaxBytes) return failed("is larger than 1 MiB, too large for a settings file");
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return failed("cannot be read");
  // Room for one byte over the limit shows a file that grew after the size check: 1048577 bytes
  // read means too large, without reading the rest.
  std::string text(kMaxBytes + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the buffer sets eofbit and failbit, which is the normal case, so only
  // badbit counts as a read error.
  if (in.bad()) return failed("cannot be read");
  text.resize(std::size_t(in.gcount()));
  if (text.size() > kMaxBytes) return failed("is larger than 1 MiB, too large for a settings file");
  return parseOver(base, text, file);
}

SettingsLoadResult Settings::parseOver(const Settings& base, std::string_view text, const std::filesystem::path& file) {
  auto failed = [&](int line, std::string reason) {
    return SettingsLoadResult{base, SettingsError{file, line, std::move(reason)}};
  };
  toml::table root;
  try {
    root = toml::parse(text, file.string());
  } catch (const toml::parse_error& e) {
    return failed(static_cast<int>(e.source().begin.line), std::string(e.description()));
  }

  // Tables iterate in key order, not file order: keep the error that comes
  // first in the file so the user fixes them top to bottom.
  std::optional<SettingsError> firstError;
  auto fail = [&](int line, std::string reason) {
    if (!firstError || line < firstError->line) firstError = SettingsError{file, line, std::move(reason)};
  };

  Settings result = base;
  const SettingsSchema& schema = base.schema_;
  for (const auto& [sectionName, sectionNode] : root) {
    const std::string section(sectionName.str());
    const int sectionLine = static_cast<int>(sectionName.source().begin.line);
    const toml::table* table = sectionNode.as_table();
    // An unknown name is passed over before its shape matters, table or not. A known section given
    // as a plain value, as in `screen = 5`, is an error instead: "[screen] must be a section, not
    // an integer".
    if (!schema.hasSection(section)) {
      warnIgnored(file, sectionLine, table ? "section [" + section + "]" : "setting '" + section + "' outside any section");
      continue;
    }
    if (!table) {
      fail(sectionLine, "[" + section + "] must be a section, not " + std::string(nodeTypeName(sectionNode.type())));
      continue;
    }
    for (const auto& [keyName, node] : *table) {
      const std::string dotted = section + "." + std::string(keyName.str());
      const int line = static_cast<int>(keyName.source().begin.line);
      const SettingDeclaration* decl = schema.find(dotted);
      if (!decl) {
        warnIgnored(file, line, "setting [" + section + "] " + std::string(keyName.str()));
        continue;
      }
      std::optional<SettingValue> value = scalarOf(node);
      if (!value) {
        fail(line, mustBe(*decl, nodeTypeName(node.type())));
        continue;
      }
      if (auto reason = conform(*decl, *value)) {
        fail(line, std::move(*reason));
        continue;
      }
      // The key is already in the map from the base, so this replaces its value, now in the
      // declared type thanks to conform().
      result.values_[dotted] = std::move(*value);
    }
  }
  if (firstError) return {base, std::move(firstError)};
  return {std::move(result), std::nullopt};
}

// Common path of the getters. The index check runs before their std::get, so a wrong type is
// reported along with the getter to use instead. The reference points into values_: what getString
// returns lives only as long as this object and changes when set() writes that key.
const SettingValue& Settings::stored(std::string_view dottedKey, size_t typeIndex, const char* getter) const {
  auto it = values_.find(dottedKey);
  VELKARO_ASSERT(it != values_.end(), "setting '" + std::string(dottedKey) +
                                         "' is not declared; declare it with SettingsSchema::declare before " +
                                         getter + " reads it");
  VELKARO_ASSERT(it->second.index() == typeIndex, "setting '" + std::string(dottedKey) + "' is " +
                                                     valueTypeNames[it->second.index()] + "; read it with " +
                                                     getterNames[it->second.index()] + ", not " + getter);
  return it->second;
}

bool Settings::getBool(std::string_view dottedKey) const {
  return std::get<bool>(stored(dottedKey, 0, "getBool"));
}

int64_t Settings::getInt(std::string_view dottedKey) const {
  return std::get<int64_t>(stored(dottedKey, 1, "getInt"));
}

double Settings::getFloat(std::string_view dottedKey) const {
  return std::get<double>(stored(dottedKey, 2, "getFloat"));
}

const std::string& Settings::getString(std::string_view dottedKey) const {
  return std::get<std::string>(stored(dottedKey, 3, "getString"));
}

// Returns nullopt on success, else the reason. `value` is a separate object, so conform() may
// convert it without touching the stored one.
std::optional<std::string> Settings::set(std::string_view dottedKey, SettingValue value) {
  const SettingDeclaration* decl = schema_.find(dottedKey);
  if (!decl) return "unknown setting '" + std::string(dottedKey) + "'";
  if (auto reason = conform(*decl, value)) return reason;
  values_.find(dottedKey)->second = std::move(value);
  return std::nullopt;
}

}  // namespace engine
