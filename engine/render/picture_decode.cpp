// Decoding pictures from outside (downloads, files): PNG and JPEG only, the header checked against
// PictureLimits before anything is decoded, and every buffer the decode holds capped. PNG through
// the image library after its structure and inflated size are proven; JPEG through libjpeg-turbo.
#include <spdlog/spdlog.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/render/texture.h"

// After <cstdio>: the library's header needs FILE and size_t declared.
#include <jpeglib.h>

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

// JPEG through libjpeg-turbo (the image library's JPEG reader overruns its Huffman tables and
// shifts past its bit buffer on hostile data). Its errors jump back here; every C++ object of the
// decode lives outside the jump.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegFailed(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}
void jpegQuiet(j_common_ptr, int) {}  // corrupt-data warnings: the decode goes on

bool decodeJpeg(std::span<const std::uint8_t> d, const PictureLimits& limits, std::vector<std::uint8_t>& rgba,
                int& width, int& height, std::string& why) {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = &jpegFailed;
  errors.manager.emit_message = &jpegQuiet;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    rgba.clear();
    return refuse(why, std::string("JPEG refused: ") + errors.message);
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = long(limits.maxWorkingBytes);
  jpeg_mem_src(&cinfo, d.data(), static_cast<unsigned long>(d.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (!withinLimits(cinfo.image_width, cinfo.image_height, limits, why)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  width = int(cinfo.output_width);
  height = int(cinfo.output_height);
  rgba.resize(std::size_t(width) * std::size_t(height) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Bottom row first, so that v = 0 is the bottom of the picture.
    JSAMPROW row = &rgba[std::size_t(height - 1 - int(cinfo.output_scanline)) * std::size_t(width) * 4];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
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
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (decodeJpeg(encoded, limits, rgba, w, h, why)) out.texture = std::make_shared<Texture>(w, h, std::move(rgba));
    return out;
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
