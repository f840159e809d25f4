// Textures: RGBA8 pictures the renderer samples (ground, car paint details, the widget font
// atlas) and render textures a camera draws into (mirrors, the showcase monitor).
//
// A Texture keeps its pixels on the CPU; row 0 is sampled at v = 0 and column 0 at u = 0. A
// generated texture makes its pixels on their first read (the backend's upload), so a run that
// draws nothing never makes them.
// Mesh uvs put v = 0 at the bottom of a picture, so decodePicture() stores rows bottom-up;
// a font atlas built top-down with uvs to match (v = 0 at the top) needs no flip either.
// Widgets showing a decoded picture map their top edge to v = 1. Changing pixels bumps
// version(), and the backend uploads again before the next draw. Pictures from outside (downloads, files) go through
// decodePicture(), which checks the header against PictureLimits BEFORE decoding:
// 4096 x 4096 and 64 MiB of decoded pixels by default, PNG and JPEG only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

// Backend data attached to a texture or mesh (a GL texture name, buffers); opaque here.
struct GpuResource {
  virtual ~GpuResource() = default;
};

class Texture {
public:
  Texture(int width, int height);
  // pixels: width * height RGBA8 values, 4 bytes each; anything else is a programming error.
  Texture(int width, int height, std::vector<std::uint8_t> rgbaPixels);
  // Pixels that `make` returns (width * height RGBA8 values) on their first read.
  Texture(int width, int height, std::function<std::vector<std::uint8_t>()> make);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  FilterMode filterMode() const { return filter_; }
  void setFilterMode(FilterMode f) { filter_ = f, ++version_; }
  WrapMode wrapMode() const { return wrap_; }
  void setWrapMode(WrapMode w) { wrap_ = w, ++version_; }
  bool mipmaps() const { return mipmaps_; }
  void setMipmaps(bool on) { mipmaps_ = on, ++version_; }

  // RGBA8 bytes; empty for a render texture.
  const std::vector<std::uint8_t>& pixels() const;
  void setPixels(std::vector<std::uint8_t> rgbaPixels);
  // Packed 0xAABBGGRR like UiVertex::rgba.
  std::uint32_t pixel(int x, int y) const;
  void setPixel(int x, int y, std::uint32_t rgba);

  virtual bool isRenderTexture() const { return false; }
  std::uint64_t version() const { return version_; }

  // For the backends: their upload of this texture.
  GpuResource* gpu() const { return gpu_.get(); }
  void setGpu(std::unique_ptr<GpuResource> resource) const;
  std::uint64_t gpuVersion() const { return gpuVersion_; }
  void setGpuVersion(std::uint64_t v) const { gpuVersion_ = v; }

protected:
  struct NoPixels {};
  Texture(int width, int height, NoPixels);

private:
  void makePixels() const;

  int width_, height_;
  mutable std::vector<std::uint8_t> pixels_;
  mutable std::function<std::vector<std::uint8_t>()> make_;
  std::string name_;
  FilterMode filter_ = FilterMode::Trilinear;
  WrapMode wrap_ = WrapMode::Repeat;
  bool mipmaps_ = true;
  std::uint64_t version_ = 1;
  mutable std::unique_ptr<GpuResource> gpu_;
  mutable std::uint64_t gpuVersion_ = 0;
};

// A texture a camera draws into (Camera::setTargetTexture), sampled like any texture.
class RenderTexture final : public Texture {
public:
  // depthBits: 0, 16 or 24 (a depth buffer for the camera drawing into it).
  RenderTexture(int width, int height, int depthBits = 24);
  int depthBits() const { return depthBits_; }
  bool isPowerOfTwo() const;
  bool isRenderTexture() const override { return true; }

private:
  int depthBits_;
};

struct PictureLimits {
  int maxWidth = 4096;
  int maxHeight = 4096;
  std::size_t maxDecodedBytes = std::size_t(64) << 20;  // width * height * 4
  std::size_t maxEncodedBytes = std::size_t(32) << 20;
  // The largest buffer a decode may hold: the inflated PNG rows, and each allocation of the image
  // library. 64 MiB of pixels and room for a filter byte per row: a 4096 x 4096 RGBA picture fits,
  // the same picture at 16 bits a channel (128 MiB inflated) is refused before it is inflated.
  std::size_t maxWorkingBytes = (std::size_t(64) << 20) + (std::size_t(64) << 10);
};

// A decoded PNG or JPEG, or null with a logged reason (bad data, over the limits).
std::shared_ptr<Texture> decodePicture(std::span<const std::uint8_t> encoded, const PictureLimits& limits = {});

// The same without logging, safe on any thread: the picture, or null and the reason.
struct DecodedPicture {
  std::shared_ptr<Texture> texture;
  std::string refusal;
};
DecodedPicture tryDecodePicture(std::span<const std::uint8_t> encoded, const PictureLimits& limits = {});

}  // namespace engine
