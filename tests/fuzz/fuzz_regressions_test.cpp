// The fuzzers' seeds and what they found (fuzz/seeds/CASE, fuzz/regressions/CASE) run through the
// readers as ordinary inputs: each returns without a crash, a hang or, in the sanitizer build, a
// memory error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_cases.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* folder;
  void (*reader)(std::span<const std::uint8_t>);
};

TEST(FuzzRegressions, EverySeedAndFindingRunsThroughItsReader) {
  const Case cases[] = {{"script_reader", &velkaro_fuzz::scriptReader},
                        {"settings_reader", &velkaro_fuzz::settingsReader},
                        {"font_check", &velkaro_fuzz::fontCheck},
                        {"promotion_reply", &velkaro_fuzz::promotionReply},
                        {"version_number", &velkaro_fuzz::versionNumber},
                        {"picture_decode", &velkaro_fuzz::pictureDecode}};
  for (const Case& c : cases) {
    std::size_t inputs = 0;
    for (const char* kind : {"seeds", "regressions"}) {
      const fs::path folder = fs::path(VELKARO_FUZZ_DIR) / kind / c.folder;
      if (!fs::is_directory(folder)) continue;
      for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        c.reader(bytes);
        ++inputs;
      }
    }
    EXPECT_GT(inputs, 0u) << "no seeds for " << c.folder;
  }
}

}  // namespace
