// Camera: a view of the scene drawn each frame into the window or a RenderTexture.
// Enabled cameras draw every frame in ascending depth(); a disabled camera draws only when
// render() is called (mirrors, the showcase monitor). Screen points are in pixels of the
// camera's target with the origin at the BOTTOM left (as input reports them), z the distance
// in front of the camera. Typical values: field of view 60 degrees (vertical), near 0.3 m,
// far 1000 m, cullingMask ~0u (every layer).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
  VELKARO_COMPONENT(Camera)
public:
  Camera() = default;
  Camera(const Camera&) = default;

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main();
  // The camera drawing now: inside render hooks, the one about to draw the object; else null.
  static Camera* current();

  bool orthographic() const { return orthographic_; }
  void setOrthographic(bool on) { orthographic_ = on; }
  // Half the view height in metres, orthographic only.
  float orthographicSize() const { return orthographicSize_; }
  void setOrthographicSize(float s) { orthographicSize_ = s; }
  float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return near_; }
  void setNearClipPlane(float d) { near_ = d; }
  float farClipPlane() const { return far_; }
  void setFarClipPlane(float d) { far_ = d; }
  // Width / height: the target's unless set.
  float aspect() const;
  void setAspect(float aspect) { aspect_ = aspect; }
  void resetAspect() { aspect_.reset(); }

  CameraClearFlags clearFlags() const { return clearFlags_; }
  void setClearFlags(CameraClearFlags f) { clearFlags_ = f; }
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(Color c) { background_ = c; }
  // Bit n draws layer n.
  std::uint32_t cullingMask() const { return cullingMask_; }
  void setCullingMask(std::uint32_t mask) { cullingMask_ = mask; }
  float depth() const { return depth_; }
  void setDepth(float d) { depth_ = d; }
  // The part of the target drawn into, 0..1 from the bottom left (the whole target by default).
  Rect rect() const { return rect_; }
  void setRect(Rect r) { rect_ = r; }

  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void setTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }
  // Size of the target (window or texture) and of the part this camera draws, in pixels.
  int targetWidth() const;
  int targetHeight() const;
  Rect pixelRect() const;

  // World to view space (OpenGL view conventions: looking down -z). Set to override, reset
  // to follow the transform again.
  Matrix4x4 worldToCameraMatrix() const;
  void setWorldToCameraMatrix(const Matrix4x4& m) { view_ = m; }
  void resetWorldToCameraMatrix() { view_.reset(); }
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
  Matrix4x4 projectionMatrix() const;
  void setProjectionMatrix(const Matrix4x4& m) { projection_ = m; }
  void resetProjectionMatrix() { projection_.reset(); }
  // This camera's projection with the near plane moved onto clipPlane (a plane in view space,
  // (n, d) with n.p + d = 0, facing the camera): what a mirror or water reflection needs.
  Matrix4x4 calculateObliqueMatrix(Vector4 clipPlane) const;

  // Draws now, also when disabled (see Renderer::renderCamera).
  void render();

  Vector3 worldToScreenPoint(Vector3 world) const;
  Vector3 worldToViewportPoint(Vector3 world) const;
  Vector3 screenToWorldPoint(Vector3 screen) const;
  Vector3 viewportToWorldPoint(Vector3 viewport) const;
  Vector3 screenToViewportPoint(Vector3 screen) const;
  Vector3 viewportToScreenPoint(Vector3 viewport) const;
  Ray screenPointToRay(Vector3 screen) const;
  Ray viewportPointToRay(Vector3 viewport) const;

protected:
  void onEnable() override;
  void onDisable() override;

private:
  bool orthographic_ = false;
  float orthographicSize_ = 5.0f;
  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  std::optional<float> aspect_;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color background_{0.19f, 0.3f, 0.47f, 1};
  std::uint32_t cullingMask_ = ~0u;
  float depth_ = 0.0f;
  Rect rect_{0, 0, 1, 1};
  std::shared_ptr<RenderTexture> target_;
  std::optional<Matrix4x4> view_;
  std::optional<Matrix4x4> projection_;
};

}  // namespace engine
