// ParticleSystem: a CPU particle emitter drawn as camera-facing billboards (smoke, dust,
// sparks, nitro flames). Particles leave in a cone around the object's forward (+z) from a
// small sphere, fall with gravity * gravityModifier, and take their colour and size over
// their life from the settings. Typical dust: 30 per second, 1-2 s lifetime, speed 1-3 m/s,
// size 0.5-1 m, fading out.
//
// Playing: play() starts a cycle of `duration` seconds (repeating when `loop`); bursts fire at
// their times in each cycle. A non-looping system stops emitting after its duration, and
// isPlaying() turns false once its last particle has died; stop() ends emission at once
// (stop(true) also clears the particles). emit(count) spawns particles now, played or not.
// On the low quality setting continuous emission and bursts make half as many particles.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/render/drawable.h"

namespace engine {

enum class SimulationSpace { Local, World };

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
};

struct ColorKey {
  float time;  // 0..1 of a particle's life
  Color color;
};

struct ParticleSettings {
  float duration = 5.0f;
  bool loop = true;
  bool playOnAwake = true;
  Vector2 startLifetime{1.0f, 2.0f};  // min, max; each particle picks in between
  Vector2 startSpeed{1.0f, 3.0f};
  Vector2 startSize{0.3f, 0.6f};
  Color startColor = Color::white();
  float gravityModifier = 0.0f;
  float drag = 0.0f;  // per second
  SimulationSpace simulationSpace = SimulationSpace::World;
  int maxParticles = 500;
  bool emission = true;
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
  float coneAngle = 25.0f;  // degrees around +z
  float shapeRadius = 0.1f;
  std::vector<ColorKey> colorOverLifetime;  // multiplies startColor; empty: unchanged
  AnimationCurve sizeOverLifetime;          // multiplies the size; empty: unchanged
  // Metres above the ground over which particles fade in, so that they meet it softly (0: off).
  // The ground is the height a particle left from, less the shape's radius: emitters at the
  // ground (wheel dust) meet it there.
  float groundFade = 0.0f;
};

class ParticleSystem final : public Drawable {
  VELKARO_COMPONENT(ParticleSystem)
public:
  ParticleSystem();
  explicit ParticleSystem(ParticleSettings settings);
  ParticleSystem(const ParticleSystem& other);

  ParticleSettings& settings() { return settings_; }
  const ParticleSettings& settings() const { return settings_; }

  void play();
  void stop(bool clear = false);
  void clear();
  void emit(int count);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  // Seconds into the current cycle.
  float time() const { return time_; }
  int particleCount() const { return int(particles_.size()); }

  // Worked out when read (cameras cull with it; headless runs never ask).
  Bounds worldBounds() const override;
  void collect(DrawContext& context) override;

  // Advances the simulation; update() calls it with the frame's delta time.
  void simulate(float seconds);

protected:
  void start() override;
  void update() override;

private:
  struct Particle {
    Vector3 position, velocity;
    float age, lifetime, size;
    float ground;  // world height it fades into
    Color color;
  };
  void spawn(int count);
  int scaled(float count) const;
  Color colorAt(float t) const;
  void updateBounds() const;

  ParticleSettings settings_;
  std::vector<Particle> particles_;
  std::shared_ptr<Mesh> mesh_;
  Random random_;
  float time_ = 0;
  float emitCarry_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool played_ = false;
  mutable Bounds bounds_{};
  mutable bool boundsStale_ = true;
};

}  // namespace engine
