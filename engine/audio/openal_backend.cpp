// The OpenAL Soft backend: a real output device, or the loopback device that mixes into memory
// for tests. Distance attenuation is the system's (AL_NONE here), so this backend only pans by the
// listener-space position it is given; one AL source per sounding voice, one buffer per clip in use.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <alsa/asoundlib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "engine/audio/audio_backend_internal.h"

namespace engine {

namespace {

constexpr float kHighPassReferenceHz = 250.0f;  // where EFX's high-pass gain applies

// EFX is an extension, so its functions are looked up at run time. A nonzero filter_ implies that
// all four pointers are set; the code tests filter_ before using them.
struct Efx {
  LPALGENFILTERS genFilters = nullptr;
  LPALDELETEFILTERS deleteFilters = nullptr;
  LPALFILTERI filteri = nullptr;
  LPALFILTERF filterf = nullptr;
};

// Owns the device and context it is given and closes both in its destructor. Voices playing the
// same clip share one AL buffer through a use count, and a single filter object serves all of
// them.
class OpenAlBackend final : public AudioBackend {
public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context, int renderRate, std::string name)
      : device_(device), context_(context), renderRate_(renderRate), name_(std::move(name)) {
    // The al* calls below, alGetProcAddress included, act on the current context, so this has to
    // come first.
    bind();
    alDistanceModel(AL_NONE);
    // With Doppler off, a voice's pitch is just what setParams() sends.
    alDopplerFactor(0.0f);
    floatBuffers_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    if (alcIsExtensionPresent(device_, "ALC_EXT_EFX") == ALC_TRUE) {
      efx_.genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
      efx_.deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
      efx_.filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
      efx_.filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
      if (efx_.genFilters && efx_.deleteFilters && efx_.filteri && efx_.filterf) {
        efx_.genFilters(1, &filter_);
        efx_.filteri(filter_, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
        // On failure filter_ goes back to 0, the mark for "no high-pass" that setParams() and the
        // destructor check.
        if (alGetError() != AL_NO_ERROR) filter_ = 0;
      }
    }
    if (!filter_) spdlog::warn("audio: no EFX high-pass filter on this device; high-pass filters go unheard");
  }

  ~OpenAlBackend() override {
    bind();
    // Order matters: OpenAL refuses to delete a buffer that a source still uses, so sources go
    // first. The context must then stop being current before it is destroyed, and the device can
    // close only once its context is gone.
    for (auto& [id, v] : voices_) alDeleteSources(1, &v.source);
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    if (filter_) efx_.deleteFilters(1, &filter_);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  std::string_view name() const override { return name_; }

  VoiceId createVoice(std::shared_ptr<const AudioClip> clip) override {
    // Id 0 means "no voice". It is not in voices_, so the other methods ignore it and finished(0)
    // is true.
    if (!clip || clip->frameCount() == 0) return 0;
    bind();
    // Drops any error left by an earlier call, so the check below reports on alGenSources alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
      spdlog::warn("audio: no free voice for '{}'; it is not heard", clip->name());
      return 0;
    }
    ALuint buffer = acquireBuffer(clip);
    // A failed acquireBuffer() has counted no user, so only the source needs undoing.
    if (!buffer) {
      alDeleteSources(1, &source);
      return 0;
    }
    alSourcei(source, AL_BUFFER, ALint(buffer));
    // Positions arrive already relative to the listener, so the AL listener stays at its default
    // place and orientation.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    VoiceId id = next_++;
    Voice& voice = voices_[id];
    voice.source = source;
    voice.clip = clip.get();
    return id;
  }

  void destroyVoice(VoiceId id) override {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    bind();
    // The source lets go of the buffer before releaseBuffer(), which may delete it. The map entry
    // goes last because both steps read from it.
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    alDeleteSources(1, &it->second.source);
    releaseBuffer(it->second.clip);
    voices_.erase(it);
  }

  void setParams(VoiceId id, const VoiceParams& p) override {
    Voice* v = find(id);
    if (!v) return;
    bind();
    const ALuint s = v->source;
    const VoiceParams& last = v->params;
    // The first call sends every value, since AL's defaults need not match VoiceParams; later
    // calls send just what changed since the last one.
    const bool all = !v->hasParams;
    if (all || p.gain != last.gain) alSourcef(s, AL_GAIN, std::max(p.gain, 0.0f));
    // OpenAL accepts only pitches above zero, so zero or a negative pitch becomes 0.001, nearly
    // standing still.
    if (all || p.pitch != last.pitch) alSourcef(s, AL_PITCH, std::max(p.pitch, 1e-3f));
    if (all || p.loop != last.loop) alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // OpenAL's default listener looks along -z, so z is flipped: a sound at z = 5 goes to -5, in
    // front of the listener.
    if (all || p.position != last.position) alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z);
    // Attaching a filter copies its settings into the source. That is why one filter_ can be
    // rewritten for each voice in turn, and why a changed cut-off has to be attached again to be
    // heard.
    if (filter_ && (all || p.highPass != last.highPass || p.cutoffFrequency != last.cutoffFrequency)) {
      if (p.highPass) {
        // EFX takes a gain at its fixed reference frequency, not a cut-off: a second-order
        // high-pass at the cut-off would take the reference down by (reference / cutoff)^2.
        float ratio = kHighPassReferenceHz / std::max(p.cutoffFrequency, 1.0f);
        efx_.filterf(filter_, AL_HIGHPASS_GAIN, 1.0f);
        // A cut-off of 1000 Hz gives a ratio of 0.25 and a gain of 0.0625; at 250 Hz or below the
        // gain is clamped to 1 and the filter cuts nothing.
        efx_.filterf(filter_, AL_HIGHPASS_GAINLF, std::clamp(ratio * ratio, 0.0f, 1.0f));
        alSourcei(s, AL_DIRECT_FILTER, ALint(filter_));
      } else {
        alSourcei(s, AL_DIRECT_FILTER, AL_FILTER_NULL);
      }
    }
    v->params = p;
    v->hasParams = true;
  }

  void setRunning(VoiceId id, bool running) override {
    Voice* v = find(id);
    if (!v) return;
    bind();
    ALint state = sourceState(v->source);
    // alSourcePlay on a source that is playing or stopped would start it over from the beginning.
    // Skipping those states makes repeated calls harmless and leaves a clip that ran out at
    // AL_STOPPED, where finished() sees it.
    if (running && (state == AL_INITIAL || state == AL_PAUSED)) {
      alSourcePlay(v->source);
      v->started = true;
    } else if (!running && state == AL_PLAYING) {
      alSourcePause(v->source);
    }
  }

  void seek(VoiceId id, float seconds) override {
    if (Voice* v = find(id)) {
      bind();
      // On a source that has not started yet, OpenAL keeps the offset and applies it when play
      // begins.
      alSourcef(v->source, AL_SEC_OFFSET, std::max(seconds, 0.0f));
    }
  }

  float position(VoiceId id) const override {
    auto it = voices_.find(id);
    if (it == voices_.end()) return 0.0f;
    bind();
    ALfloat seconds = 0.0f;
    alGetSourcef(it->second.source, AL_SEC_OFFSET, &seconds);
    return seconds;
  }

  bool finished(VoiceId id) const override {
    auto it = voices_.find(id);
    if (it == voices_.end()) return true;
    bind();
    // A held voice reports AL_PAUSED and a fresh one AL_INITIAL, so neither counts as finished.
    return it->second.started && sourceState(it->second.source) == AL_STOPPED;
  }

  void setListenerGain(float gain) override {
    bind();
    alListenerf(AL_GAIN, gain);
  }

  bool render(float* out, int frames) override {
    // A rate of 0 marks a real device, which mixes by itself. For the loopback device, out must
    // have room for 2 * frames floats, as the mix is interleaved stereo.
    if (!renderRate_) return false;
    static auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    bind();
    renderSamples(device_, out, frames);
    return true;
  }
  int renderRate() const override { return renderRate_; }

private:
  struct Voice {
    ALuint source = 0;
    // Key into buffers_, not an owner: the Buffer entry keeps the clip alive for as long as a
    // voice uses it.
    const AudioClip* clip = nullptr;
    VoiceParams params;
    bool hasParams = false;
    bool started = false;
  };
  struct Buffer {
    std::shared_ptr<const AudioClip> clip;
    ALuint buffer = 0;
    int users = 0;
  };

  // Several engines may each hold a device in one process; every call goes to this one's context.
  void bind() const {
    // Switching contexts is skipped when this one is already current, the usual case with a single
    // engine.
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }
  static ALint sourceState(ALuint source) {
    // Stays AL_STOPPED if the query fails, so a started voice whose source cannot be read counts
    // as finished.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  }
  Voice* find(VoiceId id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
  }

  // Gives the clip's buffer and counts one more user; each success needs one releaseBuffer(). The
  // first user uploads the samples. The entry holds the clip, so its address cannot pass to
  // another clip while it serves as the key.
  ALuint acquireBuffer(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it == buffers_.end()) {
      ALuint buffer = 0;
      alGenBuffers(1, &buffer);
      const bool stereo = clip->channels() == 2;
      auto samples = clip->samples();
      if (floatBuffers_) {
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, samples.data(),
                     ALsizei(samples.size() * sizeof(float)), clip->frequency());
      } else {
        // Without float buffers the samples become 16-bit. Clamping comes first so that a peak
        // above 1 cannot overflow: 1.2 becomes 32767, and -1.0 becomes -32767.
        std::vector<std::int16_t> pcm(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
          pcm[i] = std::int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(std::int16_t)), clip->frequency());
      }
      // One check covers both creating and filling the buffer. Nothing has entered buffers_ yet,
      // so a later voice with this clip tries again.
      if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        spdlog::warn("audio: could not load clip '{}' into the device", clip->name());
        return 0;
      }
      // Starts at zero users because the shared line below counts the first one as well.
      it = buffers_.emplace(clip.get(), Buffer{clip, buffer, 0}).first;
    }
    ++it->second.users;
    return it->second.buffer;
  }
  void releaseBuffer(const AudioClip* clip) {
    auto it = buffers_.find(clip);
    // The count drops only when the entry exists; the buffer goes with its last user, and the next
    // voice for that clip uploads it again.
    if (it == buffers_.end() || --it->second.users > 0) return;
    alDeleteBuffers(1, &it->second.buffer);
    buffers_.erase(it);
  }

  ALCdevice* device_;
  ALCcontext* context_;
  int renderRate_;
  std::string name_;
  Efx efx_;
  ALuint filter_ = 0;
  bool floatBuffers_ = false;
  std::unordered_map<VoiceId, Voice> voices_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  VoiceId next_ = 1;
};

// Requested when a context is created. Once the context has no more sources to give, createVoice()
// warns and returns 0.
constexpr ALCint kMonoSources = 240;
constexpr ALCint kStereoSources = 16;

// ALSA's complaints go to our log at debug level instead of straight to stderr.
void alsaToLog(const char* file, int line, const char* function, int error, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Messages longer than 511 characters are cut, not overrun.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  spdlog::debug("audio: ALSA {}:{} {}: {}{}{}", file, line, function, text, error ? ": " : "", error ? snd_strerror(error) : "");
}

// On a machine without a sound card the sound libraries print their own errors on stderr before
// our one warning says the same. OpenAL Soft's log level is read on its first use; one the user
// set (ALSOFT_LOGLEVEL) still wins.
void quietSoundLibraries() {
  static std::once_flag once;
  // Both settings belong to the whole process, so once is enough however many engines start. Each
  // factory calls this before its first OpenAL call, while the log level can still take effect.
  std::call_once(once, [] {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    snd_lib_error_set_handler(&alsaToLog);
  });
}

}  // namespace

// Always yields a usable backend: when the device or its context fails, the null backend stands
// in, and name() tells which one runs.
std::unique_ptr<AudioBackend> makeOpenAlDeviceBackend(const std::string& deviceName) {
  quietSoundLibraries();
  ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device) {
    spdlog::warn("audio: no output device{}{} opens; playing silently", deviceName.empty() ? "" : " named ",
                 deviceName);
    return makeNullAudioBackend();
  }
  const ALCint attributes[] = {ALC_MONO_SOURCES, kMonoSources, ALC_STEREO_SOURCES, kStereoSources, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    spdlog::warn("audio: the output device refused a context; playing silently");
    // No backend owns the device yet, so it has to be closed by hand.
    alcCloseDevice(device);
    return makeNullAudioBackend();
  }
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  spdlog::info("audio: output device '{}'", name ? name : "");
  return std::make_unique<OpenAlBackend>(device, context, 0, "openal");
}

std::unique_ptr<AudioBackend> makeOpenAlLoopbackBackend(int rate) {
  quietSoundLibraries();
  // A null device asks about the library itself, before any device is open.
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    spdlog::warn("audio: OpenAL has no loopback device; the offline mix is unavailable");
    return makeNullAudioBackend();
  }
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
  if (!device || !formatSupported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    spdlog::warn("audio: the loopback device does not mix stereo floats at {} Hz", rate);
    if (device) alcCloseDevice(device);
    return makeNullAudioBackend();
  }
  // Pairs of key and value, closed by a 0. The format must be the one checked above and the one
  // render() expects: interleaved stereo floats at the given rate. HRTF is off, so the mix is
  // plain stereo panning.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,            rate,            ALC_HRTF_SOFT,        ALC_FALSE,
                               ALC_MONO_SOURCES,         kMonoSources,    ALC_STEREO_SOURCES,   kStereoSources,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    spdlog::warn("audio: the loopback device refused a context");
    alcCloseDevice(device);
    return makeNullAudioBackend();
  }
  // The nonzero rate is what lets render() work on this backend.
  return std::make_unique<OpenAlBackend>(device, context, rate, "openal-loopback");
}

}  // namespace engine
