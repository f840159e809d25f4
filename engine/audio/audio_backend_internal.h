// Internal: the narrow interface the AudioSystem drives, and the backends behind it. A voice is
// one clip playing once or looping; the system owns the logic (what is playing, held, muted) and
// tells a backend only what to sound. No OpenAL type crosses this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/math/vector.h"

namespace engine {

using VoiceId = std::uint32_t;  // 0 is no voice

struct VoiceParams {
  float gain = 1.0f;           // everything included but the listener volume
  float pitch = 1.0f;          // above 0: the system holds voices at 0 or less
  bool loop = false;
  Vector3 position;            // listener space, +x right, +y up, +z ahead; zero for flat sounds
  bool highPass = false;
  float cutoffFrequency = 5000.0f;
  float resonanceQ = 1.0f;
};

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;

  // A new voice at the start of the clip, not yet sounding; 0 when none is free.
  virtual VoiceId createVoice(std::shared_ptr<const AudioClip> clip) = 0;
  virtual void destroyVoice(VoiceId voice) = 0;
  virtual void setParams(VoiceId voice, const VoiceParams& params) = 0;
  virtual void setRunning(VoiceId voice, bool running) = 0;
  virtual void seek(VoiceId voice, float seconds) = 0;
  virtual float position(VoiceId voice) const = 0;
  // A voice that is not looping reached the end of its clip.
  virtual bool finished(VoiceId voice) const = 0;

  virtual void setListenerGain(float gain) = 0;
  // The null backend's clock; real devices keep their own.
  virtual void advance(double /*realSeconds*/) {}
  // Interleaved stereo frames of the mix at renderRate(); false when this backend has no offline mix.
  virtual bool render(float* /*out*/, int /*frames*/) { return false; }
  virtual int renderRate() const { return 0; }
};

std::unique_ptr<AudioBackend> makeNullAudioBackend();
// Null when no device opens (the reason goes to the log).
std::unique_ptr<AudioBackend> makeOpenAlDeviceBackend(const std::string& deviceName);
// Null when the loopback extension is missing.
std::unique_ptr<AudioBackend> makeOpenAlLoopbackBackend(int rate);

}  // namespace engine
