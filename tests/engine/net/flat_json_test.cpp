/*
 * Checks the flat JSON reader from both sides: one table pairs texts with the exact string map
 * each must give, the other lists texts that must give no value. Each row runs under a scoped
 * trace, so a failure names the text that caused it.
 */
#include <gtest/gtest.h>

#include "engine/net/flat_json.h"

namespace engine {
namespace {

using Map = std::map<std::string, std::string>;

TEST(FlatJson, ReadsFlatObjectsAsText) {
  // Numbers keep their spelling: 1.50 stays "1.50", and 18446744073709551615 keeps digits a double
  // would round away. A null reads as an empty string, and the last of two equal keys wins.
  const std::vector<std::pair<std::string, Map>> cases = {
      {R"({"msg":"Success","creative_img":"https://a.example/i.png","pro_code":"p7"})",
       {{"msg", "Success"}, {"creative_img", "https://a.example/i.png"}, {"pro_code", "p7"}}},
      {R"( { "n": 42, "neg": -3, "big": 18446744073709551615, "f": 1.50, "e": 2e3 } )",
       {{"n", "42"}, {"neg", "-3"}, {"big", "18446744073709551615"}, {"f", "1.50"}, {"e", "2e3"}}},
      {R"({"yes":true,"no":false,"none":null})", {{"yes", "true"}, {"no", "false"}, {"none", ""}}},
      {R"({"esc":"a\"b\\c\n\u00e9"})", {{"esc", "a\"b\\c\n\xC3\xA9"}}},
      {R"({"k":"first","k":"last"})", {{"k", "last"}}},
      {"{}", {}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const auto parsed = parseFlatJsonObject(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, expected);
  }
}

TEST(FlatJson, AnythingButAFlatObjectFailsCleanly) {
  const std::vector<std::string> cases = {
      "",
      "   ",
      "null",
      "\"Success\"",
      "42",
      "[]",
      R"([{"msg":"Success"}])",
      R"({"msg":{"inner":1}})",
      R"({"list":[1,2]})",
      R"({"msg":"Success"} trailing)",
      R"({"msg":"Success"}{"msg":"again"})",
      R"({"msg":"Success",})",
      R"({"msg":'single'})",
      R"({msg:"bare key"})",
      R"({"msg":"cut)",
      "{\"msg\":\"bad \xFF utf8\"}",
      R"({"a":1 /* comment */})",
      std::string(100000, '[') + std::string(100000, ']'),
      "{\"deep\":" + std::string(100000, '{'),
  };
  for (const auto& text : cases) {
    // The nested rows are over 100000 characters long, so the trace shows just the first 60.
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_FALSE(parseFlatJsonObject(text));
  }
}

}  // namespace
}  // namespace engine
