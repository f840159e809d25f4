// CarWheel: the game's side of one wheel, beside its WheelCollider. Each physics step it reads
// the collider (ground contact, steering angle, rpm, circumferential speed in km/h), lays skid
// marks and heats the tyre (0..150), sets the grip of the surface under it (the ground-material
// table, or the terrain's texture mix), and drives the skid sound and the surface dust. Each
// frame it places the visible wheel model where a ray of its own down the suspension meets solid
// ground (triggers and cars are looked through), rolls it, and sets the camber.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/wheel_collider.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class CarController;
class SkidmarksManager;
struct GroundMaterialFrictions;

class CarWheel : public engine::Behaviour {
  VELKARO_COMPONENT(CarWheel)
public:
  CarWheel() = default;
  CarWheel(const CarWheel&) = default;

  engine::Ref<CarController> carController;
  engine::Ref<engine::Rigidbody> carRigid;
  engine::Ref<engine::WheelCollider> wheelCollider;
  std::vector<engine::Ref<CarWheel>> allWheelColliders;
  engine::Ref<engine::Transform> wheelModel;
  float wheelRotation = 0;
  float camber = 0;
  float steerAngle = 0;
  bool isGrounded = false;
  float rpm = 0;
  float wheelRPMToSpeed = 0;
  float totalSlip = 0;
  float wheelTemparature = 0;
  engine::Ref<SkidmarksManager> skidmarks;
  float startSlipValue = 0.25f;
  int lastSkidmark = -1;
  float wheelSlipAmountSideways = 0, wheelSlipAmountForward = 0;
  float orgSidewaysStiffness = 1, orgForwardStiffness = 1;
  engine::WheelFrictionCurve forwardFrictionCurve, sidewaysFrictionCurve;
  engine::Ref<engine::AudioSource> audioSource;
  ClipPtr audioClip;
  std::vector<engine::Ref<engine::ParticleSystem>> allWheelParticles;
  float tractionHelpedSidewaysStiffness = 1;
  float minForwardStiffness = 0.75f, maxForwardStiffness = 1, minSidewaysStiffness = 0.75f,
        maxSidewaysStiffness = 1;

  // Some other wheel of the car slips more than this one.
  bool isSkidding() const;
  // The four readings the car takes at the start of each physics step.
  void refreshReadings();
  bool isFrontWheel() const;
  // The ground contact of the last step (zeroed off the ground), as read with the readings.
  const engine::WheelHit& groundHit() const { return hit_; }
  // How far the suspension hangs out: 0 compressed, 1 fully extended or off the ground.
  float suspensionTravel() const;

  // The per-step work after the readings, in order.
  void SkidMarks(float stepSeconds);
  void Frictions();
  void Audio(float stepSeconds);
  // The per-frame camber, after the model placement.
  void WheelCamber();

protected:
  void start() override;
  void fixedUpdate() override;
  void update() override;

private:
  void prepare();
  void applyEntry(const GroundMaterialFrictions& entry, engine::ParticleSystem* particles);
  void writeCurves();
  void setParticles(engine::ParticleSystem* particles, bool emit);
  void placeModel(float frameSeconds);
  bool prepared_ = false;
  engine::WheelHit hit_;
  float appliedCamber_ = 0;  // the z angle last given to the collider
  bool camberApplied_ = false;
};

}  // namespace game
