/*
 * Reads single pixels out of a PixelImage and writes whole images as PNG, refusing those whose
 * size and data disagree.
 */
#include "engine/render/image.h"

#include <spdlog/spdlog.h>
#include <stb_image_write.h>

#include <cstring>

#include "engine/core/assert.h"

namespace engine {

std::uint32_t PixelImage::pixel(int x, int y) const {
  VELKARO_ASSERT(x >= 0 && y >= 0 && x < width && y < height, "PixelImage::pixel out of range");
  std::uint32_t v;
  // Copying the bytes avoids reading them through a wider pointer type; red lands in the low byte
  // on little-endian machines.
  std::memcpy(&v, &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4], 4);
  return v;
}

bool writePng(const std::filesystem::path& path, const PixelImage& image) {
  // The encoder trusts the dimensions it is given, so a short buffer would be read past its end.
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
    spdlog::error("cannot write {}: the image is empty or its size does not match its pixels", path.string());
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    spdlog::error("cannot write {}: the file could not be created", path.string());
    return false;
  }
  return true;
}

}  // namespace engine
