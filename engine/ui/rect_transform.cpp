/*
 * Works out where nested widgets land on screen. child() takes a parent's frame and a
 * RectTransform's anchors, pivot and size and yields the next frame down, passing scale on
 * unchanged and adding up rotation. toScreen() and toLocal() are inverses of one another, so a
 * change to one needs the matching change in the other.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
Vector2 turned(Vector2 v, float degrees) {
  if (degrees == 0) return v;
  const float r = degrees * Mathf::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

Vector2 RectFrame::toScreen(Vector2 p) const {
  const Vector2 v = turned({p.x * scale, p.y * scale}, rotation);
  return {origin.x + v.x, origin.y + v.y};
}

Vector2 RectFrame::toLocal(Vector2 p) const {
  // Undoes toScreen in reverse order: shift, turn back, then divide, so scale must not be zero.
  const Vector2 v = turned({p.x - origin.x, p.y - origin.y}, -rotation);
  return {v.x / scale, v.y / scale};
}

Rect RectFrame::screenBounds() const {
  const Vector2 corners[] = {toScreen({local.xMin(), local.yMin()}), toScreen({local.xMax(), local.yMin()}),
                             toScreen({local.xMin(), local.yMax()}), toScreen({local.xMax(), local.yMax()})};
  Vector2 lo = corners[0], hi = corners[0];
  for (const Vector2& c : corners) {
    lo = Vector2::min(lo, c);
    hi = Vector2::max(hi, c);
  }
  return Rect::minMaxRect(lo.x, lo.y, hi.x, hi.y);
}

RectFrame RectFrame::child(const RectTransform& rect) const {
  const Vector2 lo{local.x + rect.anchorMin.x * local.width, local.y + rect.anchorMin.y * local.height};
  const Vector2 hi{local.x + rect.anchorMax.x * local.width, local.y + rect.anchorMax.y * local.height};
  // In a parent 200 wide with anchors 0 and 1, a sizeDelta.x of -20 gives 180; -300 would give
  // -100 and is held at 0.
  const Vector2 size{std::max(0.0f, hi.x - lo.x + rect.sizeDelta.x), std::max(0.0f, hi.y - lo.y + rect.sizeDelta.y)};
  const Vector2 pivotInParent{lo.x + (hi.x - lo.x) * rect.pivot.x + rect.anchoredPosition.x,
                              lo.y + (hi.y - lo.y) * rect.pivot.y + rect.anchoredPosition.y};
  RectFrame out;
  // The pivot is local zero: size 100 with pivot 0.25 runs from -25 to 75.
  out.local = {-rect.pivot.x * size.x, -rect.pivot.y * size.y, size.x, size.y};
  out.origin = toScreen(pivotInParent);
  out.scale = scale;
  out.rotation = rotation + rect.rotation;
  return out;
}

void RectTransform::stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

void RectTransform::place(Vector2 anchor, Vector2 size, Vector2 offset) {
  // The pivot follows the anchor, so {1, 1} with no offset puts the widget's top right corner in
  // the parent's.
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = size;
  anchoredPosition = offset;
}

std::optional<RectFrame> RectTransform::frame() const { return screenFrameOf(*gameObject()); }

VELKARO_REGISTER(RectTransform) {
  r.field("rotation", &RectTransform::rotation);
}

}  // namespace engine
