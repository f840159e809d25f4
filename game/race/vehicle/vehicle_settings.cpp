/*
 * Builds the game's vehicle settings, exposes them to scripts by name and lets the user's
 * configuration change the telemetry switch. The shared asset is made by gameAsset on the first
 * call of instance, and everyone afterwards gets a reference to that same object, so a change made
 * through it is seen by all later readers. The particle templates held in it are recipes:
 * instantiate turns one into a live emitter.
 */
#include "game/race/vehicle/vehicle_settings.h"

#include "engine/audio/synth.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/platform/settings.h"
#include "engine/render/material.h"
#include "engine/render/procedural_textures.h"

namespace game {

engine::GameObject* ParticleTemplate::instantiate(const char* name, engine::Transform* parent) const {
  auto* go = engine::GameObject::create(name, parent);
  // The emitter takes its parent's layer, so masks that select by layer treat both alike.
  if (parent) go->setLayer(parent->gameObject()->layer());
  go->transform()->setLocalPositionAndRotation({}, engine::Quaternion::identity());
  // Works on a copy: emission is turned off for the new emitter while the template stays as it was
  // and can be used again.
  engine::ParticleSettings s = settings;
  s.emission = false;
  auto* ps = go->addComponent<engine::ParticleSystem>(s);
  // The material is shared, not cloned, so changing it affects the emitters made from this
  // template.
  if (material) ps->setSharedMaterial(material);
  return go;
}

namespace {

// A single burst per play: the rate is 0, so the 14 particles at time 0 are all that appear. The
// cap of 40 leaves room for two overlapping bursts, 28 particles, but not for three whole ones.
ParticleTemplate sparks() {
  engine::ParticleSettings s;
  s.duration = 0.3f;
  s.loop = false;
  s.playOnAwake = false;
  s.startLifetime = {0.15f, 0.4f};
  s.startSpeed = {3, 8};
  s.startSize = {0.04f, 0.1f};
  s.startColor = {1.0f, 0.75f, 0.3f, 1};
  s.gravityModifier = 1;
  s.rateOverTime = 0;
  s.bursts = {{0, 14}};
  s.coneAngle = 60;
  s.maxParticles = 40;
  s.colorOverLifetime = {{0, {1, 1, 1, 1}}, {1, {1, 0.3f, 0.1f, 0}}};
  auto material = engine::Material::particles(true);
  // Static, so the dot texture is made once, while each call makes its own material.
  static const auto dot = engine::ProceduralTextures::softDot();
  material->setMainTexture(dot);
  return {s, material, "Contact Sparkles"};
}

}  // namespace

VehicleSettings VehicleSettings::gameAsset() {
  VehicleSettings v;
  // Racing: the aids stay on and the steering and traction helpers are strengthened, so the car
  // slides when pushed but catches itself; the stiff anti-roll bars keep it flat on the ramp.
  v.behaviorType = BehaviorType::Racing;
  // Mobile: the player drives through the on-screen controls (the touch controls work with no
  // other type), and the keys and a gamepad press the same controls, so their ramps apply to all.
  v.controllerType = ControllerType::Mobile;
  v.gearShiftingClips = {engine::builtinClip("gear_change")};
  v.blowoutClips = {engine::builtinClip("blowoff")};
  v.crashClips = {engine::builtinClip("crash")};
  v.reversingClip = engine::builtinClip("reverse_beep");
  v.windClip = engine::builtinClip("wind");
  v.NOSClip = engine::builtinClip("nitro");
  v.turboClip = engine::builtinClip("turbo");
  // Only the material is given; mark count, width and ground offset keep the defaults of
  // SkidmarksTemplate.
  v.skidmarksManager = SkidmarksTemplate{engine::Material::skidMarks()};
  v.contactParticles = sparks();
  // A mask, not a layer number: bit 8 set, value 256. Testing a layer against it needs 1 << layer.
  v.vehicleLayer = 1 << 8;
  return v;
}

VehicleSettings& VehicleSettings::instance() {
  // Built on first use rather than at program start, so the built-in clips are not requested
  // during static initialisation.
  static VehicleSettings asset = gameAsset();
  return asset;
}

VELKARO_REGISTER(VehicleSettings) {
  // The game's clips are the built-in ones: a clip member is written by its name.
  engine::assetsByName<engine::AudioClip>() = [](std::string_view name) -> ClipPtr {
    // Looks the name up in the list first, so an unknown name ends in null and builtinClip is
    // asked only for names it lists.
    for (const engine::BuiltinClipInfo& clip : engine::builtinClips())
      if (clip.name == name) return engine::builtinClip(name);
    return nullptr;
  };
  // The strings are the names scripts use, so renaming one breaks scripts that mention it even if
  // the member keeps its name.
  r.value("fixedTimeStep", &VehicleSettings::fixedTimeStep);
  r.value("maxAngularVelocity", &VehicleSettings::maxAngularVelocity);
  r.value("behaviorType", &VehicleSettings::behaviorType);
  r.value("controllerType", &VehicleSettings::controllerType);
  r.value("useAutomaticGear", &VehicleSettings::useAutomaticGear);
  r.value("runEngineAtAwake", &VehicleSettings::runEngineAtAwake);
  r.value("autoReverse", &VehicleSettings::autoReverse);
  r.value("useTelemetry", &VehicleSettings::useTelemetry);
  r.value("maxGearShiftingSoundVolume", &VehicleSettings::maxGearShiftingSoundVolume);
  r.value("gearShiftingClips", &VehicleSettings::gearShiftingClips);
  r.value("blowoutClips", &VehicleSettings::blowoutClips);
  r.value("skidmarksManager", &VehicleSettings::skidmarksManager);
  r.value("useSharedAudioSources", &VehicleSettings::useSharedAudioSources);
  r.value("vehicleLayer", &VehicleSettings::vehicleLayer);
  r.value("contactParticles", &VehicleSettings::contactParticles);
  r.value("crashClips", &VehicleSettings::crashClips);
  r.value("maxCrashSoundVolume", &VehicleSettings::maxCrashSoundVolume);
  r.value("reversingClip", &VehicleSettings::reversingClip);
  r.value("windClip", &VehicleSettings::windClip);
  r.value("brakeClip", &VehicleSettings::brakeClip);
  r.value("NOSClip", &VehicleSettings::NOSClip);
  r.value("turboClip", &VehicleSettings::turboClip);
  r.value("maxWindSoundVolume", &VehicleSettings::maxWindSoundVolume);
  r.value("UIButtonSensitivity", &VehicleSettings::UIButtonSensitivity);
  r.value("UIButtonGravity", &VehicleSettings::UIButtonGravity);
  r.value("useSteeringWheelForSteering", &VehicleSettings::useSteeringWheelForSteering);
  r.value("useAccelerometerForSteering", &VehicleSettings::useAccelerometerForSteering);
  r.value("gyroSensitivity", &VehicleSettings::gyroSensitivity);
}

// Section and key declared here form the "vehicle.telemetry" that applyVehicleSettings reads;
// change both together.
void declareVehicleSettings(engine::SettingsSchema& schema) {
  schema.declare("vehicle", "telemetry", false, "show speed, gear, rpm and slips of the player's car");
}

// Overwrites useTelemetry alone; the other members keep what the asset already holds.
void applyVehicleSettings(const engine::Settings& settings, VehicleSettings& asset) {
  asset.useTelemetry = settings.getBool("vehicle.telemetry");
}

}  // namespace game
