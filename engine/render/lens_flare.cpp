/*
 * Projects a light into the view and appends a glow and its ghosts to the context's flare list;
 * directional() decides whether the light counts as a direction or a point.
 */
#include "engine/render/lens_flare.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/light.h"
#include "engine/render/render_internal.h"

namespace engine {

bool LensFlare::directional() const { return getComponent<Light>() != nullptr; }

Bounds LensFlare::worldBounds() const {
  // A flare at infinity is in every view that faces it; collect() decides.
  if (directional()) return {Vector3::zero(), Vector3::one() * 1e9f};
  return {transform()->position(), Vector3::one() * 0.5f};
}

void LensFlare::collect(DrawContext& context) {
  if (brightness_ <= 0) return;
  const CameraView& view = context.view;
  // A w of 0 drops the camera's translation, leaving a pure direction; forward is negated because
  // the light shines along it, away from the sun.
  const Vector4 clip = directional()
                           ? view.viewProjection * Vector4{-transform()->forward(), 0}
                           : view.viewProjection * Vector4{transform()->position(), 1};
  if (clip.w <= 1e-6f) return;  // behind the camera
  const Vector2 centre{clip.x / clip.w, clip.y / clip.w};
  // The margin past 1 lets a glow slide off the edge instead of vanishing at it.
  if (std::fabs(centre.x) > 1.1f || std::fabs(centre.y) > 1.1f) return;
  // Brightest when the light is near the middle of the view.
  const float fade = Mathf::clamp01(1.2f - centre.magnitude() * 0.6f) * brightness_;
  context.flares.push_back({centre, 0.22f * brightness_, color_ * (0.55f * fade)});
  struct Ghost {
    float along, radius;
    Color tint;
  };
  static constexpr Ghost ghosts[] = {{0.45f, 0.05f, {0.6f, 0.8f, 1.0f, 1}},
                                     {-0.3f, 0.08f, {1.0f, 0.7f, 0.5f, 1}},
                                     {-0.7f, 0.035f, {0.7f, 1.0f, 0.7f, 1}},
                                     {-1.1f, 0.11f, {0.6f, 0.6f, 1.0f, 1}}};
  // Negative factors mirror a ghost through the screen centre: a light at x = 0.5 puts the -0.3
  // ghost at -0.15.
  for (const Ghost& g : ghosts) context.flares.push_back({centre * g.along, g.radius, g.tint * color_ * (0.18f * fade)});
}

}  // namespace engine
