// The two music loops: chords, bass and drums on a fixed grid. Every note is written into a
// circular buffer, so tails that run past the end sound at the start and the loop has no seam.
#include <algorithm>
#include <array>

#include "engine/audio/synth_dsp_internal.h"

namespace engine::synth {

namespace {

// A mix buffer exactly as long as its bars. Notes go in by beat through add(), samples() exposes
// the raw mix for effects that work in place, and finish() has to come last because it moves the
// buffer out.
class Track {
public:
  // The buffer length is the loop length: 96 bpm gives 0.625 s per beat, so 8 bars of 4 beats make
  // 20 s, or 882000 samples.
  Track(double bpm, int bars) : beat_(60.0 / bpm), buffer_(std::size_t(samplesOf(beat_ * 4 * bars))) {}
  void add(double atBeat, const std::vector<float>& note, float gain) {
    const std::size_t n = buffer_.size();
    // The modulo brings a start beat past the end back into the loop, as the wrap below does for a
    // note's tail.
    std::size_t at = std::size_t(samplesOf(atBeat * beat_)) % n;
    for (float s : note) {
      buffer_[at] += s * gain;
      if (++at == n) at = 0;
    }
  }
  double beat() const { return beat_; }
  std::vector<float>& samples() { return buffer_; }
  // The loop starts just before the downbeat, so its first sample continues its last.
  std::vector<float> finish() {
    // Through reverse iterators this turns the ring to the right: the last 5 ms move to the front
    // and beat 0 lands about 220 samples in.
    std::rotate(buffer_.rbegin(), buffer_.rbegin() + samplesOf(0.005), buffer_.rend());
    normalize(buffer_, 0.5f);
    return std::move(buffer_);
  }

private:
  // Declared before buffer_, because the constructor sizes the buffer from it and members are
  // initialised in declaration order.
  double beat_;
  std::vector<float> buffer_;
};

// A gentle low-pass: each sample closes the fraction a_ of the gap between output and input. At
// 700 Hz that is about 0.095 per sample.
class OnePole {
public:
  explicit OnePole(double hz) : a_(1.0 - std::exp(-kTau * hz / kRate)) {}
  float operator()(float x) { return y_ += float(a_) * (x - y_); }

private:
  double a_;
  float y_ = 0.0f;
};

// A sine falling from 150 Hz towards 50 Hz, with a 2 ms noise click on its front.
std::vector<float> kick(Noise& noise) {
  std::vector<float> out(std::size_t(samplesOf(0.35)));
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(int(i));
    // The phase is accumulated because the pitch moves; computing it as frequency times t would
    // give a different sweep.
    phase += kTau * (50.0 + 100.0 * std::exp(-t / 0.04)) / kRate;
    out[i] = float(std::sin(phase) * std::exp(-t / 0.12) + (t < 0.002 ? noise.next() * 0.3 : 0.0));
  }
  return out;
}

// Band-passed noise for the rattle over a 190 Hz tone that dies twice as fast.
std::vector<float> snare(Noise& noise) {
  std::vector<float> out(std::size_t(samplesOf(0.25)));
  Biquad body = Biquad::bandPass(1800.0, 0.7);
  Sine tone(190.0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(int(i));
    out[i] = float(body(noise.next()) * 2.0 * std::exp(-t / 0.08) + tone() * 0.5 * std::exp(-t / 0.04));
  }
  return out;
}

std::vector<float> hat(Noise& noise, bool open) {
  std::vector<float> out(std::size_t(samplesOf(open ? 0.3 : 0.06)));
  Biquad hiss = Biquad::highPass(7000.0, 0.7);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = float(hiss(noise.next()) * std::exp(-seconds(int(i)) / (open ? 0.12 : 0.018)));
  return out;
}

// A saw-like tone of `partials` harmonics through a gentle low-pass, with an envelope.
std::vector<float> tone(double note, double holdSeconds, double releaseSeconds, int partials, double cutoff,
                        double attack, double decay, double sustain) {
  const double hz = midiHz(note);
  std::vector<Sine> osc;
  // Stopping below 12 kHz keeps harmonics well under half the sample rate, where they would alias.
  // A phase of 0.3 * k shifts all harmonics by the same time, so the saw shape is kept.
  for (int k = 1; k <= partials && hz * k < 12000.0; ++k) osc.emplace_back(hz * k, 0.3 * k);
  OnePole lowPass(cutoff);
  std::vector<float> out(std::size_t(samplesOf(holdSeconds + releaseSeconds)));
  const double fall = std::exp(-1.0 / (decay * kRate));
  double decaying = 1.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(int(i));
    // The decay factor is multiplied only once the attack is over, so the fall starts from full
    // level and settles at `sustain`.
    double env = t < attack ? t / attack : sustain + (1.0 - sustain) * (decaying *= fall);
    // The release scales whatever level the envelope has reached and hits zero at the end of the
    // buffer.
    if (t > holdSeconds) env *= std::max(0.0, 1.0 - (t - holdSeconds) / releaseSeconds);
    double v = 0.0;
    for (std::size_t k = 0; k < osc.size(); ++k) v += osc[k]() / double(k + 1);
    out[i] = lowPass(float(v * env));
  }
  return out;
}

// Three sines 5 cents apart beat slowly against each other, with a quiet octave on top. The note
// outlasts its hold by the 0.6 s release, so consecutive chords overlap.
std::vector<float> pad(double note, double holdSeconds) {
  const double hz = midiHz(note), cents = std::pow(2.0, 5.0 / 1200.0);
  Sine a(hz), b(hz * cents, 1.0), c(hz / cents, 2.0), octave(hz * 2.0, 0.5);
  const double attack = 0.35, release = 0.6;
  std::vector<float> out(std::size_t(samplesOf(holdSeconds + release)));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(int(i));
    double env = std::min(1.0, t / attack);
    if (t > holdSeconds) env *= std::max(0.0, 1.0 - (t - holdSeconds) / release);
    out[i] = float((a() + b() + c() + 0.25 * octave()) * env / 3.0);
  }
  return out;
}

// A soft bell: two-operator frequency modulation with a fading index.
std::vector<float> bell(double note) {
  const double hz = midiHz(note);
  std::vector<float> out(std::size_t(samplesOf(0.8)));
  // A modulator at twice the carrier adds odd harmonics. Its index fades faster than the level, so
  // the note starts bright and ends close to a pure sine.
  Sine modulator(2.0 * hz);
  const double ring = std::exp(-1.0 / (0.35 * kRate)), brighten = std::exp(-1.0 / (0.15 * kRate));
  double env = 1.0, index = 1.5;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(int(i));
    out[i] = float(std::sin(kTau * hz * t + index * modulator()) * env * std::min(1.0, t / 0.003));
    env *= ring;
    index *= brighten;
  }
  return out;
}

// A feedback echo that wraps around the loop (three passes settle the wrapped tail).
void echo(std::vector<float>& bus, double delaySeconds, float feedback) {
  // The delay must not exceed the loop length, or the unsigned index i + n - d would underflow.
  const std::size_t n = bus.size(), d = std::size_t(samplesOf(delaySeconds));
  // Each pass rebuilds the bus from this untouched copy; adding to the bus itself would pile the
  // dry signal up with each pass.
  const std::vector<float> dry = bus;
  for (int pass = 0; pass < 3; ++pass)
    for (std::size_t i = 0; i < n; ++i) bus[i] = dry[i] + feedback * bus[(i + n - d) % n];
}

// `bus` must be at least as long as `out`; tracks of equal tempo and bar count are.
void mixInto(std::vector<float>& out, const std::vector<float>& bus) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += bus[i];
}

// Pitches are MIDI note numbers: 60 is middle C, and adding 12 goes up an octave.
struct Chord {
  std::array<int, 3> notes;
  int bass;
};

}  // namespace

std::vector<float> menuMusic() {
  // 96 bpm, 8 bars of I-vi-IV-V in C: 20 s.
  constexpr std::array<Chord, 4> progression = {
      {{{60, 64, 67}, 48}, {{57, 60, 64}, 45}, {{53, 57, 60}, 41}, {{55, 59, 62}, 43}}};
  Noise noise(101);
  // The arpeggio has its own track so that the echo leaves drums, bass and pads dry.
  Track main(96.0, 8), arp(96.0, 8);
  const double beat = main.beat();
  // The drums draw from one noise stream in this order, so reordering them changes the sound of
  // the clip. Each hit reuses the same rendered samples.
  const auto kickNote = kick(noise), snareNote = snare(noise), hatNote = hat(noise, false);
  for (int bar = 0; bar < 8; ++bar) {
    const Chord& chord = progression[std::size_t(bar % 4)];
    const double at = bar * 4.0;
    for (int n : chord.notes) main.add(at, pad(n, beat * 4.0 - 0.1), 0.1f);
    main.add(at, tone(chord.bass, beat * 1.4, 0.08, 8, 700.0, 0.005, 0.15, 0.6), 0.35f);
    main.add(at + 1.5, tone(chord.bass, beat * 0.4, 0.06, 8, 700.0, 0.005, 0.15, 0.6), 0.3f);
    // The bass walks from the root to the fifth (+7 semitones) and then the octave (+12).
    main.add(at + 2.0, tone(chord.bass + 7, beat * 0.9, 0.08, 8, 700.0, 0.005, 0.15, 0.6), 0.3f);
    main.add(at + 3.0, tone(chord.bass + 12, beat * 0.9, 0.08, 8, 700.0, 0.005, 0.15, 0.6), 0.28f);
    main.add(at, kickNote, 0.5f);
    main.add(at + 2.0, kickNote, 0.5f);
    main.add(at + 2.5, kickNote, 0.3f);
    main.add(at + 1.0, snareNote, 0.22f);
    main.add(at + 3.0, snareNote, 0.22f);
    for (int e = 0; e < 8; ++e) main.add(at + e * 0.5, hatNote, e % 2 ? 0.12f : 0.07f);
    // Indices into the chord's three notes, one per eighth; the bells play them an octave up.
    constexpr std::array<int, 8> pattern = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e)
      arp.add(at + e * 0.5, bell(chord.notes[std::size_t(pattern[std::size_t(e)])] + 12), e % 4 == 0 ? 0.14f : 0.1f);
  }
  // Three quarters of a beat, about 0.47 s, puts the repeats between the eighth notes. This must
  // run before the mix below.
  echo(arp.samples(), beat * 0.75, 0.35f);
  mixInto(main.samples(), arp.samples());
  return main.finish();
}

std::vector<float> raceMusic() {
  // 128 bpm, 8 bars of i-VI-III-VII in A minor: 15 s; the second half adds a running arpeggio.
  constexpr std::array<Chord, 4> progression = {
      {{{57, 60, 64}, 45}, {{53, 57, 60}, 41}, {{55, 60, 64}, 48}, {{55, 59, 62}, 43}}};
  Noise noise(202);
  Track main(128.0, 8);
  const double beat = main.beat();
  const auto kickNote = kick(noise), snareNote = snare(noise), hatNote = hat(noise, false), openHat = hat(noise, true);
  for (int bar = 0; bar < 8; ++bar) {
    const Chord& chord = progression[std::size_t(bar % 4)];
    const double at = bar * 4.0;
    for (int n : chord.notes) main.add(at, pad(n, beat * 4.0 - 0.1), 0.05f);
    for (int e = 0; e < 8; ++e)
      main.add(at + e * 0.5, tone(chord.bass + (e % 2 ? 12 : 0), beat * 0.4, 0.04, 8, 900.0, 0.003, 0.08, 0.5), 0.3f);
    for (int b = 0; b < 4; ++b) {
      main.add(at + b, kickNote, 0.55f);
      // Short chord stabs fall between the kicks, on each half beat.
      for (int n : chord.notes) main.add(at + b + 0.5, tone(n, beat * 0.25, 0.05, 10, 2500.0, 0.003, 0.1, 0.3), 0.07f);
    }
    main.add(at + 1.0, snareNote, 0.3f);
    main.add(at + 3.0, snareNote, 0.3f);
    for (int s = 0; s < 16; ++s) main.add(at + s * 0.25, hatNote, s % 2 ? 0.09f : 0.05f);
    // Rings for 0.3 s from half a beat before the bar line, so it spills into the next bar; in bar
    // 8 it wraps to the loop's start.
    main.add(at + 3.5, openHat, 0.08f);
    if (bar >= 4)
      for (int s = 0; s < 16; ++s) {
        // Climbs the chord twice, the second time an octave higher: 57, 60, 64 becomes 69, 72, 76,
        // 81, 84, 88. Sixteen steps cut the third climb short, and each bar starts again at the
        // bottom.
        const int n = chord.notes[std::size_t(s % 3)] + 12 + (s % 6 >= 3 ? 12 : 0);
        main.add(at + s * 0.25, tone(n, beat * 0.2, 0.05, 7, 3000.0, 0.002, 0.06, 0.2), 0.06f);
      }
  }
  return main.finish();
}

}  // namespace engine::synth
