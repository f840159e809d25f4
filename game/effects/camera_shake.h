// CameraShake: a hand-held sway of an object around where it started: two noise-driven wobbles
// added sideways (x) and up (y), a slow big one (radius 3, 0.5 noise units a second) and a fast
// small one (radius 0.5, 2 a second), so up to about 3.5 units off. It never decays, and it sets
// the object's world position every frame: nothing else can move that object, so it never goes
// on the chase camera (there it logs once and switches itself off).
//
// Noise: a smooth source of values in about -1..1 that drifts along 2-D Perlin noise from a random
// seed at `speed` noise units a second of game time.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/vector.h"

namespace game {

struct Noise {
  Noise() = default;
  // A random seed in 0..1 on each axis, from the engine's random numbers.
  explicit Noise(float speed);

  engine::Vector2 seed;
  float speed = 0;

  // Moves the seed on by this frame's time and reads the noise there.
  float Next();
};

class CameraShake : public engine::Behaviour {
  VELKARO_COMPONENT(CameraShake)
public:
  CameraShake() = default;
  CameraShake(const CameraShake&) = default;

  engine::Ref<engine::Transform> myTransform;
  engine::Vector3 initPos;
  float bigRadius = 3;
  float bigSpeed = 0.5f;
  float smallRadius = 0.5f;
  float smallSpeed = 2;
  Noise noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;

protected:
  void start() override;
  void update() override;
};

}  // namespace game

template <> struct engine::ValueTraits<game::Noise> : engine::RecordTraits<game::Noise> {
  static constexpr auto members = std::tuple{recordMember("seed", &game::Noise::seed), recordMember("speed", &game::Noise::speed)};
};
