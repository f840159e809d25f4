// Canvas: the root of a screen-space widget overlay, drawn over every camera. Canvases draw in
// ascending sortingOrder (ties: the order they were enabled); within a canvas, children draw after
// (over) their parents and later siblings over earlier ones. A Canvas below another canvas adds
// nothing: its widgets belong to the outer one. A canvas with a worldCamera that draws to the
// screen covers only that camera's part of the screen (a minimap's corner) and scales to it;
// without one, or when the camera is gone or draws into a texture, the whole screen.
//
// CanvasScaler (on the canvas's object) sets how many pixels a canvas unit is: a constant factor,
// or scaled from a reference resolution (1280 x 720 by default) to the screen, matching its width
// (match 0), its height (match 1) or a blend between them.
//
// CanvasGroup: alpha, interactable and blocksRaycasts for its object and everything below it; the
// values of nested groups combine (alpha multiplies; either group can switch off interaction or
// raycast blocking). A group that does not block raycasts lets the pointer through to what is
// beneath; one that is not interactable leaves its widgets hit but unresponsive.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {

class Camera;

class Canvas final : public Behaviour {
  VELKARO_COMPONENT(Canvas)
public:
  Canvas() = default;
  int sortingOrder = 0;
  Ref<Camera> worldCamera;

protected:
  void onEnable() override;
  void onDisable() override;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler final : public Behaviour {
  VELKARO_COMPONENT(CanvasScaler)
public:
  CanvasScaler() = default;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0 width, 1 height
  float scaleFactor = 1;            // ConstantPixelSize

  // Pixels per canvas unit on a screen of this size.
  float scaleFor(Vector2 screenSize) const;
};

class CanvasGroup final : public Behaviour {
  VELKARO_COMPONENT(CanvasGroup)
public:
  CanvasGroup() = default;
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace engine
