// ChaseCamera: follows the player's car from behind and above (distance 6, height 2). It eases
// its position and heading after the car, swings round when the car reverses, rolls with the
// car's sideways slide (up to 15 degrees), widens its field of view with speed (55 at rest to 70
// at 150 km/h, plus 5 while no hit wobbles it), trembles with speed and jolts after a hard hit.
// Once the race is lost it holds its place and keeps looking at the car. Other views: hood
// (FPS), wheel (WHEEL) and a trackside camera (FIXED), cycled by ChangeCamera().
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"

namespace engine {
class Camera;
class GameObject;
class Rigidbody;
class Transform;
struct Collision;
}  // namespace engine

namespace game {

class HoodCamera;
class WheelCamera;
class FixedCamera;

enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3 };

class ChaseCamera : public engine::Behaviour {
  VELKARO_COMPONENT(ChaseCamera)
public:
  ChaseCamera() = default;
  ChaseCamera(const ChaseCamera&) = default;

  engine::Ref<engine::Transform> playerCar;
  engine::Ref<engine::Rigidbody> playerRigid;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::GameObject> pivot;
  CameraMode cameraMode = CameraMode::TPS;
  float distance = 6;
  float height = 2;
  float heightDamping = 5;
  float rotationDamping = 3;
  float targetFieldOfView = 60;
  float minimumFOV = 55, maximumFOV = 70;
  float maximumTilt = 15;
  float tiltAngle = 0;
  int cameraSwitchCount = 0;
  engine::Ref<HoodCamera> hoodCam;
  engine::Ref<WheelCamera> wheelCam;
  engine::Ref<FixedCamera> fixedCam;
  engine::Vector3 targetPosition{};
  engine::Vector3 pastFollowerPosition{}, pastTargetPosition{};
  float speed = 0;
  float maxShakeAmount = 0.01f;
  engine::Vector3 localVector{};
  engine::Vector3 collisionPos{};
  engine::Quaternion collisionRot = engine::Quaternion::identity();
  float index = 0;

  void GetPlayerCar();
  void SetPlayerCar(engine::GameObject* car);
  void ChangeCamera();
  void Collision(const engine::Collision& collision);

  // Where the chase view moves this frame, easing towards a moving target; the current position
  // when the inputs cannot give one (a zero position, a rate that is not a positive number).
  static engine::Vector3 SmoothApproach(engine::Vector3 current, engine::Vector3 pastPosition,
                                        engine::Vector3 pastTargetPosition, engine::Vector3 targetPosition,
                                        float rate, float frameSeconds);
  // The field of view the chase view heads for at a smoothed speed and wobble phase.
  static float chaseFieldOfView(float minimumFOV, float maximumFOV, float speed, float index);
  // Roll for a sideways speed of the body (units/s).
  static float tiltFor(float sidewaysSpeed, float maximumTilt);
  // The heading the view wants for the car's heading and forward speed (units/s).
  static float wantedHeading(float carHeading, float forwardSpeed);

protected:
  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;

private:
  void chaseStep(float frameSeconds);
  void rideOn(engine::Transform* anchor, float fov);
  engine::Transform* attachedTo_ = nullptr;  // the anchor the camera rides on, for the FPS and WHEEL views
  engine::Random random_{11};
};

// CameraConfig: on a car, sizes the chase camera for it. With `automatic` the follow distance and
// height come from the car's bounds: 1.1 and 0.35 times its length.
class CameraConfig : public engine::Behaviour {
  VELKARO_COMPONENT(CameraConfig)
public:
  CameraConfig() = default;
  CameraConfig(const CameraConfig&) = default;

  bool automatic = true;
  engine::Bounds combinedBounds{};
  float distance = 10;
  float height = 5;

  void SetCameraSettings();

protected:
  void awake() override;
};

}  // namespace game
