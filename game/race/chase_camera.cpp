/*
 * Drives the player camera through two passes per frame. update() smooths the speed reading and
 * applies the field of view, then lateUpdate() places the camera, either with chaseStep() behind
 * the car, riding an anchor on it, or by handing over to the fixed camera. The field of view that
 * lateUpdate() works out is therefore shown one frame later. Nothing moves until GetPlayerCar()
 * has found the car's Rigidbody, and a zero targetPosition stands for "not placed yet".
 * CameraConfig measures a car and hands its distance and height to the chase view when that car is
 * taken up.
 */
#include "game/race/chase_camera.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/math/mathf.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_values.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/particle_system.h"
#include "engine/core/time.h"
#include "game/race/camera_anchors.h"
#include "game/race/level_success_script.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace game {

using engine::Mathf::clamp;
using engine::Mathf::lerp;
using engine::Quaternion;
using engine::Vector3;

// Solves a first-order lag exactly for a target that moves in a straight line during the frame, so
// the result does not depend on many small steps. With t = 1, a target going from 10 to 12 and the
// camera at 8, v is 2 and the camera lands on 12 - 2 + 0 = 10, still 2 behind.
Vector3 ChaseCamera::SmoothApproach(Vector3 current, Vector3 pastPosition, Vector3 pastTargetPosition,
                                    Vector3 targetPosition, float rate, float frameSeconds) {
  const float t = frameSeconds * rate;
  // A zero vector counts as "no past yet", and a stopped clock makes t zero, which would divide by
  // zero below.
  if (!std::isfinite(rate) || pastPosition == Vector3::zero() || pastTargetPosition == Vector3::zero() ||
      targetPosition == Vector3::zero() || !(t > 0))
    return current;
  const Vector3 v = (targetPosition - pastTargetPosition) / t;
  const Vector3 result = targetPosition - v + (pastPosition - pastTargetPosition + v) * std::exp(-t);
  const bool finite = std::isfinite(result.x) && std::isfinite(result.y) && std::isfinite(result.z);
  return finite ? result : current;
}

// The cosine is 1 at index 0, so the calm view is 5 degrees wider than the lerp alone; a hit
// raises index and the term swings as it runs down.
float ChaseCamera::chaseFieldOfView(float minimumFOV, float maximumFOV, float speed, float index) {
  return lerp(minimumFOV, maximumFOV, speed / 150) + 5 * std::cos(index);
}

// Truncation leaves s at 0 until the sideways speed reaches 1, so slight slides give no roll. With
// vx = 10 and a maximum of 15, s is -1 and the roll is -15 * 0.2 = -3 degrees.
float ChaseCamera::tiltFor(float vx, float maximumTilt) {
  const float s = std::trunc(clamp(-vx, -1, 1));
  return lerp(0, maximumTilt * s, std::fabs(vx) / 50);
}

// Only backward speed counts: -5 turns the wanted heading by -90 degrees, -10 or faster by the
// full -180, so the view faces the way the car reverses.
float ChaseCamera::wantedHeading(float carHeading, float forwardSpeed) {
  return carHeading + 18 * clamp(forwardSpeed, -10, 0);
}

void ChaseCamera::awake() { cam = getComponentInChildren<engine::Camera>(); }

void ChaseCamera::start() {
  if (engine::GameObject* car = engine::findWithTag("Player")) playerCar = car->transform();
}

// start() only finds the car; update() calls this until a Rigidbody turns up. The camera takes the
// car's own place and rotation, so that the first chaseStep() can step back along a forward
// direction that matches the car.
void ChaseCamera::GetPlayerCar() {
  if (!playerCar) return;
  engine::GameObject* car = playerCar->gameObject();
  playerRigid = car->getComponent<engine::Rigidbody>();
  hoodCam = car->getComponentInChildren<HoodCamera>();
  wheelCam = car->getComponentInChildren<WheelCamera>();
  fixedCam = engine::findObjectOfType<FixedCamera>();
  transform()->setPositionAndRotation(playerCar->position(),
                                      playerCar->rotation() * Quaternion::euler(10, 0, 0));
  if (auto* config = car->getComponent<CameraConfig>()) config->SetCameraSettings();
}

// Zeroing targetPosition makes the next chaseStep() snap behind the new car instead of gliding
// over from the old one. With null, the camera stays where it is.
void ChaseCamera::SetPlayerCar(engine::GameObject* car) {
  playerCar = car ? car->transform() : nullptr;
  playerRigid = nullptr;
  targetPosition = {};
  GetPlayerCar();
}

void ChaseCamera::ChangeCamera() {
  cameraSwitchCount += 1;
  if (cameraSwitchCount > 3) cameraSwitchCount = 0;
  // Tracking is stopped on every switch, whichever view was showing.
  if (fixedCam) fixedCam->stopTracking();
}

void ChaseCamera::update() {
  if (!playerCar || !playerRigid) {
    GetPlayerCar();
    return;
  }
  const float dt = engine::Time::deltaTime();
  // Kept in km/h (m/s times 3.6) and eased slowly; the field of view, the follow rate and the
  // shake all use this lagging value.
  speed = lerp(speed, playerRigid->velocity().magnitude() * 3.6f, dt * 0.5f);
  // Runs down by 5 a second, so the largest wobble, 10, lasts about two seconds.
  if (index > 0) index -= dt * 5;
  if (cam) cam->setFieldOfView(targetFieldOfView);
}

// Reparents only when the anchor changes. The other two views clear attachedTo_ when they unparent
// the camera, so coming back to the same anchor attaches it again.
void ChaseCamera::rideOn(engine::Transform* anchor, float fov) {
  if (attachedTo_ != anchor) {
    transform()->setParent(anchor, false);
    transform()->setLocalPositionAndRotation({}, Quaternion::identity());
    attachedTo_ = anchor;
  }
  targetFieldOfView = fov;
}

void ChaseCamera::lateUpdate() {
  if (!playerCar || !playerRigid || !playerCar->gameObject()->activeInHierarchy()) return;
  // The counter decides the view: a cameraMode set elsewhere is overwritten here while the counter
  // is below 4.
  if (cameraSwitchCount < 4) cameraMode = CameraMode(cameraSwitchCount);
  pastFollowerPosition = transform()->position();
  pastTargetPosition = targetPosition;
  const float dt = engine::Time::deltaTime();
  switch (cameraMode) {
    case CameraMode::TPS: chaseStep(dt); return;
    case CameraMode::FPS:
      if (hoodCam) return rideOn(hoodCam->transform(), 70);
      break;
    case CameraMode::WHEEL:
      if (wheelCam) return rideOn(wheelCam->transform(), 60);
      break;
    case CameraMode::FIXED:
      if (fixedCam) {
        transform()->setParent(nullptr);
        attachedTo_ = nullptr;
        fixedCam->track(playerCar.get(), cam.get());
        return;
      }
      break;
  }
  // This view has no anchor on the car or in the scene: move on to the next one.
  cameraSwitchCount += 1;
  ChangeCamera();
}

void ChaseCamera::chaseStep(float dt) {
  engine::Transform* self = transform();
  self->setParent(nullptr);
  attachedTo_ = nullptr;
  engine::Transform* car = playerCar.get();
  const Vector3 carPos = car->position();
  // First placement: both past positions are set to the same spot, so SmoothApproach() has no
  // false jump to work from.
  if (targetPosition == Vector3::zero()) {
    targetPosition = carPos - self->forward() * distance;
    self->setPosition(targetPosition);
    pastFollowerPosition = self->position();
    pastTargetPosition = targetPosition;
  }
  const float current = cam ? cam->fieldOfView() : targetFieldOfView;
  targetFieldOfView = lerp(current, chaseFieldOfView(minimumFOV, maximumFOV, speed, index), dt * 10);

  const Vector3 velocity = playerRigid->velocity();
  tiltAngle = tiltFor(car->inverseTransformDirection(velocity).x, maximumTilt);
  const float vz = playerRigid->transform()->inverseTransformDirection(velocity).z;
  const float wanted = wantedHeading(car->eulerAngles().y, vz);
  // Turning is lazy at rest (1) and quick from 10 km/h (5). The field is worked out anew each
  // frame, so a value set from outside does not last.
  rotationDamping = lerp(1, 5, velocity.magnitude() * 3.6f / 10);
  const float heading = engine::Mathf::lerpAngle(self->eulerAngles().y, wanted, dt * rotationDamping);
  const Quaternion view = Quaternion::euler(0, heading, tiltAngle);
  // Must be read before targetPosition is replaced below, as it eases from last frame's height.
  const float h = lerp(targetPosition.y, carPos.y + height, heightDamping * dt);
  // When drifting, the camera backs off along its own forward, so the car can swing its nose
  // without dragging the camera round with it.
  const bool drift = VehicleSettings::instance().behaviorType == BehaviorType::Drift;
  targetPosition = carPos - (drift ? self->forward() : view * Vector3::forward()) * distance;
  targetPosition.y = h;
  // The rate is the speed in km/h, with a floor of 0.1 because a rate of zero would stop the
  // easing. At a steady speed the lag is m/s divided by km/h, about 0.28 m.
  if (!LevelSuccessScript::game_failed)
    self->setPosition(SmoothApproach(self->position(), pastFollowerPosition, pastTargetPosition, targetPosition,
                                     std::max(speed, 0.1f), dt));
  pastFollowerPosition = self->position();
  pastTargetPosition = targetPosition;
  self->lookAt(carPos + Vector3::up(), view * Vector3::up());

  // Shake and jolt act on the pivot's local pose, so they never feed back into the follow
  // positions.
  if (engine::GameObject* p = pivot.get()) {
    engine::Transform* pt = p->transform();
    const Vector3 a = random_.insideUnitSphere(), b = random_.insideUnitSphere(), c = random_.insideUnitSphere();
    pt->setLocalPosition(
        Vector3::lerp(pt->localPosition(), Vector3{0.5f * a.x, b.y, c.z} * (speed * maxShakeAmount), dt));
    // The goal of the jolt fades to zero while the pivot chases it, which gives a kick and then a
    // soft return.
    collisionPos = Vector3::lerp(collisionPos, Vector3::zero(), dt * 5);
    collisionRot = Quaternion::lerp(collisionRot, Quaternion::identity(), dt * 5);
    pt->setLocalPosition(Vector3::lerp(pt->localPosition(), collisionPos, dt * 5));
    pt->setLocalRotation(Quaternion::lerp(pt->localRotation(), collisionRot, dt * 5));
  }
}

// The jolt is scaled by how far the contact normal is from the camera's up: a wall counts in full,
// a flat landing hardly at all.
void ChaseCamera::Collision(const engine::Collision& collision) {
  if (!enabled() || cameraMode != CameraMode::TPS || collision.contacts.empty()) return;
  const Vector3 n = collision.contacts[0].normal;
  // The engine reports the car's velocity minus the other's: the jolt goes the other way.
  const Vector3 v = -collision.relativeVelocity * (1 - std::fabs(Vector3::dot(transform()->up(), n)));
  const float m = v.magnitude();
  // The zero test comes first because v is divided by m. What is left is the speed along the
  // normal, so a glancing scrape below 5 gives no jolt.
  if (m <= 0 || m * std::fabs(Vector3::dot(n, v / m)) < 5) return;
  localVector = transform()->inverseTransformDirection(v) / 50;
  // Offsets of successive hits add up, while the rotation is replaced by the latest hit.
  collisionPos -= localVector * 5;
  collisionRot = Quaternion::euler(-5 * localVector.z, 0, -50 * localVector.x);
  // Uses the full impact speed: 20 gives index 4, and 50 or more gives 10.
  index = clamp(collision.relativeVelocity.magnitude() / 5, 0, 10);
}

void CameraConfig::awake() {
  if (!automatic) return;
  engine::Transform* t = transform();
  const Quaternion saved = t->rotation();
  // World bounds follow the world axes, so the car is squared up first to make size().z its
  // length; the rotation is put back afterwards.
  t->setRotation(Quaternion::identity());
  bool first = true;
  // The first renderer found always starts the box. Later ones on the car's root object or with a
  // particle system are left out, so effects do not stretch it.
  for (engine::MeshRenderer* r : gameObject()->getComponentsInChildren<engine::MeshRenderer>()) {
    if (first) {
      combinedBounds = r->worldBounds();
      first = false;
    } else if (r->gameObject() != gameObject() && !r->getComponent<engine::ParticleSystem>()) {
      combinedBounds.encapsulate(r->worldBounds());
    }
  }
  t->setRotation(saved);
  // A car 4.5 long gets a distance of 4.95 and a height of 1.575.
  distance = combinedBounds.size().z * 1.1f;
  height = combinedBounds.size().z * 0.35f;
}

// Reached from GetPlayerCar(), so each newly taken car overwrites the distance and height of the
// one before.
void CameraConfig::SetCameraSettings() {
  if (auto* chase = engine::findObjectOfType<ChaseCamera>()) {
    chase->distance = distance;
    chase->height = height;
  }
}

VELKARO_REGISTER(ChaseCamera) {
  r.field("playerCar", &ChaseCamera::playerCar);
  r.field("playerRigid", &ChaseCamera::playerRigid);
  r.field("cam", &ChaseCamera::cam);
  r.field("pivot", &ChaseCamera::pivot);
  r.field("cameraMode", &ChaseCamera::cameraMode);
  r.field("distance", &ChaseCamera::distance);
  r.field("height", &ChaseCamera::height);
  r.field("heightDamping", &ChaseCamera::heightDamping);
  r.field("rotationDamping", &ChaseCamera::rotationDamping);
  r.field("targetFieldOfView", &ChaseCamera::targetFieldOfView);
  r.field("minimumFOV", &ChaseCamera::minimumFOV);
  r.field("maximumFOV", &ChaseCamera::maximumFOV);
  r.field("maximumTilt", &ChaseCamera::maximumTilt);
  r.field("tiltAngle", &ChaseCamera::tiltAngle);
  r.field("cameraSwitchCount", &ChaseCamera::cameraSwitchCount);
  r.field("hoodCam", &ChaseCamera::hoodCam);
  r.field("wheelCam", &ChaseCamera::wheelCam);
  r.field("fixedCam", &ChaseCamera::fixedCam);
  r.field("targetPosition", &ChaseCamera::targetPosition);
  r.field("pastFollowerPosition", &ChaseCamera::pastFollowerPosition);
  r.field("pastTargetPosition", &ChaseCamera::pastTargetPosition);
  r.field("speed", &ChaseCamera::speed);
  r.field("maxShakeAmount", &ChaseCamera::maxShakeAmount);
  r.field("localVector", &ChaseCamera::localVector);
  r.field("collisionPos", &ChaseCamera::collisionPos);
  r.field("collisionRot", &ChaseCamera::collisionRot);
  r.field("index", &ChaseCamera::index);
  r.op("GetPlayerCar", &ChaseCamera::GetPlayerCar);
  r.op("SetPlayerCar", &ChaseCamera::SetPlayerCar);
  r.op("ChangeCamera", &ChaseCamera::ChangeCamera);
  r.op("Collision", &ChaseCamera::Collision);
  r.op("SmoothApproach", &ChaseCamera::SmoothApproach);
}

VELKARO_REGISTER(CameraConfig) {
  r.field("automatic", &CameraConfig::automatic);
  r.field("combinedBounds", &CameraConfig::combinedBounds);
  r.field("distance", &CameraConfig::distance);
  r.field("height", &CameraConfig::height);
  r.op("SetCameraSettings", &CameraConfig::SetCameraSettings);
}

}  // namespace game
