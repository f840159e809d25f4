// PixelImage: plain RGBA8 pixels with the TOP row first, as picture files store them; what
// screenshots read back and writePng() writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

struct PixelImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4

  // Packed 0xAABBGGRR, (0, 0) the top-left pixel.
  std::uint32_t pixel(int x, int y) const;
};

// False with a logged reason when the file cannot be written.
bool writePng(const std::filesystem::path& path, const PixelImage& image);

}  // namespace engine
