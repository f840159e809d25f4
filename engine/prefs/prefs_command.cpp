/*
 * Runs one prefs command against the store file and turns the result into an exit status. The
 * argument count is checked before the store is opened, so bad usage touches no file. list and get
 * read the loaded entries; set and reset change the store in memory and then need a flush to
 * commit the change. A value given to set must pass its checks before the store is touched.
 */
#include "engine/prefs/prefs_command.h"

#include "engine/prefs/pref_store.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace engine {
namespace {

constexpr std::string_view kUsage =
    "usage: velkaro [--data-dir DIR] prefs list\n"
    "       velkaro [--data-dir DIR] prefs get KEY\n"
    "       velkaro [--data-dir DIR] prefs set KEY int|float|text VALUE\n"
    "       velkaro [--data-dir DIR] prefs reset\n";

// to_chars writes no terminating zero, so the string ends at result.ptr. 0.1f gives "0.1", not the
// digits of its nearest double.
std::string formatFloat(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string formatValue(const PrefEntry& e) {
  switch (e.type) {
    case PrefType::Int: return std::to_string(e.intValue);
    case PrefType::Float: return formatFloat(e.floatValue);
    case PrefType::Text: break;
  }
  return e.textValue;
}

std::string_view typeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::Text: break;
  }
  return "text";
}

// C0 controls, DEL, and the C1 controls as UTF-8 (U+0080 to U+009F, two bytes each) would
// reach the terminal as commands.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto hex = [&out](unsigned char byte) {
    constexpr char digits[] = "0123456789abcdef";
    out += {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          // Both bytes must match: C2 9B prints as \xc2\x9b, while C2 A9 (a printable character)
          // passes through unchanged.
          hex(byte);
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
          hex(byte);
          // Advances i past the second byte, which would otherwise be written again on the next
          // pass.
          hex(static_cast<unsigned char>(text[++i]));
        } else {
          out += text[i];
        }
    }
  }
  return out;
}

// The whole text must be the number: no sign prefix '+', no spaces, no trailing junk.
template <typename T>
std::optional<T> parseWhole(std::string_view text, std::errc& error) {
  // error tells the caller why parsing failed. For int, "3000000000" sets result_out_of_range;
  // "12x" leaves error clear, because from_chars stops happily at the x and only the end check
  // rejects it.
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  error = ec;
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Changes made by set and reset exist only in memory until this succeeds; on failure the caller
// exits with status 1.
bool flushed(PrefStore& store, std::ostream& err) {
  if (store.flush()) return true;
  err << "prefs: could not save " << store.path().string() << "\n";
  return false;
}

// Returns 2 for a bad type or value, with the store unchanged, and 1 when the value was set but
// could not be saved.
int setCommand(PrefStore& store, const std::string& key, std::string_view type, const std::string& text,
               std::ostream& err) {
  std::errc error{};
  if (type == "int") {
    const auto value = parseWhole<int>(text, error);
    if (!value) {
      err << "prefs: '" << text << "' is not "
          << (error == std::errc::result_out_of_range ? "within the 32-bit range" : "a whole number") << "\n";
      return 2;
    }
    store.setInt(key, *value);
  } else if (type == "float") {
    const auto value = parseWhole<float>(text, error);
    // from_chars accepts "inf" and "nan" without an error, so they need the isfinite test; "1e999"
    // fails earlier as out of range.
    if (!value || !std::isfinite(*value)) {
      err << "prefs: '" << text << "' is not "
          << (error == std::errc::result_out_of_range ? "within the float range" : "a finite number") << "\n";
      return 2;
    }
    store.setFloat(key, *value);
  } else if (type == "text") {
    // setString refuses a longer text with no return value to show it, so without this test the
    // command would report success.
    if (text.size() > kMaxPrefTextBytes) {
      err << "prefs: a text holds at most " << kMaxPrefTextBytes << " bytes; this one has " << text.size() << "\n";
      return 2;
    }
    store.setString(key, text);
  } else {
    err << "prefs: unknown type '" << type << "' (int, float or text)\n";
    return 2;
  }
  return flushed(store, err) ? 0 : 1;
}

}  // namespace

int runPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& file, std::ostream& out,
                    std::ostream& err) {
  const std::string_view command = args.empty() ? std::string_view() : std::string_view(args[0]);
  // Counts the command word itself: "set KEY int 5" is 4. An unknown or absent command gets 0,
  // which leads to the usage text.
  const std::size_t arity = command == "list" || command == "reset" ? 1
                            : command == "get"                      ? 2
                            : command == "set"                      ? 4
                                                                    : 0;
  if (arity == 0 || args.size() != arity) {
    err << kUsage;
    return 2;
  }

  const auto store = PrefStore::open(file);
  if (store->openOutcome() == OpenOutcome::Unavailable) {
    err << "prefs: cannot use " << file.string() << "\n";
    return 1;
  }
  if (command == "list") {
    for (const PrefEntry& e : store->entries()) {
      out << escaped(e.key) << '\t' << typeName(e.type) << '\t' << escaped(formatValue(e)) << '\n';
    }
    return 0;
  }
  if (command == "get") {
    // Searches the entries instead of calling a typed getter, because the key's type is not known
    // here and a getter of another type would return its default.
    for (const PrefEntry& e : store->entries()) {
      if (e.key == args[1]) {
        out << formatValue(e) << '\n';
        return 0;
      }
    }
    err << "prefs: no key '" << escaped(args[1]) << "'\n";
    return 1;
  }
  // Tested only after list and get have returned, since they can still read such a store.
  if (store->openOutcome() == OpenOutcome::ReadOnly) {
    err << "prefs: " << file.string() << " cannot be written (a read-only folder or a full disk); nothing changed\n";
    return 1;
  }
  if (command == "set") return setCommand(*store, args[1], args[2], args[3], err);
  store->deleteAll();
  return flushed(*store, err) ? 0 : 1;
}

}  // namespace engine
