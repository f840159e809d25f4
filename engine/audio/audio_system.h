// AudioSystem: the engine's sound service. Add it once to the engine; AudioSource, AudioListener
// and AudioHighPassFilter components reach it through Engine::current().
//
//   engine.addService(std::make_unique<AudioSystem>(audioOptionsFromSettings(settings, headless)));
//
// Outputs: Device (OpenAL Soft on the system's default device, or the one named; falls back to
// Null with a warning when none opens), Null (silent, but playback state and positions move on in
// real time, so clips end as they would when heard), Offline (OpenAL Soft's loopback device: the
// mix is rendered on demand into memory, 48000 Hz stereo by default; for tests).
//
// Each frame it brings every voice up to date (volume, pitch, position relative to the listener,
// filter; only pitch and looping for Null) at the end of the frame, and ends voices whose clip ran
// out at the start of the next. With a Device or Offline output, each scene switch synthesises
// the built-in clips handed out so far (Null never needs their samples).
// Playback goes on in real time at any time scale; an application pause holds every voice.
// Settings, [audio]: enabled = true (false: no device, as when headless), device = "" (default).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"

namespace engine {

class AudioListener;
class AudioSource;
class GameObject;
class Settings;
class SettingsSchema;

enum class AudioOutput { Null, Device, Offline };

struct AudioOptions {
  AudioOutput output = AudioOutput::Device;
  std::string device;       // empty: the system's default device
  int offlineRate = 48000;  // Hz, for the Offline output
};

void declareAudioSettings(SettingsSchema& schema);
// Null when headless or [audio] enabled is false; else the Device output named by [audio] device.
AudioOptions audioOptionsFromSettings(const Settings& settings, bool headless);

class AudioSystem final : public EngineSystem {
public:
  explicit AudioSystem(AudioOptions options = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // What runs: a Device or Offline output that could not open is Null.
  AudioOutput output() const;
  std::string_view backendName() const;
  // Voices sounding or held (each playing source and each of its one-shots).
  int voiceCount() const;

  // Offline output: brings every voice up to date and mixes the next `frames` frames (interleaved
  // stereo, offlineRate() Hz). Empty with any other output.
  std::vector<float> renderOffline(int frames);
  int offlineRate() const;

  void pollInput() override;
  void endOfFrame() override;
  void sceneSwitched() override;
  void applicationPause(bool paused) override;
  void objectDestroyed(Object& object) override;

private:
  friend class AudioSource;
  friend class AudioListener;
  struct State;

  void play(AudioSource& source);
  void stop(AudioSource& source);
  void setPaused(AudioSource& source, bool paused);
  bool isPlaying(const AudioSource& source);
  float time(const AudioSource& source);
  void setTime(AudioSource& source, float seconds);
  void playOneShot(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale);
  void release(const AudioSource& source);
  void listenerEnabled(AudioListener& listener, bool enabled);

  std::unique_ptr<State> state_;
};

// What a script prints for each audio source on an object and below it (inactive ones included),
// depth first: the object's name, the clip's name ("" for none), playing, volume and pitch.
struct AudioSourceState {
  std::string object;
  std::string clip;
  bool playing = false;
  float volume = 0.0f;
  float pitch = 0.0f;
};
std::vector<AudioSourceState> describeAudioSources(const GameObject& root);

}  // namespace engine
