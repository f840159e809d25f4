// Decoding pictures from outside (downloads, files): PNG and JPEG only, the header checked against
// PictureLimits before anything is decoded, every buffer the decode holds capped, and the JPEG
// Huffman tables counted before the image library builds them.
#include <spdlog/spdlog.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/render/texture.h"

// The image library compiled here, private to this file, so that its allocations go through the
// cap below (the system's copy allocates whatever a picture's header asks for).
namespace {
thread_local std::size_t stbAllocationCap = 0;
void* cappedMalloc(std::size_t n) { return n <= stbAllocationCap ? std::malloc(n) : nullptr; }
void* cappedRealloc(void* p, std::size_t n) { return n <= stbAllocationCap ? std::realloc(p, n) : nullptr; }
}  // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MALLOC(n) cappedMalloc(n)
#define STBI_REALLOC(p, n) cappedRealloc(p, n)
#define STBI_FREE(p) std::free(p)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

struct AllocationCap {
  explicit AllocationCap(std::size_t bytes) { stbAllocationCap = bytes; }
  ~AllocationCap() { stbAllocationCap = 0; }
};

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

bool refuse(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

bool withinLimits(std::uint64_t w, std::uint64_t h, const PictureLimits& limits, std::string& why) {
  if (w == 0 || h == 0) return refuse(why, "zero width or height");
  if (w > std::uint64_t(limits.maxWidth) || h > std::uint64_t(limits.maxHeight))
    return refuse(why, "larger than the size limit");
  if (w * h * 4 > limits.maxDecodedBytes) return refuse(why, "decoded pixels over the byte limit");
  return true;
}

// stb_image trusts chunk lengths (it reserves a declared IDAT length before reading it) and
// inflates without a cap, so the structure and the inflated size are proven here first.
bool checkPng(std::span<const std::uint8_t> d, const PictureLimits& limits, std::string& why) {
  std::size_t p = 8;
  std::uint32_t width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  bool sawHeader = false, sawEnd = false;
  std::vector<std::uint8_t> zdata;
  while (!sawEnd) {
    if (d.size() - p < 12) return refuse(why, "PNG chunk runs past the end of the data");
    const std::uint32_t length = readBigEndian(&d[p]);
    if (length > d.size() - p - 12) return refuse(why, "PNG chunk length past the end of the data");
    const std::uint8_t* type = &d[p + 4];
    const std::uint8_t* body = &d[p + 8];
    if (crc32(type, std::size_t(length) + 4) != readBigEndian(body + length))
      return refuse(why, "PNG chunk checksum mismatch");
    if (!sawHeader) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return refuse(why, "PNG does not start with a header chunk");
      width = readBigEndian(body);
      height = readBigEndian(body + 4);
      depth = body[8];
      colorType = body[9];
      interlace = body[12];
      if (!withinLimits(width, height, limits, why)) return false;
      if (body[10] != 0 || body[11] != 0 || interlace > 1)
        return refuse(why, "unknown PNG compression, filter or interlace");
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
    default: return refuse(why, "unknown PNG colour type");
  }
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return refuse(why, "unknown PNG bit depth");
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
  // Before anything is inflated: 16 bits a channel doubles the rows that the pixel limit allows.
  if (expected >= limits.maxWorkingBytes)
    return refuse(why, "PNG image data inflates to " + std::to_string(expected) + " bytes, over the working limit of " +
                           std::to_string(limits.maxWorkingBytes));
  if (zdata.empty()) return refuse(why, "PNG has no image data");
  // One spare byte tells "exactly the right size" from "more than expected".
  std::vector<char> raw(expected + 1);
  const int got = stbi_zlib_decode_buffer(raw.data(), int(raw.size()), reinterpret_cast<const char*>(zdata.data()),
                                          int(zdata.size()));
  if (got < 0 || std::uint64_t(got) != expected) return refuse(why, "PNG image data does not inflate to the declared size");
  return true;
}

// The image library builds each Huffman table of a JPEG into 257 slots without counting the codes
// first: a table declaring more than 256 writes past them. Every table is counted here, in every
// DHT segment before and between the scans.
bool checkJpeg(std::span<const std::uint8_t> d, std::string& why) {
  std::size_t p = 2;
  while (p + 1 < d.size()) {
    if (d[p] != 0xFF) {  // entropy-coded data: up to the next marker that is not a stuffed byte or a restart
      ++p;
      continue;
    }
    const std::uint8_t marker = d[p + 1];
    if (marker == 0xFF) {  // fill byte
      ++p;
      continue;
    }
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      p += 2;
      continue;
    }
    if (marker == 0xD9) return true;  // end of image
    if (d.size() - p < 4) return refuse(why, "JPEG segment runs past the end of the data");
    const std::size_t length = std::size_t(d[p + 2]) << 8 | d[p + 3];
    if (length < 2 || length > d.size() - p - 2) return refuse(why, "JPEG segment length past the end of the data");
    const std::size_t begin = p + 4, end = p + 2 + length;
    if (marker == 0xC4) {
      for (std::size_t q = begin; q < end;) {
        if (end - q < 17) return refuse(why, "JPEG Huffman table cut short");
        std::size_t codes = 0;
        for (int i = 1; i <= 16; ++i) codes += d[q + std::size_t(i)];
        if (codes > 256) return refuse(why, "JPEG Huffman table with more than 256 codes");
        if (codes > end - q - 17) return refuse(why, "JPEG Huffman table past its segment");
        q += 17 + codes;
      }
    }
    p = end;
  }
  return true;
}

}  // namespace

DecodedPicture tryDecodePicture(std::span<const std::uint8_t> encoded, const PictureLimits& limits) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  DecodedPicture out;
  std::string& why = out.refusal;
  if (encoded.size() > limits.maxEncodedBytes || encoded.size() > std::size_t(1) << 30) {
    why = "encoded picture over the byte limit";
    return out;
  }
  const bool png = encoded.size() >= 8 && std::memcmp(encoded.data(), kPng, 8) == 0;
  const bool jpeg = encoded.size() >= 3 && encoded[0] == 0xFF && encoded[1] == 0xD8 && encoded[2] == 0xFF;
  if (!png && !jpeg) {
    why = "not a PNG or JPEG";
    return out;
  }
  const AllocationCap cap(limits.maxWorkingBytes);
  const auto* bytes = reinterpret_cast<const stbi_uc*>(encoded.data());
  const int size = int(encoded.size());
  if (png) {
    if (!checkPng(encoded, limits, why)) return out;
  } else {
    if (!checkJpeg(encoded, why)) return out;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes, size, &w, &h, &comp)) {
      why = stbi_failure_reason();
      return out;
    }
    if (!withinLimits(std::uint64_t(w), std::uint64_t(h), limits, why)) return out;
  }
  int w = 0, h = 0, comp = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes, size, &w, &h, &comp, 4);
  if (!pixels) {
    why = std::string("the image library refused it: ") + stbi_failure_reason();
    return out;
  }
  if (!withinLimits(std::uint64_t(w), std::uint64_t(h), limits, why)) {
    stbi_image_free(pixels);
    return out;
  }
  // Bottom row first, so that v = 0 is the bottom of the picture.
  const std::size_t row = std::size_t(w) * 4;
  std::vector<std::uint8_t> flipped(row * std::size_t(h));
  for (int y = 0; y < h; ++y) std::memcpy(&flipped[std::size_t(h - 1 - y) * row], pixels + std::size_t(y) * row, row);
  stbi_image_free(pixels);
  out.texture = std::make_shared<Texture>(w, h, std::move(flipped));
  return out;
}

std::shared_ptr<Texture> decodePicture(std::span<const std::uint8_t> encoded, const PictureLimits& limits) {
  DecodedPicture picture = tryDecodePicture(encoded, limits);
  if (!picture.texture) spdlog::warn("picture refused: {}", picture.refusal);
  return std::move(picture.texture);
}

}  // namespace engine
