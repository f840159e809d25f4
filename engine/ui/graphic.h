// Graphics: the widgets that draw, and the only ones the pointer can hit (raycastTarget).
//
// Image: a picture from a Texture, or the part of one given by uvRect (0..1, y up; a decoded
// picture's top edge is v = 1), tinted by colour; without a texture a plain colour panel, with
// rounded corners of cornerRadius units. Filled images draw a gauge: the fillAmount (0..1) part,
// horizontally (fillOrigin 0 left, 1 right), vertically (0 bottom, 1 top) or as a radial 360
// sweep (fillOrigin 0 bottom, 1 right, 2 top, 3 left; clockwise by default). A raycast target by
// default.
//
// Text: one string in DejaVu Sans (bold if asked) at fontSize canvas units (24 by default), laid out
// in its rect by alignment, wrapped at words to the rect's width unless wrap is off; longer text
// overflows. Not a raycast target by default, so labels never take a press from their button.
// Without the font files Dear ImGui's built-in font stands in.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace engine {

class Texture;
class UiPainter;
struct RectFrame;

class Graphic : public Behaviour {
public:
  Color color = Color::white();
  bool raycastTarget = true;

  // The widget state's tint (set by a Button or Slider that targets this graphic), multiplied in.
  Color stateTint() const { return stateTint_; }
  void setStateTint(Color tint) { stateTint_ = tint; }

  // Draws itself in `frame` with `tint` (colour x state tint x canvas group alpha).
  virtual void paint(UiPainter& painter, const RectFrame& frame, Color tint) const = 0;

protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;

private:
  Color stateTint_ = Color::white();
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
  VELKARO_COMPONENT(Image)
public:
  Image() = default;
  std::shared_ptr<Texture> texture;
  Rect uvRect{0, 0, 1, 1};
  float cornerRadius = 0;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1;

  void paint(UiPainter& painter, const RectFrame& frame, Color tint) const override;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text final : public Graphic {
  VELKARO_COMPONENT(Text)
public:
  Text() { raycastTarget = false; }
  explicit Text(std::string content) : Text() { text = std::move(content); }
  std::string text;
  int fontSize = 24;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  bool wrap = true;

  void paint(UiPainter& painter, const RectFrame& frame, Color tint) const override;
};

}  // namespace engine
