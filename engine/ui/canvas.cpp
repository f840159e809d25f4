/*
 * Ties a canvas's enabled state to the widget system's list, and turns a screen size into pixels
 * per canvas unit.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// Null when no engine is current; enabling or disabling a canvas then does nothing here.
UiSystem* uiSystem() {
  Engine* engine = Engine::currentOrNull();
  return engine ? engine->service<UiSystem>() : nullptr;
}
}  // namespace

void Canvas::onEnable() {
  if (UiSystem* ui = uiSystem()) ui->addCanvas(*this);
}

void Canvas::onDisable() {
  if (UiSystem* ui = uiSystem()) ui->removeCanvas(*this);
}

float CanvasScaler::scaleFor(Vector2 screen) const {
  // A reference side of zero or less cannot be divided by, so it is handled like the constant
  // mode.
  if (scaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return scaleFactor > 0 ? scaleFactor : 1.0f;
  // Blending in log space keeps a 2x wider and 2x lower screen at scale 1 for match 0.5.
  const float byWidth = std::log2(screen.x / referenceResolution.x);
  const float byHeight = std::log2(screen.y / referenceResolution.y);
  // Match 0.5 gives the geometric mean of both ratios: 2560 x 720 against 1280 x 720 has logs 1
  // and 0, blended to 0.5, so the scale is about 1.41.
  return std::exp2(Mathf::lerp(byWidth, byHeight, matchWidthOrHeight));
}

VELKARO_REGISTER(Canvas) {
  r.field("sortingOrder", &Canvas::sortingOrder);
  r.field("worldCamera", &Canvas::worldCamera);
}

VELKARO_REGISTER(CanvasScaler) {
  r.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  r.field("scaleFactor", &CanvasScaler::scaleFactor);
}

VELKARO_REGISTER(CanvasGroup) {
  r.field("alpha", &CanvasGroup::alpha);
  r.field("interactable", &CanvasGroup::interactable);
  r.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace engine
