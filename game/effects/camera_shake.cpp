/*
 * Moves an object by smooth random offsets. Start takes the object's world position as the centre
 * and builds four separately seeded noise sources, two per axis; update advances them, scales them
 * by their radius and places the object at centre plus offset. Start has to run first, since
 * update does nothing without myTransform.
 */
#include "game/effects/camera_shake.h"

#include <spdlog/spdlog.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/platform/log.h"
#include "game/race/chase_camera.h"

namespace game {

Noise::Noise(float s) : speed(s) {
  engine::Random& random = engine::Engine::current().random();
  seed.x = random.value();
  seed.y = random.value();
}

float Noise::Next() {
  // Both axes move by the same step, so the walk is a diagonal line: at speed 2 and a 0.02 s
  // frame, each axis gains 0.04.
  seed = seed + engine::Vector2{1, 1} * (speed * engine::Time::deltaTime());
  // Stretches noise from 0..1 to -1..1: 0.75 becomes 0.5.
  return 2 * engine::Mathf::perlinNoise(seed.x, seed.y) - 1;
}

void CameraShake::start() {
  if (getComponent<ChaseCamera>()) {
    engine::logOnce("camerashake.chase", spdlog::level::warn,
                    "CameraShake on '" + gameObject()->name() + "', which the chase camera moves: the shake is off");
    setEnabled(false);
    return;
  }
  myTransform = transform();
  initPos = myTransform->position();
  noiseBigX = Noise(bigSpeed);
  noiseBigY = Noise(bigSpeed);
  noiseSmallX = Noise(smallSpeed);
  noiseSmallY = Noise(smallSpeed);
}

void CameraShake::update() {
  if (!myTransform) return;
  const float x = noiseBigX.Next() * bigRadius + noiseSmallX.Next() * smallRadius;
  const float y = noiseBigY.Next() * bigRadius + noiseSmallY.Next() * smallRadius;
  // Adding to initPos, not to the current position, keeps the offsets from piling up.
  myTransform->setPosition(initPos + engine::Vector3{x, y, 0});
}

VELKARO_REGISTER(CameraShake) {
  r.field("myTransform", &CameraShake::myTransform);
  r.field("initPos", &CameraShake::initPos);
  r.field("bigRadius", &CameraShake::bigRadius);
  r.field("bigSpeed", &CameraShake::bigSpeed);
  r.field("smallRadius", &CameraShake::smallRadius);
  r.field("smallSpeed", &CameraShake::smallSpeed);
  r.field("noiseBigX", &CameraShake::noiseBigX);
  r.field("noiseBigY", &CameraShake::noiseBigY);
  r.field("noiseSmallX", &CameraShake::noiseSmallX);
  r.field("noiseSmallY", &CameraShake::noiseSmallY);
}

}  // namespace game
