/*
 * Keeps the wheel view level and drives the trackside view. FixedCamera does nothing until track
 * supplies a target and a camera; stopTracking just drops the flag and keeps both references.
 */
#include "game/race/camera_anchors.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"

namespace game {

void WheelCamera::lateUpdate() {
  // Keep the heading of the car, drop its pitch and roll.
  engine::Transform* t = transform();
  t->setRotation(engine::Quaternion::euler(0, t->eulerAngles().y, 0));
}

void FixedCamera::track(engine::Transform* newTarget, engine::Camera* camera) {
  target = newTarget;
  camera_ = camera;
  canTrackNow = true;
}

void FixedCamera::stopTracking() { canTrackNow = false; }

void FixedCamera::lateUpdate() {
  if (!canTrackNow || !target || !camera_) return;
  engine::Transform* cam = camera_->transform();
  // The camera's topmost parent is moved and turned, so the camera keeps its local offset within
  // that rig.
  engine::Transform* rig = cam->root();
  rig->setPosition(transform()->position());
  const float distance = engine::Vector3::distance(transform()->position(), target->position());
  rig->lookAt(target->position() + engine::Vector3::up());
  // Beyond nearDistance the angle shrinks in inverse proportion: at 40 units, 60 * 20 / 40 = 30
  // degrees. From 60 units on, the minimum of 20 holds.
  const float fov = distance <= nearDistance ? maximumFOV : maximumFOV * nearDistance / distance;
  camera_->setFieldOfView(std::clamp(fov, minimumFOV, maximumFOV));
}

VELKARO_REGISTER(HoodCamera) {}
VELKARO_REGISTER(WheelCamera) {}
VELKARO_REGISTER(FixedCamera) {
  r.field("target", &FixedCamera::target);
  r.field("canTrackNow", &FixedCamera::canTrackNow);
  r.op("track", &FixedCamera::track);
  r.op("stopTracking", &FixedCamera::stopTracking);
}

}  // namespace game
