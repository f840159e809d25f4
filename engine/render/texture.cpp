/*
 * Holds a texture's pixels as a flat RGBA array that is given at once, made later by a function,
 * or absent for render textures. Pixel reads and single-pixel writes go through makePixels()
 * first, so a pending generator runs before its bytes are used. Each write to the pixels raises
 * version_, while making them does not.
 */
#include "engine/render/texture.h"

#include <spdlog/spdlog.h>

#include <cstring>

#include "engine/core/assert.h"

namespace engine {

Texture::Texture(int width, int height) : Texture(width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4, 255)) {}

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgbaPixels)
    : width_(width), height_(height), pixels_(std::move(rgbaPixels)) {
  VELKARO_ASSERT(width > 0 && height > 0, "Texture: width and height must be positive");
  VELKARO_ASSERT(pixels_.size() == std::size_t(width) * std::size_t(height) * 4,
                 "Texture: pass width * height * 4 bytes of RGBA");
}

// The size of what make returns is checked only when it runs, so whatever it captures must stay
// valid until then.
Texture::Texture(int width, int height, std::function<std::vector<std::uint8_t>()> make)
    : width_(width), height_(height), make_(std::move(make)) {
  VELKARO_ASSERT(width > 0 && height > 0, "Texture: width and height must be positive");
}

void Texture::makePixels() const {
  if (!make_) return;
  pixels_ = make_();
  // Dropped only after it has returned: if it throws, the next read tries again.
  make_ = nullptr;
  VELKARO_ASSERT(pixels_.size() == std::size_t(width_) * std::size_t(height_) * 4,
                 "Texture: make width * height * 4 bytes of RGBA");
}

const std::vector<std::uint8_t>& Texture::pixels() const {
  makePixels();
  return pixels_;
}

Texture::Texture(int width, int height, NoPixels) : width_(width), height_(height) {
  VELKARO_ASSERT(width > 0 && height > 0, "Texture: width and height must be positive");
}

Texture::~Texture() = default;

void Texture::setPixels(std::vector<std::uint8_t> rgbaPixels) {
  VELKARO_ASSERT(!isRenderTexture(), "a render texture has no CPU pixels: draw into it with a camera");
  VELKARO_ASSERT(rgbaPixels.size() == std::size_t(width_) * std::size_t(height_) * 4,
                 "Texture::setPixels: pass width * height * 4 bytes of RGBA");
  // A generator still pending would otherwise overwrite the new pixels at the next read.
  make_ = nullptr;
  pixels_ = std::move(rgbaPixels);
  ++version_;
}

std::uint32_t Texture::pixel(int x, int y) const {
  makePixels();
  VELKARO_ASSERT(x >= 0 && y >= 0 && x < width_ && y < height_ && !pixels_.empty(), "Texture::pixel out of range");
  std::uint32_t v;
  // Rows are packed without padding: in a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1)
  // * 4 = 36.
  std::memcpy(&v, &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4], 4);
  return v;
}

void Texture::setPixel(int x, int y, std::uint32_t rgba) {
  makePixels();
  VELKARO_ASSERT(x >= 0 && y >= 0 && x < width_ && y < height_ && !pixels_.empty(), "Texture::setPixel out of range");
  std::memcpy(&pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4], &rgba, 4);
  ++version_;
}

void Texture::setGpu(std::unique_ptr<GpuResource> resource) const { gpu_ = std::move(resource); }

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : Texture(width, height, NoPixels{}), depthBits_(depthBits) {
  VELKARO_ASSERT(depthBits == 0 || depthBits == 16 || depthBits == 24, "RenderTexture: depthBits is 0, 16 or 24");
  setMipmaps(false);
  setFilterMode(FilterMode::Bilinear);
  setWrapMode(WrapMode::Clamp);
}

bool RenderTexture::isPowerOfTwo() const {
  // A power of two has a single bit set, so 64 & 63 is 0, while 96 & 95 is 64.
  auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
  return pow2(width()) && pow2(height());
}

}  // namespace engine
