// The chase camera's other views. HoodCamera and WheelCamera mark spots on a car (the hood, beside
// a wheel) that the camera rides on; the wheel view keeps itself level so the picture does not
// roll with the body. FixedCamera is a trackside camera: told to track a target, it puts the
// camera on itself, looks at the target and zooms in with distance (60 degrees within 20 units,
// down to 20 degrees far away).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace game {

class HoodCamera : public engine::Behaviour {
  VELKARO_COMPONENT(HoodCamera)
public:
  HoodCamera() = default;
  HoodCamera(const HoodCamera&) = default;
};

class WheelCamera : public engine::Behaviour {
  VELKARO_COMPONENT(WheelCamera)
public:
  WheelCamera() = default;
  WheelCamera(const WheelCamera&) = default;

protected:
  void lateUpdate() override;
};

class FixedCamera : public engine::Behaviour {
  VELKARO_COMPONENT(FixedCamera)
public:
  FixedCamera() = default;
  FixedCamera(const FixedCamera&) = default;

  engine::Ref<engine::Transform> target;
  bool canTrackNow = false;
  float nearDistance = 20;  // within this the view is widest
  float minimumFOV = 20, maximumFOV = 60;

  void track(engine::Transform* newTarget, engine::Camera* camera);
  void stopTracking();

protected:
  void lateUpdate() override;

private:
  engine::Ref<engine::Camera> camera_;
};

}  // namespace game
