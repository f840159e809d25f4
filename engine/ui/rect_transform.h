// RectTransform: where a widget sits inside its parent's rectangle, in canvas units (pixels of the
// reference resolution, 1280 x 720 by default, scaled to the screen by the canvas). Anchors are
// fractions of the parent's rect (0,0 its bottom left, 1,1 its top right): anchors that meet fix a
// point, anchors apart stretch with the parent. The pivot (0..1 of the widget's own rect) is the
// point placed at anchoredPosition from the anchors and the point the widget turns about.
// sizeDelta is the size added to the anchors' span (the size itself when the anchors meet).
// rotation is in degrees about the screen's z axis, counter-clockwise; children turn with it.
// Parenting is the game object hierarchy; objects without a RectTransform pass their parent's
// rect on. Screen positions are pixels with the origin at the bottom left, like input's.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class RectTransform;

// A laid-out rect: its own rect around its pivot, and where and how that lands on screen.
struct RectFrame {
  Rect local;            // units, relative to the pivot
  Vector2 origin;        // the pivot on screen, pixels
  float scale = 1;       // pixels per unit
  float rotation = 0;    // degrees counter-clockwise, every parent's included

  Vector2 toScreen(Vector2 localPoint) const;
  Vector2 toLocal(Vector2 screenPoint) const;
  bool contains(Vector2 screenPoint) const { return local.contains(toLocal(screenPoint)); }
  // The upright box around the (possibly turned) rect.
  Rect screenBounds() const;
  // Where a child with this RectTransform lands inside this frame.
  RectFrame child(const RectTransform& rect) const;
};

class RectTransform final : public Component {
  VELKARO_COMPONENT(RectTransform)
public:
  RectTransform() = default;

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{};
  Vector2 sizeDelta{100, 100};
  float rotation = 0;

  // Fills the parent's rect.
  void stretch();
  // A fixed size at an anchor point of the parent, the pivot on that point, moved by offset.
  void place(Vector2 anchor, Vector2 size, Vector2 offset = {});
  // Where it is on screen now; nullopt when the object is inactive or not under a canvas.
  std::optional<RectFrame> frame() const;
};

}  // namespace engine
