/*
 * Creates a car's sound sources and keeps their volume, pitch and playback in line with the car's
 * state. The functions in rules:: compute levels from plain numbers, and the CarSounds methods
 * feed them from the car and apply the results. The sources themselves carry state between steps:
 * the engine layers' volume and pitch are read back from them, the turbo's volume recalls the last
 * boost, and the nitro source's playing state recalls whether it was burning. createHolder must
 * run before setUp for the sources to hang under the holder.
 */
#include "game/race/vehicle/car_sounds.h"

#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/vehicle_rules.h"
#include "game/state/saved_state.h"

namespace game {

using engine::Mathf::clamp01;
using engine::Mathf::lerp;

namespace rules {

// With limits of 0.75 and 1.75, 3500 rpm gives a target of 1.25.
float engineSoundPitchTarget(float engineRPM, float minPitch, float maxPitch) {
  return lerp(minPitch, maxPitch, engineRPM / 7000.0f);
}
// In the three layer rules, a preference of 0 or less is returned as it is, and engineSoundStep
// clamps it to 0.
float onLayerVolume(float gas, float soundVol) { return soundVol > 0 ? gas : soundVol; }
// Gas 0.3 with idle at 0.2 gives 0.5. Full gas with idle at 0.4 gives -0.4, which the caller's
// clamp turns into silence.
float offLayerVolume(float gas, float idleVolume, float soundVol) {
  return soundVol > 0 ? 1 - gas - idleVolume : soundVol;
}
float idleLayerVolume(float engineRPM, float maxEngineRPM, float soundVol) {
  return soundVol > 0 ? lerp(1, 0, ratio(engineRPM, maxEngineRPM * 0.5f)) : soundVol;
}
float windVolume(float speed, float maxWindSoundVolume, float soundVol) {
  return soundVol > 0 ? lerp(0, maxWindSoundVolume, speed / 300) : soundVol;
}
float reversingVolume(float speed, float soundVol) { return soundVol <= 0 ? 0.0f : lerp(0, 1, speed / 60); }
float effectVolume(float volume, float soundVol) { return soundVol <= 0 ? 0.0f : volume; }

// turbo() stores boost / 30 as the volume, so turboVolume * 30 recovers the previous boost. A fall
// from 28 to 26 is due for a blow-off; a rise from 26 to 28 is not, nor is a fall to 24.
bool turboBlowOffDue(float turboBoost, float turboVolume, bool blowOffPlaying) {
  return turboBoost >= 25 && turboBoost < turboVolume * 30 && !blowOffPlaying;
}

// Volumes are set outright, while pitches ease by a factor of dt * 50: a step of 0.01 s covers
// half the distance and one of 0.02 s covers all of it.
bool engineSoundStep(std::array<EngineLayer, 3>& layers, const EngineSoundInputs& in, float dt) {
  auto& [on, off, idle] = layers;
  if (!in.engineRunning) {
    bool quiet = true;
    // Absent layers don't hold up the wind-down, so with no layers at all a stopped engine returns
    // false at once.
    for (EngineLayer& l : layers)
      if (l.exists) {
        l.pitch = lerp(l.pitch, 0, dt * 50);
        quiet = quiet && l.pitch <= 0.1f;
      }
    if (quiet) return false;
  }
  // The off layer makes room for the idle layer as it stands before this step.
  if (on.exists) on.volume = clamp01(onLayerVolume(in.gas, in.soundVol));
  if (off.exists) off.volume = clamp01(offLayerVolume(in.gas, idle.exists ? idle.volume : 0.0f, in.soundVol));
  if (idle.exists) idle.volume = clamp01(idleLayerVolume(in.engineRPM, in.maxEngineRPM, in.soundVol));
  const float pitch = engineSoundPitchTarget(in.engineRPM, in.minPitch, in.maxPitch);
  for (EngineLayer& l : layers)
    if (l.exists) l.pitch = lerp(l.pitch, pitch, dt * 50);
  return true;
}

}  // namespace rules

// The engine and its preference service are tested first, so a call without either gives silence
// instead of reaching for a missing store.
float soundVolume() {
  auto* engine = engine::Engine::currentOrNull();
  if (!engine || !engine->service<engine::PrefsService>()) return 0.0f;
  return saved::soundVol().get(0.0f);
}

engine::AudioSource* makeCarSource(engine::Transform& parent, int layer, const char* name, float minDistance,
                                   float maxDistance, float volume, ClipPtr clip, bool loop, bool playNow) {
  auto* go = engine::GameObject::create(name, &parent);
  go->setLayer(layer);
  auto* s = go->addComponent<engine::AudioSource>();
  s->setPlayOnAwake(false);
  s->setSpatialBlend(1);
  s->setMinDistance(minDistance);
  s->setMaxDistance(maxDistance);
  s->setVolume(volume);
  s->setClip(std::move(clip));
  s->setLoop(loop);
  // Playback starts last, once the clip, loop flag, distances and volume are in place.
  if (playNow) s->play();
  return s;
}

void playCarOneShot(engine::Transform& parent, int layer, const char* name, const ClipPtr& clip, float volume) {
  // This also protects the length read below. A clip of 0.8 s keeps its temporary object for 0.9
  // s.
  if (!clip) return;
  engine::AudioSource* s = makeCarSource(parent, layer, name, 5, 20, volume, clip, false, true);
  engine::destroy(s->gameObject(), clip->length() + 0.1f);
}

const ClipPtr* pickClip(const std::vector<ClipPtr>& clips, engine::Random& random, const char* what) {
  if (clips.empty()) {
    engine::logOnce(std::string("vehicle.noClips.") + what, spdlog::level::warn,
                    std::string("the vehicle settings hold no ") + what + " clips: nothing plays");
    return nullptr;
  }
  // The result points into the caller's list, so it lasts only as long as that list is left
  // unchanged. The slot itself may hold a null clip, which callers must allow for.
  return &clips[std::size_t(random.range(0, int(clips.size())))];
}

// Set-up ------------------------------------------------------------------------------------

void CarSounds::createHolder(CarController& car) {
  auto* go = engine::GameObject::create("All Audio Sources", car.transform());
  go->setLayer(car.gameObject()->layer());
  holder_ = go->transform();
}

engine::Transform* CarSounds::holder() const { return holder_.get(); }

engine::AudioSource* CarSounds::source(CarController& car, const char* name, float minDistance, float maxDistance,
                                       float volume, ClipPtr clip, bool loop, bool playNow) {
  engine::Transform& parent = holder_ ? *holder_ : *car.transform();
  return makeCarSource(parent, car.gameObject()->layer(), name, minDistance, maxDistance, volume, std::move(clip),
                       loop, playNow);
}

// The engine layers, wind, brake and turbo loop silently from the start, so their steps need only
// raise the volume. Reversing and nitro begin stopped and are started on demand.
void CarSounds::setUp(CarController& car) {
  const VehicleSettings& st = VehicleSettings::instance();
  car.engineSoundOn = source(car, "Engine Sound On AudioSource", 5, 100, 0, car.engineClipOn, true, true);
  car.engineSoundOff = source(car, "Engine Sound Off AudioSource", 5, 100, 0, car.engineClipOff, true, true);
  car.engineSoundIdle = source(car, "Engine Sound Idle AudioSource", 5, 100, 0, car.engineClipIdle, true, true);
  car.reversingSound = source(car, "Reverse Sound AudioSource", 5, 10, 0, st.reversingClip, true, false);
  car.windSound = source(car, "Wind Sound AudioSource", 5, 10, 0, st.windClip, true, true);
  car.brakeSound = source(car, "Brake Sound AudioSource", 5, 10, 0, st.brakeClip, true, true);
  if (car.useNOS) car.NOSSound = source(car, "NOS Sound AudioSource", 5, 10, 1, st.NOSClip, true, false);
  // Nitro and turbo share this source. It has no clip yet because blowOff picks one for each use.
  if (car.useNOS || car.useTurbo) car.blowSound = source(car, "NOS Blow", 3, 10, 1, nullptr, false, false);
  if (car.useTurbo) {
    car.turboSound = source(car, "Turbo Sound AudioSource", 0.1f, 0.5f, 0, st.turboClip, true, true);
    auto* filter = car.turboSound->gameObject()->addComponent<engine::AudioHighPassFilter>();
    filter->setCutoffFrequency(10000);
    filter->setHighpassResonanceQ(10);
  }
}

// Steps -------------------------------------------------------------------------------------

void CarSounds::engineStep(CarController& car, float gas, float soundVol, float dt) {
  // This order must match the on, off, idle unpacking in engineSoundStep.
  engine::AudioSource* sources[3] = {car.engineSoundOn.get(), car.engineSoundOff.get(), car.engineSoundIdle.get()};
  std::array<rules::EngineLayer, 3> layers;
  for (std::size_t i = 0; i < 3; ++i)
    if (engine::AudioSource* s = sources[i]) {
      // Restarts layers that were stopped after an earlier wind-down once the engine runs again.
      if (car.engineRunning && !s->isPlaying()) s->play();
      layers[i] = {true, s->volume(), s->pitch()};
    }
  const rules::EngineSoundInputs in{.engineRunning = car.engineRunning,
                                    .gas = gas,
                                    .engineRPM = car.engineRPM,
                                    .maxEngineRPM = car.maxEngineRPM,
                                    .minPitch = car.minEngineSoundPitch,
                                    .maxPitch = car.maxEngineSoundPitch,
                                    .soundVol = soundVol};
  const bool sounding = rules::engineSoundStep(layers, in, dt);
  for (std::size_t i = 0; i < 3; ++i)
    if (engine::AudioSource* s = sources[i]) {
      s->setPitch(layers[i].pitch);
      // The pitch has already been written, but the volume is skipped, so a stopped source keeps
      // its last level.
      if (!sounding) {
        s->stop();
        continue;
      }
      s->setVolume(layers[i].volume);
    }
}

void CarSounds::wind(CarController& car) {
  if (car.windSound)
    car.windSound->setVolume(
        rules::windVolume(car.speed, VehicleSettings::instance().maxWindSoundVolume, soundVolume()));
}

void CarSounds::reversing(CarController& car) {
  engine::AudioSource* s = car.reversingSound.get();
  if (!s) return;
  if (car.direction == -1) {
    // The level is set before playback starts, so the beep doesn't begin at the volume left from
    // the last time.
    s->setVolume(rules::reversingVolume(car.speed, soundVolume()));
    if (!s->isPlaying()) s->play();
  } else if (s->isPlaying()) {
    s->stop();
  }
}

void CarSounds::turbo(CarController& car) {
  engine::AudioSource* s = car.turboSound.get();
  if (!s) return;
  const bool blowing = car.blowSound && car.blowSound->isPlaying();
  // This test must come before the volume is overwritten below, because the old volume is its only
  // record of the previous boost.
  if (car.blowSound && rules::turboBlowOffDue(car.turboBoost, s->volume(), blowing)) blowOff(car);
  s->setVolume(car.turboBoost / 30);
}

void CarSounds::nitro(CarController& car, bool burning) {
  engine::AudioSource* s = car.NOSSound.get();
  if (!s) return;
  if (burning) {
    if (!s->isPlaying()) s->play();
  } else if (s->isPlaying()) {
    s->stop();
    blowOff(car);
  }
}

void CarSounds::blowOff(CarController& car) {
  const ClipPtr* clip = pickClip(VehicleSettings::instance().blowoutClips, random_, "blow-off");
  // An empty list, a null slot and a car without the blow-off source all end here without a sound.
  if (!clip || !*clip || !car.blowSound) return;
  car.blowSound->setClip(*clip);
  car.blowSound->setVolume(1);
  car.blowSound->play();
}

void CarSounds::engineStart(CarController& car) {
  engine::Transform& parent = holder_ ? *holder_ : *car.transform();
  // The start clip's volume follows the preference directly, whereas a gear change uses its
  // configured volume at any preference above 0.
  playCarOneShot(parent, car.gameObject()->layer(), "Engine Start AudioSource", car.engineStartClip, soundVolume());
}

void CarSounds::gearChange(CarController& car) {
  const VehicleSettings& st = VehicleSettings::instance();
  const ClipPtr* clip = pickClip(st.gearShiftingClips, random_, "gear-change");
  if (!clip) return;
  engine::Transform& parent = holder_ ? *holder_ : *car.transform();
  playCarOneShot(parent, car.gameObject()->layer(), "Gear Shifting AudioSource", *clip,
                 rules::effectVolume(st.maxGearShiftingSoundVolume, soundVolume()));
}

}  // namespace game
