// CarSounds: the part of a CarController that makes its noise. At start it makes the car's sound
// sources under "All Audio Sources": the three engine layers (on, off and idle throttle, heard 5 to
// 100 units), reversing, wind and brake (5 to 10), nitro and blow-off with the nitro reservoir or
// the turbo, and the turbo whistle (0.1 to 0.5, behind a high-pass filter at 10000). Then the car
// asks it, step by step, to set the engine layers, the wind, the reversing beep, the nitro and
// turbo sounds, and to play the engine start and gear changes.
//
// Every level follows the "SoundVol" preference (0..1; 0 or less silences the car). The rules are
// plain functions in rules::, so they can be checked without a scene.
#pragma once

#include <array>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/random.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

namespace game {

class CarController;

namespace rules {

// Engine pitch heads for minPitch at 0 rpm and maxPitch at 7000 rpm or more, whatever the red line.
float engineSoundPitchTarget(float engineRPM, float minPitch, float maxPitch);
float onLayerVolume(float gas, float soundVol);
float offLayerVolume(float gas, float idleVolume, float soundVol);
float idleLayerVolume(float engineRPM, float maxEngineRPM, float soundVol);
float windVolume(float speed, float maxWindSoundVolume, float soundVol);
// The reversing beep grows with speed up to full volume at 60 km/h.
float reversingVolume(float speed, float soundVol);
// A one-shot's volume: its own, or 0 when the player turned the sound off.
float effectVolume(float volume, float soundVol);
// The turbo's pressure is falling from near full: time for a blow-off.
bool turboBlowOffDue(float turboBoost, float turboVolume, bool blowOffPlaying);

// One engine layer as its source holds it (a volume stays within 0..1).
struct EngineLayer {
  bool exists = false;
  float volume = 0;
  float pitch = 1;
};
struct EngineSoundInputs {
  bool engineRunning = false;
  float gas = 0;  // the effective gas input
  float engineRPM = 0, maxEngineRPM = 7000;
  float minPitch = 0.75f, maxPitch = 1.75f;
  float soundVol = 1;
};
// One engine sound step over the on, off and idle layers. False when the engine is off and every
// layer has wound down to a pitch of 0.1 or less: the layers stop and keep their volumes.
bool engineSoundStep(std::array<EngineLayer, 3>& layers, const EngineSoundInputs& in, float stepSeconds);

}  // namespace rules

class CarSounds {
public:
  // "All Audio Sources" under the car, made at the car's creation.
  void createHolder(CarController& car);
  engine::Transform* holder() const;
  // The sources of the sound table, at the car's start.
  void setUp(CarController& car);

  // At the end of every wheel torque step: the three engine layers, for the effective gas input.
  void engineStep(CarController& car, float gas, float soundVol, float stepSeconds);
  // Each frame.
  void wind(CarController& car);
  void reversing(CarController& car);
  void turbo(CarController& car);
  // Each step with a nitro reservoir: the nitro sound while it burns, a blow-off when it stops.
  void nitro(CarController& car, bool burning);
  // One-shots.
  void engineStart(CarController& car);
  void gearChange(CarController& car);

private:
  engine::AudioSource* source(CarController& car, const char* name, float minDistance, float maxDistance,
                              float volume, ClipPtr clip, bool loop, bool playNow);
  void blowOff(CarController& car);

  engine::Ref<engine::Transform> holder_;
  engine::Random random_{7};
};

// The "SoundVol" preference, 0 when there is no store.
float soundVolume();

// A fully spatial source on a new object under `parent`, on `layer`.
engine::AudioSource* makeCarSource(engine::Transform& parent, int layer, const char* name, float minDistance,
                                   float maxDistance, float volume, ClipPtr clip, bool loop, bool playNow);
// A clip played once on a new source heard from 5 to 20 units, removed when the clip ends.
void playCarOneShot(engine::Transform& parent, int layer, const char* name, const ClipPtr& clip, float volume);
// A clip of the list picked at random; null, with a warning once per kind, when the list is empty.
const ClipPtr* pickClip(const std::vector<ClipPtr>& clips, engine::Random& random, const char* what);

}  // namespace game
