// The null backend: no sound, but every voice keeps its position and moves on with real time at
// its pitch, so non-looping clips end and one-shots run out as they would when heard.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/audio/audio_backend_internal.h"

namespace engine {

namespace {

class NullBackend final : public AudioBackend {
public:
  std::string_view name() const override { return "null"; }

  VoiceId createVoice(std::shared_ptr<const AudioClip> clip) override {
    VoiceId id = next_++;
    // A null clip counts as length 0. Such a voice has nothing to wrap around, so advance() ends
    // it even when it is set to loop.
    voices_[id].length = clip ? double(clip->length()) : 0.0;
    return id;
  }
  void destroyVoice(VoiceId voice) override { voices_.erase(voice); }
  void setParams(VoiceId voice, const VoiceParams& params) override {
    if (auto* v = find(voice)) {
      v->pitch = params.pitch;
      v->loop = params.loop;
    }
  }
  void setRunning(VoiceId voice, bool running) override {
    if (auto* v = find(voice)) v->running = running;
  }
  void seek(VoiceId voice, float seconds) override {
    // Seeking to the very end is allowed: at a positive pitch the next advance() while running
    // then wraps or ends the voice.
    if (auto* v = find(voice)) v->position = std::clamp(double(seconds), 0.0, v->length);
  }
  float position(VoiceId voice) const override {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0f : float(it->second.position);
  }
  bool finished(VoiceId voice) const override {
    auto it = voices_.find(voice);
    // An unknown or already destroyed id counts as finished, so a caller that polls it is not left
    // waiting.
    return it == voices_.end() || it->second.ended;
  }
  void setListenerGain(float) override {}

  void advance(double seconds) override {
    for (auto& [id, v] : voices_) {
      // Neither seek() nor setRunning() clears ended, so playing the clip again takes a new voice.
      if (!v.running || v.ended) continue;
      v.position += seconds * double(v.pitch);
      if (v.position < v.length) continue;
      if (v.loop && v.length > 0.0) {
        // The overshoot carries into the next round: with a 2 s clip at 1.9 s, a step of 0.3 s
        // gives 2.2 and wraps to 0.2. A step longer than the whole clip works too.
        v.position = std::fmod(v.position, v.length);
      } else {
        v.position = 0.0;
        v.ended = true;
      }
    }
  }

private:
  struct Voice {
    double length = 0.0;
    double position = 0.0;
    float pitch = 1.0f;
    bool loop = false;
    bool running = false;
    bool ended = false;
  };
  Voice* find(VoiceId id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
  }

  std::unordered_map<VoiceId, Voice> voices_;
  // Ids count up and are not reused, so a stale id finds nothing, and 0 is not handed out.
  VoiceId next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() { return std::make_unique<NullBackend>(); }

}  // namespace engine
