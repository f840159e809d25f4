/*
 * Derives a camera's matrices from its transform and lens settings, and converts points between
 * world, viewport and screen space with them. Conversions go through viewport space, so the target
 * size and rect matter to screen points in one place, pixelRect(). Matrices are computed on each
 * call, so a moved transform or resized target takes effect at once. Enabling and disabling adds
 * the camera to and removes it from the active renderer, whose list main() searches.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
constexpr int kFallbackWidth = 1280, kFallbackHeight = 720;  // no renderer: the default window size
}

Camera* Camera::main() {
  if (Renderer* r = Renderer::active()) {
    for (const Ref<Camera>& c : r->cameras())
      if (Camera* cam = c.get(); cam && cam->isActiveAndEnabled() && cam->gameObject()->compareTag("MainCamera")) return cam;
    return nullptr;
  }
  // Without a renderer there is no camera list, so the scene's objects are searched instead.
  for (Camera* cam : findObjectsOfType<Camera>())
    if (cam->enabled() && cam->gameObject()->compareTag("MainCamera")) return cam;
  return nullptr;
}

Camera* Camera::current() {
  const Renderer* r = Renderer::active();
  return r ? r->currentCamera() : nullptr;
}

int Camera::targetWidth() const {
  if (target_) return target_->width();
  const Renderer* r = Renderer::active();
  return r ? r->width() : kFallbackWidth;
}

int Camera::targetHeight() const {
  if (target_) return target_->height();
  const Renderer* r = Renderer::active();
  return r ? r->height() : kFallbackHeight;
}

Rect Camera::pixelRect() const {
  const float w = float(targetWidth()), h = float(targetHeight());
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

// Follows the drawn part, not the whole target: the left half of a 1280x720 window is 640x720, an
// aspect of about 0.89. A rect without height gives 1 instead of dividing by zero.
float Camera::aspect() const {
  if (aspect_) return *aspect_;
  const Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (view_) return *view_;
  const Transform* t = transform();
  // The scale is fixed at one, so scaling the object does not distort the view. The z flip comes
  // after the inverse: a point at local z = 5 lands at view z = -5.
  return Matrix4x4::scale({1, 1, -1}) * Matrix4x4::trs(t->position(), t->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  if (projection_) return *projection_;
  const float a = aspect();
  if (orthographic_) return Matrix4x4::ortho(-orthographicSize_ * a, orthographicSize_ * a, -orthographicSize_, orthographicSize_, near_, far_);
  return Matrix4x4::perspective(fieldOfView_, a, near_, far_);
}

Matrix4x4 Camera::calculateObliqueMatrix(Vector4 clipPlane) const {
  Matrix4x4 p = projectionMatrix();
  // The view-space corner of the far plane that lies on the side the clip plane's normal points
  // to.
  const Vector4 corner = p.inverse() * Vector4{Mathf::sign(clipPlane.x), Mathf::sign(clipPlane.y), 1, 1};
  const float d = Vector4::dot(clipPlane, corner);
  // The plane passes through that corner, so no scale exists; the ordinary projection is returned.
  if (std::fabs(d) < 1e-12f) return p;
  const Vector4 c = clipPlane * (2.0f / d);
  const Vector4 row3 = p.getRow(3);
  // Depth is -1 where row 2 plus row 3 gives zero, which is now the clip plane. At the corner c
  // gives 2 and row 3 gives 1, so depth is 2 - 1 = 1 and the corner stays on the far plane.
  p.setRow(2, c - row3);
  return p;
}

void Camera::render() {
  if (Renderer* r = Renderer::active()) r->renderCamera(*this);
}

Vector3 Camera::worldToViewportPoint(Vector3 world) const {
  const Vector4 v = worldToCameraMatrix() * Vector4{world, 1};
  const Vector4 clip = projectionMatrix() * v;
  // A point level with the camera has w = 0; the tiny substitute avoids the division by zero.
  const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  // Maps -1..1 to 0..1. z is the view distance, not the projected depth, and is negative behind
  // the camera.
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -v.z};
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vector3 Camera::viewportToScreenPoint(Vector3 viewport) const {
  const Rect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::screenToViewportPoint(Vector3 screen) const {
  const Rect r = pixelRect();
  return {r.width > 0 ? (screen.x - r.x) / r.width : 0, r.height > 0 ? (screen.y - r.y) / r.height : 0, screen.z};
}

Vector3 Camera::viewportToWorldPoint(Vector3 viewport) const {
  const Matrix4x4 inverseProjection = projectionMatrix().inverse();
  const Vector3 nearPoint = inverseProjection.multiplyPoint({viewport.x * 2 - 1, viewport.y * 2 - 1, -1});
  Vector3 v;
  // Parallel rays keep x and y at any distance. In perspective the near point is stretched along
  // its ray: with near 0.3 and a distance of 3 it is scaled by 10. The flag picks the branch even
  // when the projection is overridden, so the two must agree.
  if (orthographic_) v = {nearPoint.x, nearPoint.y, -viewport.z};
  else v = nearPoint * (viewport.z / -nearPoint.z);
  return cameraToWorldMatrix().multiplyPoint3x4(v);
}

Vector3 Camera::screenToWorldPoint(Vector3 screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

Ray Camera::viewportPointToRay(Vector3 viewport) const {
  const Matrix4x4 inverseViewProjection = (projectionMatrix() * worldToCameraMatrix()).inverse();
  const float x = viewport.x * 2 - 1, y = viewport.y * 2 - 1;
  // The ray starts on the near plane, not at the camera, and runs towards the same point on the
  // far plane, which suits both projections. viewport.z is not used.
  const Vector3 a = inverseViewProjection.multiplyPoint({x, y, -1});
  const Vector3 b = inverseViewProjection.multiplyPoint({x, y, 1});
  return {a, (b - a).normalized()};
}

Ray Camera::screenPointToRay(Vector3 screen) const { return viewportPointToRay(screenToViewportPoint(screen)); }

void Camera::onEnable() {
  if (Renderer* r = Renderer::active()) r->addCamera(*this);
}

void Camera::onDisable() {
  if (Renderer* r = Renderer::active()) r->removeCamera(*this);
}

}  // namespace engine
