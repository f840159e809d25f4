#include "engine/net/flat_json.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Builds the map straight from parse events and stops at the first nested value, so a hostile
// reply is neither built as a tree nor walked deep.
class FlatObjectReader : public nlohmann::json_sax<nlohmann::json> {
public:
  std::map<std::string, std::string> values;
  bool sawObject = false;

  bool null() override { return put(""); }
  bool boolean(bool v) override { return put(v ? "true" : "false"); }
  bool number_integer(number_integer_t v) override { return put(std::to_string(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(std::to_string(v)); }
  bool number_float(number_float_t, const string_t& written) override { return put(written); }
  bool string(string_t& v) override { return put(std::move(v)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    if (sawObject) return false;
    sawObject = true;
    return true;
  }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
  bool put(std::string value) {
    if (!sawObject) return false;  // a bare value at the top level
    values[key_] = std::move(value);
    return true;
  }
  std::string key_;
};

}  // namespace

std::optional<std::map<std::string, std::string>> parseFlatJsonObject(std::string_view text) {
  FlatObjectReader reader;
  const bool ok = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true);
  if (!ok || !reader.sawObject) return std::nullopt;
  return std::move(reader.values);
}

}  // namespace engine
