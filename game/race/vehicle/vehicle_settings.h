// VehicleSettings: the one process-wide settings asset of the vehicle simulation, read by every
// car, wheel and the chase camera. newAsset() gives the values of a freshly made asset (step 0.02 s,
// angular velocity limit 6, Simulator, Keyboard, automatic gears, engine on at start, no clips);
// gameAsset() the values the game ships (Racing behaviour, the Mobile controller type: the on-screen
// controls, which the keys press too; the synthesised clips, a mark mesh).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/render/particle_system.h"

namespace engine {
class AudioClip;
class Settings;
class SettingsSchema;
class Material;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

enum class BehaviorType { Simulator = 0, Racing = 1, SemiArcade = 2, Drift = 3, Fun = 4, Custom = 5 };
enum class ControllerType { Keyboard = 0, Mobile = 1, Custom = 2 };

using ClipPtr = std::shared_ptr<engine::AudioClip>;

// A particle emitter to copy onto a car or a wheel: its settings and the material it draws with.
struct ParticleTemplate {
  engine::ParticleSettings settings;
  std::shared_ptr<engine::Material> material;
  std::string name;  // how scripts name it
  // A new object with the emitter, under `parent` at zero local offset, emission off.
  engine::GameObject* instantiate(const char* name, engine::Transform* parent) const;
};

// What a scene's mark mesh is made from.
struct SkidmarksTemplate {
  std::shared_ptr<engine::Material> material;
  int maxMarks = 1024;
  float markWidth = 0.275f;
  float groundOffset = 0.02f;
  std::string name = "Skidmarks";
};

struct VehicleSettings {
  float fixedTimeStep = 0.02f;
  float maxAngularVelocity = 6.0f;
  BehaviorType behaviorType = BehaviorType::Simulator;
  ControllerType controllerType = ControllerType::Keyboard;
  bool useAutomaticGear = true;
  bool runEngineAtAwake = true;
  bool autoReverse = true;
  bool useTelemetry = false;
  float maxGearShiftingSoundVolume = 0.25f;
  std::vector<ClipPtr> gearShiftingClips;
  std::vector<ClipPtr> blowoutClips;

  std::optional<SkidmarksTemplate> skidmarksManager;
  bool useSharedAudioSources = true;
  int vehicleLayer = 0;  // mask with the bit of the cars' layer

  std::optional<ParticleTemplate> contactParticles;
  std::vector<ClipPtr> crashClips;
  float maxCrashSoundVolume = 1.0f;

  ClipPtr reversingClip, windClip, brakeClip, NOSClip, turboClip;
  float maxWindSoundVolume = 0.1f;

  // The touch controls (Mobile): the buttons' ramps (input per second: pressed sensitivity x 5,
  // released gravity), and the two steering switches the control mode sets.
  float UIButtonSensitivity = 3;
  float UIButtonGravity = 5;
  bool useSteeringWheelForSteering = false;
  bool useAccelerometerForSteering = false;
  float gyroSensitivity = 1.5f;  // steering per g of sideways tilt: 45 degrees (0.7 g) steers fully

  static VehicleSettings newAsset() { return {}; }
  static VehicleSettings gameAsset();
  // The asset every car reads; starts as gameAsset(). Tests overwrite it and put it back.
  static VehicleSettings& instance();
};

// [vehicle] telemetry = false: the on-screen readout and the gear-change log lines.
void declareVehicleSettings(engine::SettingsSchema& schema);
// Copies the [vehicle] keys into the asset.
void applyVehicleSettings(const engine::Settings& settings, VehicleSettings& asset = VehicleSettings::instance());

}  // namespace game

// Scripts name templates by their names, like the other assets.
namespace engine {
template <> struct ValueTraits<game::ParticleTemplate> : NamedTemplateTraits<game::ParticleTemplate> {};
template <> struct ValueTraits<game::SkidmarksTemplate> : NamedTemplateTraits<game::SkidmarksTemplate> {};
}  // namespace engine
