/*
 * Turns an image's fill settings and a text's layout settings into painter calls within the
 * frame's rect. A straight fill crops the rect and the picture together; a radial one draws the
 * polygon from radialOutline, whose border points come from onBorder. Angles are in degrees,
 * counter-clockwise from the right, with y up.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_painter_internal.h"

namespace engine {

namespace {

// Where a ray from the rect's centre at `degrees` leaves the rect.
Vector2 onBorder(const Rect& r, float degrees) {
  const float a = degrees * Mathf::kDeg2Rad;
  const Vector2 d{std::cos(a), std::sin(a)};
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // The nearer side stops the ray: in a 200 x 100 rect at 45 degrees the sides allow about 141 and
  // 71, so it ends 50 right of and 50 above the centre. Infinity stands for a side the ray runs
  // parallel to.
  const float t = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : Mathf::kInfinity,
                           std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : Mathf::kInfinity);
  const Vector2 c = r.center();
  return {c.x + d.x * t, c.y + d.y * t};
}

// The radial gauge's outline: the centre, then the border from the start angle round the sweep,
// with the corners it passes, so straight edges stay exact.
std::vector<Vector2> radialOutline(const Rect& r, int origin, bool clockwise, float amount) {
  // The double remainder brings negative origins into 0..3, so -1 counts as 3, left.
  const float start = 90.0f * float((origin % 4 + 4) % 4) - 90.0f;  // bottom, right, top, left
  const float sweep = 360.0f * amount;
  const float dir = clockwise ? -1.0f : 1.0f;
  std::vector<float> angles;
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  for (Vector2 corner : {Vector2{hw, hh}, Vector2{-hw, hh}, Vector2{-hw, -hh}, Vector2{hw, -hh}}) {
    // How far round the sweep the corner lies, in (0, 360].
    float along = Mathf::repeat(dir * (std::atan2(corner.y, corner.x) * Mathf::kRad2Deg - start), 360.0f);
    // The strict bound leaves out a corner where the sweep ends, since that point is added last.
    if (along > 0 && along < sweep) angles.push_back(along);
  }
  std::sort(angles.begin(), angles.end());
  // A clockwise quarter from the top of a square gives the centre, top middle, top right corner
  // and right middle.
  std::vector<Vector2> points{r.center(), onBorder(r, start)};
  for (float along : angles) points.push_back(onBorder(r, start + dir * along));
  points.push_back(onBorder(r, start + dir * sweep));
  return points;
}

}  // namespace

void Image::paint(UiPainter& painter, const RectFrame& frame, Color tint) const {
  const Rect& r = frame.local;
  const float amount = Mathf::clamp01(fillAmount);
  if (type == ImageType::Simple || amount >= 1.0f) {
    painter.rect(frame, r, tint, cornerRadius, texture, uvRect);
    return;
  }
  if (amount <= 0.0f) return;
  const Rect& uv = uvRect;
  if (fillMethod == FillMethod::Horizontal) {
    // From the right at 0.25 in a 200-wide rect, keep is 0.75: the piece starts at 150 and is 50
    // wide. The uv rect moves by the same share, so the picture is cropped and not squeezed.
    const float keep = 1.0f - amount;
    const bool fromRight = fillOrigin == 1;
    painter.rect(frame, {r.x + (fromRight ? r.width * keep : 0), r.y, r.width * amount, r.height}, tint, cornerRadius,
                 texture, {uv.x + (fromRight ? uv.width * keep : 0), uv.y, uv.width * amount, uv.height});
  } else if (fillMethod == FillMethod::Vertical) {
    const float keep = 1.0f - amount;
    const bool fromTop = fillOrigin == 1;
    painter.rect(frame, {r.x, r.y + (fromTop ? r.height * keep : 0), r.width, r.height * amount}, tint, cornerRadius,
                 texture, {uv.x, uv.y + (fromTop ? uv.height * keep : 0), uv.width, uv.height * amount});
  } else {
    const auto outline = radialOutline(r, fillOrigin, fillClockwise, amount);
    painter.polygon(frame, outline, r, tint, texture, uv);
  }
}

void Text::paint(UiPainter& painter, const RectFrame& frame, Color tint) const {
  painter.text(frame, frame.local, text, float(fontSize), tint, alignment, bold, wrap);
}

VELKARO_REGISTER(Image) {
  r.field("fillAmount", &Image::fillAmount);
  // raycastTarget is declared in Graphic, so its address has that class's member type; the cast
  // turns it into one of Image.
  r.field("raycastTarget", static_cast<bool Image::*>(&Image::raycastTarget));
  r.op("SetEnabled", static_cast<void (Image::*)(bool)>(&Image::setEnabled));
}

VELKARO_REGISTER(Text) {
  r.field("text", &Text::text);
  r.field("fontSize", &Text::fontSize);
  r.field("bold", &Text::bold);
  r.op("SetEnabled", static_cast<void (Text::*)(bool)>(&Text::setEnabled));
}

}  // namespace engine
