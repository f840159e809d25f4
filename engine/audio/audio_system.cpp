/*
 * Turns source settings and calls into voices on an audio backend. A source that plays something
 * or has a start time pending gets a record, keyed by instance id, with one main voice and a list
 * of one-shots. Calls such as play and stop act on the backend at once, while changed settings
 * wait for sync, which pushes parameters, listener pose and run state to the voices. In a frame,
 * pollInput moves the backend's clock and drops ended voices, and endOfFrame runs sync.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/synth.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/audio/audio_backend_internal.h"
#include "engine/audio/audio_filter.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// An id of 0 marks an empty slot. running mirrors what the backend was last told, so setRunning
// passes on changes alone.
struct Voice {
  VoiceId id = 0;
  float volumeScale = 1.0f;
  bool running = false;
};

// Playback state of one source; paused holds the main voice and the one-shots together. main may
// be empty, but entries in oneShots have a real id.
struct SourceRecord {
  Ref<AudioSource> source;
  Voice main;
  std::vector<Voice> oneShots;
  bool paused = false;
  float startOffset = 0.0f;  // a time set while stopped; the next play starts there
};

struct ListenerPose {
  Vector3 position;
  Quaternion rotation;
};

// Full within minDistance, the inverse-distance law beyond, faded out to nothing at maxDistance.
float distanceGain(float distance, float minDistance, float maxDistance) {
  // These two returns also protect the division: past them the distance lies strictly between
  // minDistance and maxDistance, so neither divisor is 0.
  if (distance <= minDistance) return 1.0f;
  if (distance >= maxDistance) return 0.0f;
  // With distances 1 and 500, a source 10 away gets 0.1 * 490 / 499, about 0.098.
  return (minDistance / distance) * (maxDistance - distance) / (maxDistance - minDistance);
}

}  // namespace

struct AudioSystem::State {
  std::unique_ptr<AudioBackend> backend;
  AudioOutput output = AudioOutput::Null;
  std::unordered_map<std::int64_t, SourceRecord> records;  // by the source's instance id
  std::vector<Ref<AudioListener>> listeners;               // the last one enabled is heard from
  bool appPaused = false;

  SourceRecord& record(AudioSource& source) {
    SourceRecord& r = records[source.instanceId()];
    r.source = Ref<AudioSource>(&source);
    return r;
  }
  SourceRecord* find(const AudioSource& source) {
    auto it = records.find(source.instanceId());
    return it == records.end() ? nullptr : &it->second;
  }

  // Dead listeners are popped off the end until a live one is found; those further down stay
  // listed until they reach the end or listenerEnabled clears them.
  ListenerPose listenerPose() {
    while (!listeners.empty() && !listeners.back()) listeners.pop_back();
    if (listeners.empty()) return {};
    Transform* t = listeners.back()->transform();
    return {t->position(), t->rotation()};
  }

  VoiceParams params(const AudioSource& s, const Voice& v, bool oneShot, const ListenerPose& listener) const {
    VoiceParams p;
    p.pitch = s.pitch();
    p.loop = !oneShot && s.loop();
    if (output == AudioOutput::Null) return p;  // it only keeps time: no gain, place or filter to work out
    const float blend = s.spatialBlend();
    float distance = 1.0f;
    if (blend > 0.0f) {
      Vector3 offset = Quaternion::inverse(listener.rotation) * (s.transform()->position() - listener.position);
      // Blending pulls the sound towards the listener: at 0.5 a source 10 ahead is placed 5 ahead.
      // The gain below still uses the full distance.
      p.position = offset * blend;
      // A maxDistance below minDistance is raised to it, which turns the fade into a cut: full up
      // to that distance, silent beyond.
      distance = distanceGain(offset.magnitude(), s.minDistance(), std::max(s.maxDistance(), s.minDistance()));
    }
    // The blend mixes flat and faded gain: a distance gain of 0.2 at blend 0.5 gives 1 + (0.2 - 1)
    // * 0.5 = 0.6.
    p.gain = s.mute() ? 0.0f : s.volume() * v.volumeScale * (1.0f + (distance - 1.0f) * blend);
    if (auto* filter = s.getComponent<AudioHighPassFilter>(); filter && filter->isActiveAndEnabled()) {
      p.highPass = true;
      p.cutoffFrequency = filter->cutoffFrequency();
      p.resonanceQ = filter->highpassResonanceQ();
    }
    return p;
  }

  void setRunning(Voice& v, bool running) {
    if (v.running == running) return;
    v.running = running;
    backend->setRunning(v.id, running);
  }
  // A held voice keeps its id and its place in the record. A NaN pitch holds it too, since the
  // comparison is then false.
  bool shouldRun(const SourceRecord& r, const AudioSource& s) const {
    return !appPaused && !r.paused && s.pitch() > 0.0f;
  }

  void drop(Voice& v) {
    if (v.id) backend->destroyVoice(v.id);
    v = {};
  }
  // Leaves startOffset alone; stop() clears it separately.
  void dropAll(SourceRecord& r) {
    drop(r.main);
    for (Voice& v : r.oneShots) drop(v);
    r.oneShots.clear();
    r.paused = false;
  }
  // Voices whose clip ran out end here.
  void dropFinished(SourceRecord& r) {
    if (r.main.id && backend->finished(r.main.id)) drop(r.main);
    std::erase_if(r.oneShots, [&](Voice& v) {
      if (!backend->finished(v.id)) return false;
      drop(v);
      return true;
    });
  }

  // Position and parameters are set before the voice runs, so its first sound is already right. On
  // false v.id is 0 and there is nothing to destroy.
  bool start(SourceRecord& r, AudioSource& s, Voice& v, const std::shared_ptr<AudioClip>& clip, bool oneShot,
             float offset = 0.0f) {
    v.id = backend->createVoice(clip);
    if (!v.id) return false;
    if (offset > 0.0f) backend->seek(v.id, offset);
    backend->setParams(v.id, params(s, v, oneShot, listenerPose()));
    setRunning(v, shouldRun(r, s));
    return true;
  }

  // Brings every voice up to date; forgets sources that are gone.
  void sync() {
    backend->setListenerGain(AudioListener::volume());
    const ListenerPose listener = listenerPose();
    for (auto it = records.begin(); it != records.end();) {
      SourceRecord& r = it->second;
      AudioSource* s = r.source.get();
      // A start time other than 0 keeps a voiceless record alive, so that setTime() followed by
      // play() some frames later still starts there.
      if (!s || (!r.main.id && r.oneShots.empty() && r.startOffset == 0.0f)) {
        dropAll(r);
        it = records.erase(it);  // a silent source needs no record until it plays again
        continue;
      }
      const bool run = shouldRun(r, *s);
      if (r.main.id) {
        backend->setParams(r.main.id, params(*s, r.main, false, listener));
        setRunning(r.main, run);
      }
      for (Voice& v : r.oneShots) {
        backend->setParams(v.id, params(*s, v, true, listener));
        setRunning(v, run);
      }
      ++it;
    }
  }
};

AudioSystem::AudioSystem(AudioOptions options) : state_(std::make_unique<State>()) {
  switch (options.output) {
    case AudioOutput::Null:
      state_->backend = makeNullAudioBackend();
      break;
    case AudioOutput::Device:
      state_->backend = makeOpenAlDeviceBackend(options.device);
      break;
    case AudioOutput::Offline:
      state_->backend = makeOpenAlLoopbackBackend(options.offlineRate);
      break;
  }
  const std::string_view name = state_->backend->name();
  state_->output = name == "null" ? AudioOutput::Null : options.output;
  state_->backend->setListenerGain(AudioListener::volume());
}

AudioSystem::~AudioSystem() {
  // Runs before state_ is destroyed, while the backend is still there to take its voices back.
  for (auto& [id, r] : state_->records) state_->dropAll(r);
}

AudioOutput AudioSystem::output() const { return state_->output; }
std::string_view AudioSystem::backendName() const { return state_->backend->name(); }
int AudioSystem::offlineRate() const { return state_->backend->renderRate(); }

int AudioSystem::voiceCount() const {
  int n = 0;
  for (const auto& [id, r] : state_->records) n += (r.main.id ? 1 : 0) + int(r.oneShots.size());
  return n;
}

std::vector<float> AudioSystem::renderOffline(int frames) {
  if (state_->output != AudioOutput::Offline || frames <= 0) return {};
  // Brings in settings changed since the last sync before mixing. Voices that end within this
  // block are still heard in it, and are dropped afterwards.
  state_->sync();
  std::vector<float> out(std::size_t(frames) * 2);
  state_->backend->render(out.data(), frames);
  for (auto& [id, r] : state_->records) state_->dropFinished(r);
  return out;
}

void AudioSystem::pollInput() {
  // The clock moves before the check, so a clip that ends within this frame's time is dropped now.
  // Unscaled time keeps sound independent of the game's time scale.
  state_->backend->advance(double(Time::unscaledDeltaTime()));
  for (auto& [id, r] : state_->records) state_->dropFinished(r);
}

void AudioSystem::endOfFrame() { state_->sync(); }

void AudioSystem::sceneSwitched() {
  // A device plays what it is given at once: the scene's clips are made now, during the load.
  if (state_->output != AudioOutput::Null) synthesizeRequestedClips();
}

void AudioSystem::applicationPause(bool paused) {
  // Syncs at once, so voices are held or resumed without waiting for the end of the frame.
  state_->appPaused = paused;
  state_->sync();
}

void AudioSystem::objectDestroyed(Object& object) {
  if (auto* source = dynamic_cast<AudioSource*>(&object)) release(*source);
}

// Restarts the main voice and leaves one-shots in place; clearing paused lets held ones resume at
// the next sync. The start time is used up here, so a second play() begins at 0.
void AudioSystem::play(AudioSource& source) {
  if (!source.clip()) return;
  SourceRecord& r = state_->record(source);
  state_->drop(r.main);
  r.paused = false;
  state_->start(r, source, r.main, source.clip(), false, std::exchange(r.startOffset, 0.0f));
}

void AudioSystem::stop(AudioSource& source) {
  if (SourceRecord* r = state_->find(source)) {
    state_->dropAll(*r);
    r->startOffset = 0.0f;
  }
}

void AudioSystem::setPaused(AudioSource& source, bool paused) {
  SourceRecord* r = state_->find(source);
  // With nothing playing the call is ignored, so pausing ahead of play() has no effect.
  if (!r || (!r->main.id && r->oneShots.empty())) return;
  r->paused = paused;
  const bool run = state_->shouldRun(*r, source);
  if (r->main.id) state_->setRunning(r->main, run);
  for (Voice& v : r->oneShots) state_->setRunning(v, run);
}

bool AudioSystem::isPlaying(const AudioSource& source) {
  SourceRecord* r = state_->find(source);
  if (!r) return false;
  // Drops ended voices first, so the answer does not wait for the next pollInput.
  state_->dropFinished(*r);
  return !r->paused && (r->main.id || !r->oneShots.empty());
}

float AudioSystem::time(const AudioSource& source) {
  SourceRecord* r = state_->find(source);
  if (!r) return 0.0f;
  state_->dropFinished(*r);
  return r->main.id ? state_->backend->position(r->main.id) : r->startOffset;
}

void AudioSystem::setTime(AudioSource& source, float seconds) {
  // Without a clip the length is 0, so any time becomes 0. On a 5 second clip, 9 becomes 5 and -1
  // becomes 0.
  const float length = source.clip() ? source.clip()->length() : 0.0f;
  seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, length) : 0.0f;
  SourceRecord& r = state_->record(source);
  if (r.main.id)
    state_->backend->seek(r.main.id, seconds);
  else
    r.startOffset = seconds;
}

// Voices are added, not replaced, so one-shots overlap. If the source is paused the new one is
// held with the rest; if the backend has no free voice, the sound is skipped.
void AudioSystem::playOneShot(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip) return;
  SourceRecord& r = state_->record(source);
  Voice v;
  v.volumeScale = std::max(volumeScale, 0.0f);
  if (state_->start(r, source, v, clip, true)) r.oneShots.push_back(v);
}

// A source without a record is ignored, so calling this twice, from onDestroy and objectDestroyed,
// does no harm.
void AudioSystem::release(const AudioSource& source) {
  auto it = state_->records.find(source.instanceId());
  if (it == state_->records.end()) return;
  state_->dropAll(it->second);
  state_->records.erase(it);
}

void AudioSystem::listenerEnabled(AudioListener& listener, bool enabled) {
  auto& list = state_->listeners;
  // Removing the listener before adding it prevents duplicates and moves a re-enabled one to the
  // end, where it is the one heard.
  std::erase_if(list, [&](const Ref<AudioListener>& l) { return !l || l.get() == &listener; });
  if (enabled) list.push_back(Ref<AudioListener>(&listener));
  if (list.size() > 1)
    logOnce("audio.listeners", spdlog::level::warn,
            "audio: more than one AudioListener is enabled; sounds are heard from the last one enabled");
}

void declareAudioSettings(SettingsSchema& schema) {
  schema.declare("audio", "enabled", true, "false: no sound device, as in a headless run");
  schema.declare("audio", "device", std::string(), "the output device's name; empty for the system's default");
}

AudioOptions audioOptionsFromSettings(const Settings& settings, bool headless) {
  AudioOptions options;
  // Headless wins over the setting: the output is then Null even with audio enabled.
  options.output = headless || !settings.getBool("audio.enabled") ? AudioOutput::Null : AudioOutput::Device;
  options.device = settings.getString("audio.device");
  return options;
}

std::vector<AudioSourceState> describeAudioSources(const GameObject& root) {
  std::vector<AudioSourceState> out;
  // isPlaying() drops ended voices as it answers, so describing the sources can change the
  // system's records.
  for (AudioSource* s : root.getComponentsInChildren<AudioSource>(true))
    out.push_back({s->gameObject()->name(), s->clip() ? s->clip()->name() : std::string(), s->isPlaying(),
                   s->volume(), s->pitch()});
  return out;
}

}  // namespace engine
