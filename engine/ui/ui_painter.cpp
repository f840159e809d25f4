/*
 * Bakes the fonts into one atlas texture, then gathers a frame's rects, polygons and text in an
 * ImGui draw list and copies them out as engine vertices, indices and commands. A frame is
 * begin(), the shape calls, then finish(). A shape notes the vertex count, adds upright geometry
 * through place(), and lets turn() rotate what was added since. Raw texture pointers serve as
 * ImGui's texture ids, so frameTextures_ keeps the owning pointers that finish() matches them back
 * to.
 */
#include "engine/ui/ui_painter_internal.h"

#include <imgui_internal.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cmath>
#include <filesystem>

#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "engine/ui/font_check.h"

namespace engine {

namespace {
// IM_COL32 shifts channels into place without masking, so a value above 255 would spill into its
// neighbour. Alpha 0.5 becomes 128.
ImU32 packed(Color c) {
  const Color s = c.saturated();
  return IM_COL32(int(std::lround(s.r * 255)), int(std::lround(s.g * 255)), int(std::lround(s.b * 255)),
                  int(std::lround(s.a * 255)));
}

// Latin-1, dashes, quotes, bullet and ellipsis, per mille, the euro sign, arrows, and the play,
// pause and triangle marks; kept small, the atlas is baked at start. Must outlive the atlas.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2030, 0x203A, 0x20AC, 0x20AC, 0x2190, 0x2195,
                                    0x25A0, 0x25A1, 0x25B2, 0x25BC, 0x25C0, 0x25C0, 0x25CF, 0x25CF, 0};

// The font file's bytes when it is a font the atlas can read; else a warning and nothing.
std::vector<std::uint8_t> checkedFont(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::error_code ec;
  // The error_code overload keeps exists() from throwing; a path that cannot be queried is
  // reported as missing.
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    logOnce("ui-font:" + path, spdlog::level::warn,
            "widget font '" + path + "' is missing: using the built-in font (install fonts-dejavu-core)");
    return {};
  }
  if (auto problem = readFont(path, bytes)) {
    logOnce("ui-font:" + path, spdlog::level::warn,
            "widget font '" + path + "' is no usable font (" + *problem + "): using the built-in font");
    return {};
  }
  return bytes;
}
}  // namespace

void UiPainter::addFonts(bool fromFiles) {
  for (int bold = 0; bold < 2; ++bold) {
    // The atlas is given a pointer into this vector, so the bytes must stay put until it has been
    // built.
    std::vector<std::uint8_t>& data = fontData_[std::size_t(bold)];
    for (std::size_t i = 0; i < kBakedSizes.size(); ++i) {
      ImFontConfig config;
      config.SizePixels = kBakedSizes[i];
      config.OversampleH = i == 0 ? 2 : 1;
      config.OversampleV = 1;
      config.FontDataOwnedByAtlas = false;  // fontData_ keeps the bytes
      // Chosen per face: a missing bold file still leaves the regular face loaded from its own.
      fonts_[std::size_t(bold)][i] =
          fromFiles && !data.empty()
              ? atlas_.AddFontFromMemoryTTF(data.data(), int(data.size()), kBakedSizes[i], &config, kGlyphRanges)
              : atlas_.AddFontDefault(&config);
    }
  }
}

UiPainter::UiPainter(const UiSettings& settings) {
  fontData_[0] = checkedFont(settings.fontPath);
  fontData_[1] = checkedFont(settings.boldFontPath);
  addFonts(true);
  // Has to be set before Build(), which would otherwise pack cursor images into the atlas.
  atlas_.Flags |= ImFontAtlasFlags_NoMouseCursors;
  if (!atlas_.Build()) {
    logOnce("ui-font-atlas", spdlog::level::warn, "the widget fonts could not be baked: using the built-in font");
    // Clear() destroys the fonts that fonts_ points to; addFonts(false) then refills every slot
    // with the built-in one.
    atlas_.Clear();
    addFonts(false);
    atlas_.Build();
  }
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas_.GetTexDataAsRGBA32(&pixels, &width, &height);
  atlasTexture_ = std::make_shared<Texture>(
      width, height, std::vector<std::uint8_t>(pixels, pixels + std::size_t(width) * std::size_t(height) * 4));
  atlasTexture_->setName("widget font atlas");
  atlasTexture_->setFilterMode(FilterMode::Bilinear);
  atlasTexture_->setMipmaps(false);
  atlasTexture_->setWrapMode(WrapMode::Clamp);
  // begin() pushes this id and finish() compares against it, so it must be set before the first
  // frame.
  atlas_.TexID = atlasTexture_.get();
  atlas_.ClearTexData();  // the texture has its own copy

  // Fills in by hand what an ImGui context would normally supply, since list_ is built directly on
  // this data.
  shared_ = std::make_unique<ImDrawListSharedData>();
  shared_->TexUvWhitePixel = atlas_.TexUvWhitePixel;
  shared_->TexUvLines = atlas_.TexUvLines;
  shared_->Font = fonts_[0][0];
  shared_->FontSize = kBakedSizes[0];
  shared_->CurveTessellationTol = 1.25f;
  shared_->SetCircleTessellationMaxError(0.3f);
  // AllowVtxOffset lets a list with 16-bit indices pass 65,535 vertices by starting a command with
  // its own vertex offset, which finish() adds back.
  shared_->InitialFlags = ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
  list_ = std::make_unique<ImDrawList>(shared_.get());
}

UiPainter::~UiPainter() = default;

void UiPainter::begin(Vector2 screenSize) {
  screen_ = screenSize;
  // Must come before PushClipRectFullScreen(), which reads it.
  shared_->ClipRectFullscreen = ImVec4(0, 0, screenSize.x, screenSize.y);
  // The reset also empties the texture and clip stacks, so both are pushed anew, with the atlas as
  // the base texture.
  list_->_ResetForNewFrame();
  list_->PushTextureID(atlas_.TexID);
  list_->PushClipRectFullScreen();
  frameTextures_.clear();
}

// ImGui's vertex is laid out as ours: position, texture coordinate, packed colour.
static_assert(sizeof(ImDrawVert) == sizeof(UiVertex) && offsetof(ImDrawVert, uv) == offsetof(UiVertex, u) &&
              offsetof(ImDrawVert, col) == offsetof(UiVertex, rgba));

UiDrawList UiPainter::finish() {
  UiDrawList out;
  const ImDrawList& l = *list_;
  const auto* vertices = reinterpret_cast<const UiVertex*>(l.VtxBuffer.Data);
  out.vertices.assign(vertices, vertices + l.VtxBuffer.Size);
  out.indices.resize(std::size_t(l.IdxBuffer.Size));
  std::uint32_t written = 0;
  for (const ImDrawCmd& cmd : l.CmdBuffer) {
    // Skipped commands leave no gap, because indices are packed at `written`; the final resize
    // trims the surplus.
    if (cmd.ElemCount == 0 || cmd.UserCallback) continue;
    UiDrawCommand c;
    if (cmd.TextureId == atlas_.TexID) {
      c.texture = atlasTexture_;
    } else {
      for (const auto& t : frameTextures_)
        if (t.get() == cmd.TextureId) c.texture = t;
    }
    c.clip = Rect::minMaxRect(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
    c.indexOffset = written;
    c.indexCount = cmd.ElemCount;
    const ImDrawIdx* from = l.IdxBuffer.Data + cmd.IdxOffset;
    std::uint32_t* to = out.indices.data() + written;
    // Makes indices absolute: vertex offset 65,000 and index 12 give 65,012.
    for (unsigned i = 0; i < cmd.ElemCount; ++i) to[i] = cmd.VtxOffset + std::uint32_t(from[i]);
    written += cmd.ElemCount;
    // Index runs are contiguous and absolute by now, so neighbours with the same texture and clip
    // join: 6 and 12 indices become one command of 18.
    if (!out.commands.empty() && out.commands.back().texture == c.texture && out.commands.back().clip == c.clip)
      out.commands.back().indexCount += c.indexCount;
    else
      out.commands.push_back(std::move(c));
  }
  out.indices.resize(written);
  return out;
}

// Flips y for ImGui: on a screen 720 high, a point 100 pixels up lands at 620.
ImVec2 UiPainter::place(const RectFrame& frame, Vector2 local) const {
  // Upright placement; turn() adds the rotation afterwards.
  return {frame.origin.x + local.x * frame.scale, screen_.y - (frame.origin.y + local.y * frame.scale)};
}

void UiPainter::turn(const RectFrame& frame, int firstVertex) {
  if (frame.rotation == 0) return;
  // Counter-clockwise with y up is clockwise in ImGui's y-down pixels.
  const float r = -frame.rotation * Mathf::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  const ImVec2 pivot{frame.origin.x, screen_.y - frame.origin.y};
  // Runs to the end of the buffer, so a shape must be turned before the next one is added.
  for (int i = firstVertex; i < list_->VtxBuffer.Size; ++i) {
    ImVec2& p = list_->VtxBuffer[i].pos;
    const float x = p.x - pivot.x, y = p.y - pivot.y;
    p = {pivot.x + x * c - y * s, pivot.y + x * s + y * c};
  }
}

ImTextureID UiPainter::textureId(const std::shared_ptr<Texture>& texture) {
  if (!texture) return atlas_.TexID;
  if (std::none_of(frameTextures_.begin(), frameTextures_.end(), [&](const auto& t) { return t == texture; }))
    frameTextures_.push_back(texture);
  return texture.get();
}

void UiPainter::rect(const RectFrame& frame, Rect local, Color color, float cornerRadius,
                     const std::shared_ptr<Texture>& texture, Rect uv) {
  const ImU32 col = packed(color);
  // Alpha is tested after rounding, so 0.001 counts as invisible.
  if ((col & IM_COL32_A_MASK) == 0 || local.width <= 0 || local.height <= 0) return;
  const int first = list_->VtxBuffer.Size;
  const ImVec2 topLeft = place(frame, {local.xMin(), local.yMax()});
  const ImVec2 bottomRight = place(frame, {local.xMax(), local.yMin()});
  // Capped at half the shorter side: radius 8 on a 40 by 10 rect becomes 5 units, then is scaled
  // to pixels.
  const float radius = std::min(cornerRadius, 0.5f * std::min(local.width, local.height)) * frame.scale;
  if (texture) {
    // textureId() also records the owning pointer; with only the raw one, finish() could not find
    // the texture.
    list_->PushTextureID(textureId(texture));
    list_->AddImageRounded(texture.get(), topLeft, bottomRight, {uv.xMin(), uv.yMax()}, {uv.xMax(), uv.yMin()}, col,
                           radius);
    list_->PopTextureID();
  } else {
    list_->AddRectFilled(topLeft, bottomRight, col, radius);
  }
  turn(frame, first);
}

void UiPainter::polygon(const RectFrame& frame, std::span<const Vector2> points, Rect bounds, Color color,
                        const std::shared_ptr<Texture>& texture, Rect uv) {
  const ImU32 col = packed(color);
  // A zero-sized bounds would divide by zero in the texture coordinates below.
  if ((col & IM_COL32_A_MASK) == 0 || points.size() < 3 || bounds.width <= 0 || bounds.height <= 0) return;
  const int first = list_->VtxBuffer.Size;
  list_->PushTextureID(textureId(texture));
  const int n = int(points.size());
  // The reservation must match what is written: 5 points make 3 triangles, so 9 indices and 5
  // vertices.
  list_->PrimReserve((n - 2) * 3, n);
  // Read after PrimReserve(), which may begin a new vertex offset and restart the index at 0.
  const auto base = ImDrawIdx(list_->_VtxCurrentIdx);
  for (const Vector2& p : points) {
    ImVec2 texel = shared_->TexUvWhitePixel;
    if (texture)
      texel = {uv.x + (p.x - bounds.x) / bounds.width * uv.width, uv.y + (p.y - bounds.y) / bounds.height * uv.height};
    list_->PrimWriteVtx(place(frame, p), texel, col);
  }
  // Four points give triangles 0-1-2 and 0-2-3, which cover the shape only if it is convex.
  for (int i = 1; i + 1 < n; ++i) {
    list_->PrimWriteIdx(base);
    list_->PrimWriteIdx(ImDrawIdx(base + i));
    list_->PrimWriteIdx(ImDrawIdx(base + i + 1));
  }
  list_->PopTextureID();
  turn(frame, first);
}

ImFont* UiPainter::font(bool bold, float pixels) const {
  const auto& faces = fonts_[bold ? 1 : 0];
  // Allows slight enlargement: 19 pixels needs 17.1 and takes 18, while 21 needs 18.9 and takes
  // 36. Beyond 80 the largest is stretched.
  for (std::size_t i = 0; i < kBakedSizes.size(); ++i)
    if (kBakedSizes[i] >= pixels * 0.9f) return faces[i];
  return faces.back();
}

void UiPainter::text(const RectFrame& frame, Rect local, std::string_view text, float fontSize, Color color,
                     TextAnchor alignment, bool bold, bool wrap) {
  const ImU32 col = packed(color);
  if ((col & IM_COL32_A_MASK) == 0 || text.empty() || fontSize <= 0) return;
  const float pixels = fontSize * frame.scale;
  ImFont* f = font(bold, pixels);
  const float boxWidth = local.width * frame.scale, boxHeight = local.height * frame.scale;

  struct Line {
    const char *begin, *end;
    float width;
  };
  std::vector<Line> lines;
  const char* s = text.data();
  const char* const end = s + text.size();
  for (;;) {
    const char* lineEnd = std::find(s, end, '\n');
    const char* cursor = s;
    // Runs once even for an empty line, so blank lines and a trailing newline keep their height.
    do {
      const char* cut = lineEnd;
      if (wrap && boxWidth > 0)
        cut = f->CalcWordWrapPositionA(pixels / f->FontSize, cursor, lineEnd, boxWidth);
      // Also guarantees progress; with cut left at cursor the loop would not end.
      if (cut == cursor && cursor < lineEnd) ++cut;  // a word wider than the box: at least a letter
      lines.push_back({cursor, cut, f->CalcTextSizeA(pixels, FLT_MAX, 0, cursor, cut).x});
      // Blanks at the break are then skipped, so a wrapped line does not start indented.
      cursor = cut;
      while (cursor < lineEnd && (*cursor == ' ' || *cursor == '\t')) ++cursor;
    } while (cursor < lineEnd);
    if (lineEnd == end) break;
    s = lineEnd + 1;
  }

  // The enum is read as rows of three: 5 gives column 2 and row 1, right-aligned in the middle.
  const int column = int(alignment) % 3, row = int(alignment) / 3;
  const float total = pixels * float(lines.size());
  const ImVec2 topLeft = place(frame, {local.xMin(), local.yMax()});
  // Text taller than its box gives a negative offset: 60 in a box of 40 starts 10 above when
  // centred, spilling equally both ways.
  float y = topLeft.y + (row == 0 ? 0 : row == 1 ? (boxHeight - total) * 0.5f : boxHeight - total);
  const int first = list_->VtxBuffer.Size;
  for (const Line& line : lines) {
    const float x = topLeft.x + (column == 0 ? 0 : column == 1 ? (boxWidth - line.width) * 0.5f : boxWidth - line.width);
    // Whole-pixel positions keep bilinear filtering from blurring upright glyphs. Empty lines draw
    // nothing but still advance y.
    if (line.begin != line.end) list_->AddText(f, pixels, {std::floor(x), std::floor(y)}, col, line.begin, line.end);
    y += pixels;
  }
  turn(frame, first);
}

}  // namespace engine
