// Geometry the widget layer hands to the renderer once per frame: indexed triangles
// in window pixels, origin at the TOP left, y down. Each command draws indexCount
// indices starting at indexOffset with one texture (null = plain white) and a clip
// rect in the same pixel space; colours are straight-alpha RGBA packed as
// 0xAABBGGRR (byte order R, G, B, A in memory). Drawn after every camera with
// alpha blending and scissor clipping, see Renderer::submitUi.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/rect.h"

namespace engine {

class Texture;

struct UiVertex {
  float x, y, u, v;
  std::uint32_t rgba;
};

struct UiDrawCommand {
  std::shared_ptr<Texture> texture;
  Rect clip;
  std::uint32_t indexOffset, indexCount;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiDrawCommand> commands;
};

}  // namespace engine
