// Internal: the small signal-processing kit the clip synthesis is built from.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace engine::synth {

inline constexpr int kRate = 44100;
inline constexpr double kTau = 2.0 * std::numbers::pi;

// Seeded white noise, -1..1 (xorshift64*), so every run makes the same clips.
class Noise {
public:
  explicit Noise(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  float next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    std::uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
    return float(double(r >> 11) * (2.0 / 9007199254740992.0) - 1.0);
  }
  float uniform(float lo, float hi) { return lo + (hi - lo) * (next() * 0.5f + 0.5f); }

private:
  std::uint64_t state_;
};

// A second-order filter (the audio cookbook's forms).
class Biquad {
public:
  static Biquad lowPass(double hz, double q) { return make(hz, q, Kind::Low); }
  static Biquad highPass(double hz, double q) { return make(hz, q, Kind::High); }
  static Biquad bandPass(double hz, double q) { return make(hz, q, Kind::Band); }
  void retune(double hz, double q) { *this = withState(make(hz, q, kind_)); }
  float operator()(float x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return float(y);
  }

private:
  enum class Kind { Low, High, Band };
  static Biquad make(double hz, double q, Kind kind) {
    const double w = kTau * hz / kRate, cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    Biquad f;
    f.kind_ = kind;
    const double a0 = 1.0 + alpha;
    switch (kind) {
      case Kind::Low: f.b0_ = f.b2_ = (1.0 - cw) / 2.0 / a0; f.b1_ = (1.0 - cw) / a0; break;
      case Kind::High: f.b0_ = f.b2_ = (1.0 + cw) / 2.0 / a0; f.b1_ = -(1.0 + cw) / a0; break;
      case Kind::Band: f.b0_ = alpha / a0; f.b1_ = 0.0; f.b2_ = -alpha / a0; break;
    }
    f.a1_ = -2.0 * cw / a0;
    f.a2_ = (1.0 - alpha) / a0;
    return f;
  }
  Biquad withState(Biquad f) const {
    f.x1_ = x1_; f.x2_ = x2_; f.y1_ = y1_; f.y2_ = y2_;
    return f;
  }
  Kind kind_ = Kind::Low;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A sine by rotating a unit phasor: cheap for the many oscillators of the music.
class Sine {
public:
  Sine(double hz, double phase = 0.0) : c_(std::cos(kTau * hz / kRate)), s_(std::sin(kTau * hz / kRate)),
                                        x_(std::cos(phase)), y_(std::sin(phase)) {}
  float operator()() {
    const double v = y_;
    const double x = x_ * c_ - y_ * s_;
    y_ = x_ * s_ + y_ * c_;
    x_ = x;
    if (++n_ % 4096 == 0) {
      const double m = 1.0 / std::sqrt(x_ * x_ + y_ * y_);
      x_ *= m;
      y_ *= m;
    }
    return float(v);
  }

private:
  double c_, s_, x_, y_;
  unsigned n_ = 0;
};

inline double seconds(int sample) { return double(sample) / kRate; }
inline int samplesOf(double secs) { return int(std::lround(secs * kRate)); }
inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// `sound` holds loop + fade samples, generated continuously; its tail is faded (equal power)
// into its head, so the result loops without a seam.
inline std::vector<float> closeLoop(std::vector<float> sound, int fade) {
  const std::size_t loop = sound.size() - std::size_t(fade);
  for (int i = 0; i < fade; ++i) {
    const double t = (i + 0.5) / fade;
    sound[std::size_t(i)] = float(sound[std::size_t(i)] * std::sin(t * std::numbers::pi / 2) +
                                  sound[loop + std::size_t(i)] * std::cos(t * std::numbers::pi / 2));
  }
  sound.resize(loop);
  return sound;
}

inline void normalize(std::vector<float>& sound, float peak) {
  float top = 0.0f;
  for (float s : sound) top = std::max(top, std::abs(s));
  if (top <= 0.0f) return;
  const float k = peak / top;
  for (float& s : sound) s *= k;
}

// Short linear ramps at both ends, so a one-shot neither starts nor ends with a click.
inline void fadeEnds(std::vector<float>& sound, double inSeconds, double outSeconds) {
  const int in = std::min<int>(samplesOf(inSeconds), int(sound.size()));
  const int out = std::min<int>(samplesOf(outSeconds), int(sound.size()));
  for (int i = 0; i < in; ++i) sound[std::size_t(i)] *= float(i) / float(in);
  for (int i = 0; i < out; ++i) sound[sound.size() - 1 - std::size_t(i)] *= float(i) / float(out);
}

std::vector<float> menuMusic();
std::vector<float> raceMusic();

}  // namespace engine::synth
