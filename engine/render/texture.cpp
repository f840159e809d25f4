#include "engine/render/texture.h"

#include <spdlog/spdlog.h>
#include <stb_image.h>

#include <array>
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

Texture::Texture(int width, int height, std::function<std::vector<std::uint8_t>()> make)
    : width_(width), height_(height), make_(std::move(make)) {
  VELKARO_ASSERT(width > 0 && height > 0, "Texture: width and height must be positive");
}

void Texture::makePixels() const {
  if (!make_) return;
  pixels_ = make_();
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
  make_ = nullptr;
  pixels_ = std::move(rgbaPixels);
  ++version_;
}

std::uint32_t Texture::pixel(int x, int y) const {
  makePixels();
  VELKARO_ASSERT(x >= 0 && y >= 0 && x < width_ && y < height_ && !pixels_.empty(), "Texture::pixel out of range");
  std::uint32_t v;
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
  auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
  return pow2(width()) && pow2(height());
}

// ---- decoding --------------------------------------------------------------

namespace {

std::uint32_t readBigEndian(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool refuse(const char* why) {
  spdlog::warn("picture refused: {}", why);
  return false;
}

bool withinLimits(std::uint64_t w, std::uint64_t h, const PictureLimits& limits) {
  if (w == 0 || h == 0) return refuse("zero width or height");
  if (w > std::uint64_t(limits.maxWidth) || h > std::uint64_t(limits.maxHeight)) return refuse("larger than the size limit");
  if (w * h * 4 > limits.maxDecodedBytes) return refuse("decoded pixels over the byte limit");
  return true;
}

// stb_image trusts chunk lengths (it reserves a declared IDAT length before reading it) and
// inflates without a cap, so the structure and the inflated size are proven here first.
bool checkPng(std::span<const std::uint8_t> d, const PictureLimits& limits) {
  std::size_t p = 8;
  std::uint32_t width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  bool sawHeader = false, sawEnd = false;
  std::vector<std::uint8_t> zdata;
  while (!sawEnd) {
    if (d.size() - p < 12) return refuse("PNG chunk runs past the end of the data");
    const std::uint32_t length = readBigEndian(&d[p]);
    if (length > d.size() - p - 12) return refuse("PNG chunk length past the end of the data");
    const std::uint8_t* type = &d[p + 4];
    const std::uint8_t* body = &d[p + 8];
    if (crc32(type, std::size_t(length) + 4) != readBigEndian(body + length)) return refuse("PNG chunk checksum mismatch");
    if (!sawHeader) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return refuse("PNG does not start with a header chunk");
      width = readBigEndian(body);
      height = readBigEndian(body + 4);
      depth = body[8];
      colorType = body[9];
      interlace = body[12];
      if (!withinLimits(width, height, limits)) return false;
      if (body[10] != 0 || body[11] != 0 || interlace > 1) return refuse("unknown PNG compression, filter or interlace");
      sawHeader = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      zdata.insert(zdata.end(), body, body + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      sawEnd = true;
    }
    p += std::size_t(length) + 12;
  }
  int channels = 0;
  switch (colorType) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return refuse("unknown PNG colour type");
  }
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return refuse("unknown PNG bit depth");
  const std::uint64_t bitsPerPixel = std::uint64_t(channels) * std::uint64_t(depth);
  auto rawSize = [&](std::uint64_t w, std::uint64_t h) -> std::uint64_t {
    return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
  };
  std::uint64_t expected = 0;
  if (interlace == 0) {
    expected = rawSize(width, height);
  } else {
    static constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int i = 0; i < 7; ++i)
      expected += rawSize((width + dx[i] - 1 - x0[i]) / dx[i], (height + dy[i] - 1 - y0[i]) / dy[i]);
  }
  if (zdata.empty()) return refuse("PNG has no image data");
  // One spare byte tells "exactly the right size" from "more than expected".
  std::vector<char> raw(expected + 1);
  const int got = stbi_zlib_decode_buffer(raw.data(), int(raw.size()), reinterpret_cast<const char*>(zdata.data()),
                                          int(zdata.size()));
  if (got < 0 || std::uint64_t(got) != expected) return refuse("PNG image data does not inflate to the declared size");
  return true;
}

}  // namespace

std::shared_ptr<Texture> decodePicture(std::span<const std::uint8_t> encoded, const PictureLimits& limits) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (encoded.size() > limits.maxEncodedBytes || encoded.size() > std::size_t(1) << 30) {
    refuse("encoded picture over the byte limit");
    return nullptr;
  }
  const bool png = encoded.size() >= 8 && std::memcmp(encoded.data(), kPng, 8) == 0;
  const bool jpeg = encoded.size() >= 3 && encoded[0] == 0xFF && encoded[1] == 0xD8 && encoded[2] == 0xFF;
  if (!png && !jpeg) {
    refuse("not a PNG or JPEG");
    return nullptr;
  }
  const auto* bytes = reinterpret_cast<const stbi_uc*>(encoded.data());
  const int size = int(encoded.size());
  if (png) {
    if (!checkPng(encoded, limits)) return nullptr;
  } else {
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes, size, &w, &h, &comp)) {
      refuse(stbi_failure_reason());
      return nullptr;
    }
    if (!withinLimits(std::uint64_t(w), std::uint64_t(h), limits)) return nullptr;
  }
  int w = 0, h = 0, comp = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes, size, &w, &h, &comp, 4);
  if (!pixels) {
    refuse(stbi_failure_reason());
    return nullptr;
  }
  if (!withinLimits(std::uint64_t(w), std::uint64_t(h), limits)) {
    stbi_image_free(pixels);
    return nullptr;
  }
  // Bottom row first, so that v = 0 is the bottom of the picture.
  const std::size_t row = std::size_t(w) * 4;
  std::vector<std::uint8_t> flipped(row * std::size_t(h));
  for (int y = 0; y < h; ++y) std::memcpy(&flipped[std::size_t(h - 1 - y) * row], pixels + std::size_t(y) * row, row);
  stbi_image_free(pixels);
  return std::make_shared<Texture>(w, h, std::move(flipped));
}

}  // namespace engine
