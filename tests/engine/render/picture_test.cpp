// Decoding pictures from outside: good ones load the right way up, hostile ones are refused
// before anything big is allocated.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/log.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// The empty braces become the end-of-stream iterator. A file that cannot be opened yields an empty
// vector.
std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A w x h PNG, red on the top row, blue below.
std::vector<std::uint8_t> png(int w, int h) {
  std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      p[0] = y == 0 ? 255 : 0, p[1] = 0, p[2] = y == 0 ? 0 : 255, p[3] = 255;
    }
  std::vector<std::uint8_t> out;
  // The writer hands over its output through this callback, so each piece is appended to the
  // vector passed as context. The last argument is the row stride in bytes.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(context)->insert(static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

// Rows are flipped on decoding: the file's red top row ends up at y = 1 of 2. Pixels are packed
// with red in the lowest byte, so 0xFF0000FF is opaque red and 0xFFFF0000 opaque blue.
TEST(Picture, GoodPngLoadsWithTheTopRowLast) {
  auto t = decodePicture(png(3, 2));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 3);
  EXPECT_EQ(t->height(), 2);
  EXPECT_EQ(t->pixel(0, 1), 0xFF0000FFu) << "v = 1 is the top of the picture";
  EXPECT_EQ(t->pixel(2, 0), 0xFFFF0000u);
}

TEST(Picture, HostileOrOversizedPicturesAreRefused) {
  const std::filesystem::path fixtures = VELKARO_FIXTURES "/pictures";
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
  for (const auto& entry : std::filesystem::directory_iterator(fixtures)) cases.emplace_back(entry.path().filename(), readFile(entry.path()));
  // Without this an empty fixture folder would let the loop pass on the generated cases alone.
  ASSERT_GE(cases.size(), 2u) << "the hostile pictures are missing from " << fixtures;

  const std::vector<std::uint8_t> good = png(16, 16);
  cases.emplace_back("truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)));
  auto badCrc = good;
  // The file ends with a 12-byte IEND chunk preceded by the 4-byte CRC of the image data, so 20
  // bytes from the end is still inside the data that CRC covers.
  badCrc[good.size() - 20] ^= 0x40;
  cases.emplace_back("flipped bit in the image data", badCrc);
  auto wide = good;  // header edited to claim 65536 x 16
  // Bytes 16 to 19 of a PNG hold the width, highest byte first: 0, 1, 0, 0 is 65536.
  wide[16] = 0, wide[17] = 1, wide[18] = 0, wide[19] = 0;
  cases.emplace_back("declared too wide", wide);
  cases.emplace_back("not a picture", std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0});
  cases.emplace_back("empty", std::vector<std::uint8_t>{});

  for (const auto& [name, bytes] : cases) {
    // A new capture for each case, so an earlier refusal cannot satisfy this check.
    LogCapture log;
    EXPECT_FALSE(decodePicture(bytes)) << name;
    EXPECT_TRUE(log.contains("picture refused")) << name;
  }
  PictureLimits small;
  small.maxWidth = small.maxHeight = 8;
  EXPECT_FALSE(decodePicture(good, small)) << "16 x 16 over an 8 x 8 limit";
  small.maxWidth = small.maxHeight = 64;
  // The side limits are raised to 64 first, leaving only the byte budget to refuse: 16 x 16 x 4 is
  // 1024 bytes against 1023.
  small.maxDecodedBytes = 16 * 16 * 4 - 1;
  EXPECT_FALSE(decodePicture(good, small)) << "one byte over the pixel budget";
}

}  // namespace
}  // namespace engine
