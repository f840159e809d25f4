/*
 * Computes the built-in sound clips from sines, filtered noise and envelopes, and hands them out
 * by name. A fixed catalogue ties each name to a maker function and to the frame count that maker
 * returns. builtinClip() caches one shared clip per name and leaves its samples to be made later,
 * either when something first asks for them or when synthesizeRequestedClips() goes through the
 * cache. synthesizeClip() bypasses the cache and computes at once. Looping sounds rely on
 * modulation that completes whole cycles within the loop, so changing a frequency or a loop length
 * means checking the other.
 */
#include "engine/audio/synth.h"

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "engine/audio/synth_dsp_internal.h"
#include "engine/platform/log.h"

namespace engine {

namespace synth {
namespace {

constexpr double kEngineHz = 110.0;  // firing frequency at pitch 1
// In 2 s, 110 Hz makes 220 cycles, the 55 Hz half order 110, the 27.5 Hz swell 55 and the 5.5 Hz
// throb 11.
constexpr double kEngineLoop = 2.0;  // seconds: a whole number of cycles of every partial
// Rendered beyond the loop and taken off again by closeLoop(): the tones return to their start by
// themselves, but the noise does not.
constexpr int kEngineFade = kRate / 4;

// catalogue() fills this by position, so reordering the fields would silently change the engine
// sounds.
struct EngineTone {
  int harmonics;
  double rolloff;      // partial k has amplitude 1 / k^rolloff
  double halfOrders;   // level of the partials between harmonics (a rough, uneven firing)
  double rasp;         // combustion noise, pulsed with each firing
  double raspCutoff;
  double lump;         // depth of the cylinder-to-cylinder swell at a quarter of the firing rate
  double drive;        // soft saturation
  std::uint64_t seed;
};

std::vector<float> engineTone(const EngineTone& e) {
  Noise noise(e.seed);
  const int n = samplesOf(kEngineLoop) + kEngineFade;
  std::vector<Sine> partials;
  std::vector<double> amps;
  for (int k = 1; k <= e.harmonics; ++k) {
    // Random starting phases keep the partials from all peaking together. They come from the same
    // generator as the rasp below, so changing harmonics also changes the noise that follows.
    partials.emplace_back(kEngineHz * k, (noise.next() * 0.5 + 0.5) * kTau);
    amps.push_back(1.0 / std::pow(k, e.rolloff));
    partials.emplace_back(kEngineHz * (k - 0.5), (noise.next() * 0.5 + 0.5) * kTau);
    // Half orders fall off a little faster than the harmonics. With rolloff 0.9 and halfOrders
    // 0.15, harmonic 2 gets 0.54 and the partial below it 0.057.
    amps.push_back(e.halfOrders / std::pow(k, e.rolloff + 0.5));
  }
  Biquad raspBand = Biquad::bandPass(e.raspCutoff, 0.8);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i);
    double tone = 0.0;
    // Each Sine keeps its own phase and moves on when called, so each must be called exactly once
    // per sample.
    for (std::size_t k = 0; k < partials.size(); ++k) tone += amps[k] * partials[k]();
    const double cycle = kEngineHz * t - std::floor(kEngineHz * t);
    // cycle runs from 0 to 1 within each firing. The pulse opens over the first fortieth, about
    // 0.23 ms, then decays to about 0.001 by the next firing.
    const double pulse = std::exp(-cycle * 7.0) * std::min(1.0, cycle * 40.0);  // a soft onset: no click per firing
    const double rasp = e.rasp * raspBand(noise.next()) * pulse * 3.0;
    // Moves between 1 - lump and 1, so a lump of 0.35 dips to 0.65.
    const double swell = 1.0 - e.lump * (0.5 + 0.5 * std::sin(kTau * kEngineHz / 4.0 * t));
    const double throb = 1.0 + 0.06 * std::sin(kTau * 5.5 * t);
    const double x = (tone * 0.35 + rasp) * swell * throb;
    // Dividing by tanh(drive) maps an input of 1 to 1 at any drive, so drive mostly changes the
    // shape of the wave and not its peak.
    out[std::size_t(i)] = float(std::tanh(e.drive * x) / std::tanh(e.drive));
  }
  out = closeLoop(std::move(out), kEngineFade);
  normalize(out, 0.9f);
  return out;
}

std::vector<float> wind() {
  Noise noise(11);
  const double loop = 4.0;
  const int fade = kRate / 2, n = samplesOf(loop) + fade;
  Biquad body = Biquad::bandPass(420.0, 0.7), whistle = Biquad::bandPass(1150.0, 4.0);
  Biquad rumble = Biquad::lowPass(140.0, 0.7);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i);
    // One noise sample feeds all three filters, so body, whistle and rumble are bands of the same
    // wind.
    const float w = noise.next();
    // Gusts: slow swells that repeat exactly with the loop.
    const double gust = 0.65 + 0.25 * std::sin(kTau * t / loop) + 0.1 * std::sin(kTau * 3.0 * t / loop + 1.3);
    // The whistle comes and goes twice per loop, ending where it began.
    const double whistling = 0.5 + 0.5 * std::sin(kTau * 2.0 * t / loop + 0.4);
    out[std::size_t(i)] = float(gust * (body(w) * 1.2 + whistle(w) * 0.5 * whistling + rumble(w) * 1.5));
  }
  out = closeLoop(std::move(out), fade);
  normalize(out, 0.5f);
  return out;
}

std::vector<float> skid() {
  Noise noise(23);
  const double loop = 2.0;
  const int fade = kRate / 5, n = samplesOf(loop) + fade;
  Biquad hiss = Biquad::bandPass(2600.0, 1.0), grind = Biquad::lowPass(300.0, 0.7);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i);
    // The squeal wavers in pitch; the wobbles are whole cycles of the loop, so the phase returns.
    const double phase =
        kTau * 950.0 * t - (40.0 / 3.0) * std::cos(kTau * 3.0 * t) - (15.0 / 7.5) * std::cos(kTau * 7.5 * t);
    // phase is the integral of a frequency of 950 Hz plus wobbles of 40 Hz (3 times a second) and
    // 15 Hz (7.5 times), hence the divisions by 3 and 7.5. Taking 2 and 3 times the phase keeps
    // the overtones in tune with it.
    const double squeal = std::sin(phase) + 0.35 * std::sin(2.0 * phase + 0.7) + 0.15 * std::sin(3.0 * phase + 1.9);
    const double chatter = 0.75 + 0.25 * std::sin(kTau * 11.0 * t);
    const float w = noise.next();
    out[std::size_t(i)] = float(squeal * chatter * 0.6 + hiss(w) * 0.5 + grind(w) * 0.4);
  }
  out = closeLoop(std::move(out), fade);
  normalize(out, 0.7f);
  return out;
}

std::vector<float> nitro() {
  Noise noise(37);
  const double loop = 2.0;
  const int fade = kRate / 4, n = samplesOf(loop) + fade;
  Biquad air = Biquad::highPass(1200.0, 0.7), jet = Biquad::bandPass(3000.0, 0.9), roar = Biquad::lowPass(120.0, 0.8);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i);
    const float w = noise.next();
    // Four whole surges per loop, between 0.7 and 1. The low roar is added outside the surge and
    // stays steady.
    const double surge = 0.85 + 0.15 * std::sin(kTau * 2.0 * t);
    out[std::size_t(i)] = float(surge * (jet(air(w)) * 1.5 + air(w) * 0.15) + roar(w) * 1.2);
  }
  out = closeLoop(std::move(out), fade);
  normalize(out, 0.6f);
  return out;
}

std::vector<float> turbo() {
  Noise noise(41);
  const double loop = 2.0;
  const int fade = kRate / 5, n = samplesOf(loop) + fade;
  Biquad airy = Biquad::highPass(4000.0, 0.7);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i);
    // The integral of 3300 Hz with a 25 Hz wobble, so the whistle moves between 3275 and 3325 Hz.
    // The wobble makes 3 whole cycles in the loop.
    const double phase = kTau * 3300.0 * t - (25.0 / 1.5) * std::cos(kTau * 1.5 * t);
    out[std::size_t(i)] = float(std::sin(phase) * 0.7 + std::sin(2.0 * phase + 0.5) * 0.2 + airy(noise.next()) * 0.25);
  }
  out = closeLoop(std::move(out), fade);
  normalize(out, 0.4f);
  return out;
}

std::vector<float> reverseBeep() {
  // Half a second of tone, then half a second of silence. Both ends of the clip are at zero, so it
  // loops without closeLoop().
  const int n = samplesOf(1.0), on = samplesOf(0.5), ramp = samplesOf(0.005);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < on; ++i) {
    const double t = seconds(i);
    // Ramps of about 5 ms at both ends of the tone prevent clicks; the smallest of the three terms
    // wins.
    const double edge = std::min({1.0, double(i) / ramp, double(on - i) / ramp});
    out[std::size_t(i)] = float(edge * (std::sin(kTau * 1000.0 * t) + 0.2 * std::sin(kTau * 3000.0 * t)));
  }
  normalize(out, 0.5f);
  return out;
}

std::vector<float> crash() {
  Noise noise(53);
  const int n = samplesOf(1.4);
  Biquad burstTone = Biquad::lowPass(3000.0, 0.7), crunchTone = Biquad::bandPass(800.0, 0.8);
  Biquad debrisTone = Biquad::bandPass(3000.0, 1.5);
  // Paired by index: metal holds the frequencies in Hz, ring the decay time of each in seconds.
  constexpr std::array<double, 5> metal = {380.0, 1020.0, 1730.0, 2610.0, 3490.0};
  constexpr std::array<double, 5> ring = {0.5, 0.4, 0.3, 0.25, 0.2};
  std::array<double, 5> metalPhase{};
  for (double& p : metalPhase) p = (noise.next() * 0.5 + 0.5) * kTau;
  // Debris: sparse ticks, denser just after the hit.
  std::vector<float> ticks(static_cast<std::size_t>(n));
  for (int k = 0; k < 28; ++k) {
    // Squaring the draw crowds the ticks towards the start: a draw of 0.5 lands at 0.29 s, not
    // halfway at 0.525 s. The latest possible is 1.0 s.
    const double at = 0.05 + 0.95 * std::pow(noise.next() * 0.5 + 0.5, 2.0);
    const float level = noise.uniform(0.1f, 0.4f);
    const int start = samplesOf(at);
    for (int i = 0; i < samplesOf(0.006) && start + i < n; ++i)
      ticks[std::size_t(start + i)] += level * float(std::exp(-i / 60.0));
  }
  std::vector<float> out(static_cast<std::size_t>(n));
  double thumpPhase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i);
    // The pitch drops from 90 towards 45 Hz, so the phase is summed step by step; multiplying t by
    // the current frequency would bend the pitch wrongly.
    thumpPhase += kTau * (45.0 + 45.0 * std::exp(-t / 0.08)) / kRate;
    const double thump = std::sin(thumpPhase) * std::exp(-t / 0.15);
    const float w = noise.next();
    const double burst = burstTone(w) * std::exp(-t / 0.08) * 0.9 + crunchTone(w) * std::exp(-t / 0.35) * 0.8;
    double clang = 0.0;
    for (std::size_t k = 0; k < metal.size(); ++k)
      clang += std::sin(kTau * metal[k] * t + metalPhase[k]) * std::exp(-t / ring[k]) * 0.22;
    // The noise is shaped by the ticks before the filter, so each tick sets the band-pass ringing.
    const double debris = debrisTone(w * ticks[std::size_t(i)]) * 4.0;
    out[std::size_t(i)] = float(thump + burst + clang + debris);
  }
  fadeEnds(out, 0.001, 0.05);
  normalize(out, 0.9f);
  return out;
}

std::vector<float> blowoff() {
  Noise noise(61);
  const int n = samplesOf(0.7);
  Biquad hiss = Biquad::bandPass(4500.0, 1.2);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i);
    // The hiss falls from 4500 towards 1800 Hz, passing about 2790 Hz at 0.15 s. Retuning every 32
    // samples, under a millisecond, is often enough to sound smooth and saves recomputing the
    // filter each sample.
    if (i % 32 == 0) hiss.retune(1800.0 + 2700.0 * std::exp(-t / 0.15), 1.2);
    const double flutter = 1.0 - 0.3 * std::exp(-t / 0.2) * (0.5 + 0.5 * std::sin(kTau * 28.0 * t));
    out[std::size_t(i)] = float(hiss(noise.next()) * std::exp(-t / 0.18) * flutter);
  }
  fadeEnds(out, 0.008, 0.05);
  normalize(out, 0.7f);
  return out;
}

std::vector<float> gearChange() {
  Noise noise(67);
  const int n = samplesOf(0.3), second = samplesOf(0.045);
  Biquad first = Biquad::bandPass(2500.0, 1.5), latch = Biquad::bandPass(1800.0, 1.5);
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i), t2 = seconds(i - second);
    const float w = noise.next();
    double v = std::sin(kTau * 140.0 * t) * std::exp(-t / 0.03) * 0.8 + first(w) * std::exp(-t / 0.006) * 2.0 +
               std::sin(kTau * 2300.0 * t) * std::exp(-t / 0.04) * 0.15;
    // Before the second click at 45 ms, t2 is negative and its decay would be a huge gain (about
    // 277 at the start), so the latch filter gets silence until then.
    v += i >= second ? latch(w) * std::exp(-t2 / 0.008) * 1.4 : latch(0.0f);
    out[std::size_t(i)] = float(v);
  }
  fadeEnds(out, 0.0005, 0.02);
  normalize(out, 0.7f);
  return out;
}

std::vector<float> uiClick() {
  Noise noise(71);
  const int n = samplesOf(0.07);
  Biquad snap = Biquad::highPass(3000.0, 0.7);
  std::vector<float> out(static_cast<std::size_t>(n));
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i);
    phase += kTau * (1100.0 + 400.0 * std::exp(-t / 0.01)) / kRate;
    // After 1.5 ms the filter is fed zeros instead of being cut off, so its tail rings out without
    // a step.
    const double transient = t < 0.0015 ? snap(noise.next()) * 0.5 : snap(0.0f) * 0.5;
    out[std::size_t(i)] = float(std::sin(phase) * std::exp(-t / 0.012) * 0.9 +
                                std::sin(kTau * 220.0 * t) * std::exp(-t / 0.02) * 0.35 + transient);
  }
  fadeEnds(out, 0.0005, 0.01);
  normalize(out, 0.8f);
  return out;
}

std::vector<float> engineStart() {
  Noise noise(79);
  const int n = samplesOf(1.3);
  constexpr double kCatch = 0.65;  // the engine fires; the starter lets go just after
  Biquad crankNoise = Biquad::lowPass(220.0, 0.7), raspBand = Biquad::bandPass(1400.0, 0.8);
  std::vector<float> out(static_cast<std::size_t>(n));
  // Running phases for pitches that change over time: whine and fire in radians, crank in whole
  // turns.
  double whine = 0.0, crank = 0.0, fire = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = seconds(i);
    const float w = noise.next();
    // Starter: a geared whine, the engine turning over against compression about 9 times a second.
    whine += kTau * (230.0 + 60.0 * std::min(t / 0.25, 1.0)) / kRate;
    crank += 9.0 / kRate;
    const double compression = std::exp(-(crank - std::floor(crank)) * 6.0);
    // Full until 0.70 s and silent from 0.78 s, so the starter overlaps the first firings.
    const double starter = std::clamp(1.0 - (t - kCatch - 0.05) / 0.08, 0.0, 1.0);
    double v = starter * (0.3 * std::sin(whine) * (0.5 + 0.5 * compression) + 1.5 * crankNoise(w) * compression);
    // Catch: firing from a low 55 Hz, a flare to about 195 Hz, easing back towards idle.
    if (t >= kCatch) {
      const double u = t - kCatch, x = u / 0.18;
      // Starts at 110 - 55 = 55 Hz; the x term peaks at x = 1, 0.18 s after the catch, giving
      // about 195 Hz, and the clip ends near 133 Hz.
      fire += kTau * (110.0 + 85.0 * x * std::exp(1.0 - x) - 55.0 * std::exp(-u / 0.03)) / kRate;
      double tone = 0.0;
      for (int k = 1; k <= 8; ++k) tone += std::sin(k * fire) / std::pow(k, 1.1);
      const double cycle = fire / kTau - std::floor(fire / kTau);
      const double rasp = raspBand(w) * std::exp(-cycle * 7.0) * 2.0;
      // Comes in over 20 ms and goes out over the last 0.3 s, reaching zero at 1.3 s, the clip's
      // length.
      const double level = std::min(1.0, u / 0.02) * std::clamp((1.3 - t) / 0.3, 0.0, 1.0);
      v += level * (tone * 0.35 + rasp * 0.25);
    } else {
      // The result is dropped; silence keeps the filter at rest until the engine catches.
      raspBand(0.0f);
    }
    out[std::size_t(i)] = float(std::tanh(1.5 * v));
  }
  fadeEnds(out, 0.005, 0.05);
  normalize(out, 0.8f);
  return out;
}

using Maker = std::vector<float> (*)();

// Knowing frames in advance lets builtinClip() give a clip its length without computing a sample.
// Whoever changes a maker's duration must change this too: engine_start is 1.3 s * 44100 = 57330.
// For loops it leaves out the crossfade tail.
struct Entry {
  BuiltinClipInfo info;
  int frames;  // what make() returns, known before it runs (a test checks them)
  Maker make;
};

// Built on first use, so it does not depend on the order in which other statics start. A new entry
// also needs the size changed here and in builtinClips().
const std::array<Entry, 15>& catalogue() {
  static const std::array<Entry, 15> entries = {{
      {{"engine_on", true}, 88200, [] { return engineTone({30, 0.9, 0.15, 0.25, 1800.0, 0.0, 1.6, 1}); }},
      {{"engine_off", true}, 88200, [] { return engineTone({14, 1.6, 0.35, 0.12, 700.0, 0.1, 1.2, 2}); }},
      {{"engine_idle", true}, 88200, [] { return engineTone({12, 1.3, 0.25, 0.08, 900.0, 0.35, 1.3, 3}); }},
      {{"engine_start", false}, 57330, engineStart},
      {{"wind", true}, 176400, wind},
      {{"skid", true}, 88200, skid},
      {{"crash", false}, 61740, crash},
      {{"nitro", true}, 88200, nitro},
      {{"blowoff", false}, 30870, blowoff},
      {{"gear_change", false}, 13230, gearChange},
      {{"reverse_beep", true}, 44100, reverseBeep},
      {{"turbo", true}, 88200, turbo},
      {{"ui_click", false}, 3087, uiClick},
      {{"music_menu", true}, 882000, menuMusic},
      {{"music_race", true}, 661500, raceMusic},
  }};
  return entries;
}

}  // namespace
}  // namespace synth

// The span points at a static array in catalogue order, so it stays valid after the call.
std::span<const BuiltinClipInfo> builtinClips() {
  static const auto infos = [] {
    std::array<BuiltinClipInfo, 15> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = synth::catalogue()[i].info;
    return out;
  }();
  return infos;
}

// Computes a new clip on each call and does not cache it. An unknown name gives null and is logged
// once per name.
std::shared_ptr<AudioClip> synthesizeClip(std::string_view name) {
  for (const auto& entry : synth::catalogue())
    if (entry.info.name == name) return AudioClip::create(std::string(name), entry.make(), 1, synth::kRate);
  logOnce("audio.clip." + std::string(name), spdlog::level::warn,
          "audio: no built-in clip named '" + std::string(name) + "'");
  return nullptr;
}

namespace {

struct ClipCache {
  std::mutex mutex;
  // The transparent std::less<> lets find() take a string_view without building a string.
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
};

ClipCache& clipCache() {
  static ClipCache cache;
  return cache;
}

}  // namespace

// The same name gives the same clip, which the cache keeps alive from then on. Holding the lock is
// cheap here because the clip is made without its samples. Unknown names are not cached.
std::shared_ptr<AudioClip> builtinClip(std::string_view name) {
  ClipCache& cache = clipCache();
  std::lock_guard lock(cache.mutex);
  if (auto it = cache.clips.find(name); it != cache.clips.end()) return it->second;
  for (const auto& entry : synth::catalogue())
    if (entry.info.name == name) {
      auto clip = AudioClip::deferred(std::string(name), entry.frames, 1, synth::kRate, entry.make);
      cache.clips.emplace(std::string(name), clip);
      return clip;
    }
  return synthesizeClip(name);  // logs the unknown name, gives none
}

// Copies the clip list under the lock and does the slow work after releasing it, so builtinClip()
// calls on other threads need not wait for minutes of music to be computed. Clips requested after
// the copy are left for the next call.
void synthesizeRequestedClips() {
  std::vector<std::shared_ptr<AudioClip>> clips;
  {
    ClipCache& cache = clipCache();
    std::lock_guard lock(cache.mutex);
    for (const auto& [name, clip] : cache.clips) clips.push_back(clip);
  }
  // Called for its effect: asking a deferred clip for its samples is what makes it compute them.
  for (const auto& clip : clips) clip->samples();
}

}  // namespace engine
