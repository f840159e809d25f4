// UiPainter: turns widgets into Dear ImGui draw-list geometry (used only as a drawing and font
// library) and the result into the renderer's UiDrawList. Shapes are given in a widget's own
// units and placed by its RectFrame; turned frames turn the vertices about the pivot.
//
// Fonts: DejaVu Sans regular and bold baked at 18, 36 and 72 px into one RGBA atlas texture; text
// uses the nearest baked size at or above what it needs. A font file that is missing or fails the
// font check (font_check.h) is replaced by the built-in font, with a warning naming the file. Solid shapes sample the atlas's white
// pixel, so untextured widgets and text share one texture and batch together.
#pragma once

#include <imgui.h>

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

struct ImDrawListSharedData;

namespace engine {

class UiPainter {
public:
  explicit UiPainter(const UiSettings& settings);
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  void begin(Vector2 screenSize);
  UiDrawList finish();

  // A rect, rounded by cornerRadius units; textured with the `uv` part of texture when given.
  void rect(const RectFrame& frame, Rect local, Color color, float cornerRadius = 0,
            const std::shared_ptr<Texture>& texture = {}, Rect uv = {0, 0, 1, 1});
  // A convex polygon (a fan from its first point); texture coordinates follow `bounds` -> `uv`.
  void polygon(const RectFrame& frame, std::span<const Vector2> points, Rect bounds, Color color,
               const std::shared_ptr<Texture>& texture, Rect uv);
  void text(const RectFrame& frame, Rect local, std::string_view text, float fontSize, Color color,
            TextAnchor alignment, bool bold, bool wrap);

  const std::shared_ptr<Texture>& fontTexture() const { return atlasTexture_; }

private:
  static constexpr std::array<float, 3> kBakedSizes{18, 36, 72};
  ImVec2 place(const RectFrame& frame, Vector2 local) const;
  void turn(const RectFrame& frame, int firstVertex);
  ImTextureID textureId(const std::shared_ptr<Texture>& texture);
  ImFont* font(bool bold, float pixels) const;
  void addFonts(bool fromFiles);  // the built-in font where a file is missing or no font

  ImFontAtlas atlas_;
  std::unique_ptr<ImDrawListSharedData> shared_;
  std::unique_ptr<ImDrawList> list_;
  std::shared_ptr<Texture> atlasTexture_;
  std::array<std::vector<std::uint8_t>, 2> fontData_;  // regular, bold; empty: the built-in font
  std::array<std::array<ImFont*, 3>, 2> fonts_{};
  std::vector<std::shared_ptr<Texture>> frameTextures_;  // keeps this frame's pictures alive
  Vector2 screen_{1280, 720};
};

}  // namespace engine
