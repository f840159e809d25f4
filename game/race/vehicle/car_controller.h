// CarController: one car of a race, the player's or an opponent's. It turns the input channels
// (gasInput, brakeInput 0..1, steerInput -1..1, handbrakeInput, boostInput) into motor torque,
// brake torque and steering on its CarWheels, with an engine-speed model, an automatic gearbox
// with reverse, a clutch, a rev limiter, a turbo, traction, anti-lock and stability control,
// steering helpers, anti-roll bars and self-righting. Three parts it owns do the rest, called
// from its steps in their order: CarRaceHooks (start hold and release at 5 s, checkpoints, nitro
// pick-ups and reservoir, the speed rule, top speed, engine volume), CarDamage (dents, sparkles,
// crash sound, repair) and CarSounds (the sound sources and their levels). The members stay on
// the controller, where scenes and scripts set and read them; the parts work on them.
//
// Typical values: maxspeed 220 km/h, 6 gears, engineTorque 3000, brake 2500, 1000..7000 rpm,
// steering lock 40 degrees at rest and 15 at 100 km/h. Speeds are km/h, the body's velocity units/s.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector.h"
#include "engine/core/routine.h"
#include "game/race/vehicle/car_damage.h"
#include "game/race/vehicle/car_race_hooks.h"
#include "game/race/vehicle/car_sounds.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace engine {
class AudioSource;
class MeshFilter;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class CarWheel;

enum class WheelType { FWD = 0, RWD = 1, AWD = 2, BIASED = 3 };

class CarController : public engine::Behaviour {
  VELKARO_COMPONENT(CarController)
public:
  CarController() = default;
  CarController(const CarController&) = default;

  // Simulation ------------------------------------------------------------------------------
  bool sleepingRigid = false;
  bool AIController = false;
  engine::Ref<CarWheel> FrontLeftWheelCollider, FrontRightWheelCollider, RearLeftWheelCollider,
      RearRightWheelCollider;
  std::vector<engine::Ref<CarWheel>> ExtraRearWheelsCollider;
  std::vector<engine::Ref<CarWheel>> allWheelColliders;
  bool applyEngineTorqueToExtraRearWheelColliders = true;
  WheelType _wheelTypeChoise = WheelType::RWD;
  float biasedWheelTorque = 100;
  engine::Ref<engine::Transform> COM;
  bool canControl = true;
  bool engineRunning = false;
  bool semiAutomaticGear = false;
  bool canGoReverseNow = false;
  std::vector<engine::AnimationCurve> engineTorqueCurve;
  std::vector<float> gearSpeed;
  float engineTorque = 3000;
  float maxEngineRPM = 7000, minEngineRPM = 1000;
  float engineInertia = 1.0f;
  bool useRevLimiter = true;
  float steerAngle = 40;
  float highspeedsteerAngle = 15;
  float highspeedsteerAngleAtspeed = 100;
  float speed = 0;
  float brake = 2500;
  float maxspeed = 220;
  float defMaxSpeed = 0;
  float resetTime = 0;
  float orgSteerAngle = 40;
  float fuelInput = 1;
  int currentGear = 0;
  int totalGears = 6;
  float gearShiftingDelay = 0.35f;
  bool changingGear = false;
  int direction = 1;
  bool autoGenerateGearCurves = true;
  bool engineStarting = false;
  float gasInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0, boostInput = 1;
  float clutchInput = 0;
  bool cutGas = false;
  float idleInput = 0;
  float engineRPM = 0, rawEngineRPM = 0;
  float antiRollFrontHorizontal = 5000, antiRollRearHorizontal = 5000, antiRollVertical = 500;
  bool ABS = true, TCS = true, ESP = true, steeringHelper = true, tractionHelper = true;
  bool ABSAct = false, TCSAct = false, ESPAct = false;
  float ABSThreshold = 0.35f, TCSStrength = 1.0f, ESPThreshold = 0.25f, ESPStrength = 0.5f,
        steerHelperStrength = 0.1f, tractionHelperStrength = 0.1f;
  float oldRotation = 0;
  bool overSteering = false, underSteering = false;
  float driftAngle = 0;
  bool driftingNow = false, applyCounterSteering = false;
  float frontCamber = 0, rearCamber = 0;
  float frontSlip = 0, rearSlip = 0;
  float angle = 0, angularVelo = 0;
  float turboBoost = 0;
  bool useTurbo = false;

  // Visible parts.
  engine::Ref<engine::Transform> FrontLeftWheelTransform, FrontRightWheelTransform, RearLeftWheelTransform,
      RearRightWheelTransform;
  std::vector<engine::Ref<engine::Transform>> ExtraRearWheelsTransform;
  engine::Ref<engine::Transform> SteeringWheel;

  // Race hooks --------------------------------------------------------------------------
  bool useNOS = false;
  float NoS = 100;
  float NoSConsumption = 25;
  float NoSRegenerateTime = 0;
  bool checkpt = false;

  // Damage ----------------------------------------------------------------------------------
  bool useDamage = true;
  std::vector<engine::Ref<engine::MeshFilter>> deformableMeshFilters;
  float randomizeVertices = 1;
  float damageRadius = 0.5f;
  float minimumVertDistanceForDamagedMesh = 0.002f;
  std::vector<std::vector<engine::Vector3>> originalMeshData;
  bool sleep = true;
  float maximumDamage = 0.5f;
  float minimumCollisionForce = 5;
  float damageMultiplier = 1;
  int maximumContactSparkle = 5;
  std::vector<engine::Ref<engine::ParticleSystem>> contactSparkeList;
  bool repairNow = false;
  engine::Vector3 localVector{};

  // Sounds ----------------------------------------------------------------------------------
  ClipPtr engineClipOn, engineClipOff, engineClipIdle;
  ClipPtr engineStartClip;  // played once as the engine starts
  engine::Ref<engine::AudioSource> engineSoundOn, engineSoundOff, engineSoundIdle, reversingSound, windSound,
      brakeSound, NOSSound, blowSound, turboSound;
  float minEngineSoundPitch = 0.75f, maxEngineSoundPitch = 1.75f;

  // Operations ------------------------------------------------------------------------------
  void control();       // the release at 5 s
  void setflag();       // re-arms the checkpoint count
  void ReleaseNitro();  // the nitro button's release
  void KillOrStartEngine();
  void ChangingGear(int gear);  // -1 engages reverse
  // Raises the tunables the settings' behaviour type asks for (done at creation).
  void applyBehaviorType(BehaviorType type);
  // Rebuilds gearSpeed and engineTorqueCurve when maxspeed or the gear count changed.
  void createWheelCurves();

  // The inputs the torque and brake steps read.
  float effectiveGas() const;
  float effectiveBrake() const;
  float effectiveBoost() const;
  bool automaticGears() const;

  engine::Rigidbody* rigid() const;
  // The object named "All Audio Sources" / "All Contact Particles" under the car (made at creation).
  engine::Transform* audioSourcesRoot() const;
  engine::Transform* contactParticlesRoot() const;
  // The speed the gearbox and the camera see for a wheel, clamped to the gear table.
  float currentGearSpeed() const;

  // Collision handler, run on a collision's enter only.
  void handleCollision(const engine::Collision& collision);

protected:
  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onCollisionEnter(const engine::Collision& collision) override;

private:
  engine::Routine startEngine();
  engine::Routine gearChange(int gear);
  void readKeyboard();
  void gearbox();
  void clutch(float frameSeconds);
  void turbo(float frameSeconds);
  void selfRighting(float frameSeconds);
  void engineStep(float stepSeconds);
  // What every wheel torque step of one engine step reads; it holds still from wheel to wheel.
  struct TorqueStep {
    float gas, boost, soundVol, seconds;
  };
  void wheelTorque(CarWheel& wheel, float share, const TorqueStep& step);
  void brakes();
  void antiRollBars();
  void slideMeasure();
  void steering();
  void steerHelper();
  void tractionHelperStep();
  void stabilityControl();
  void yawAssist();
  const std::vector<CarWheel*>& wheels() const;
  float gearSpeedAt(int gear) const;
  float curveAt(float wheelSpeed) const;
  void setWheelBrake(CarWheel* wheel, float torque);

  CarRaceHooks hooks_;
  CarDamage damage_;
  CarSounds sounds_;
  mutable std::vector<CarWheel*> wheels_;  // this step's live wheels, reused
  mutable engine::Ref<engine::Rigidbody> rigid_;  // rigid()'s last answer
};

}  // namespace game
