// Things that turn on their own:
//
// rotateObject: the garage turntable and spinning wheel models. After each frame's updates: in
// the menu scene (1), a drag of exactly one finger turns the object about the world vertical, 4
// degrees per pixel-second the finger moves (a drag to the right turns it the negative way);
// in every other scene each of the four `wheelmodels` turns 5 degrees a second about its own x.
//
// rotatesphere: a sky sphere turning 10 degrees a second about its own vertical. At each physics
// step, while the car tagged "Player" has a local yaw above 0, it lights the lens flare of
// "head_light1" (1.2) once the sphere's yaw is below 140 and of "head_light2" below 135; they
// are never dimmed again. Without the player's car (absent, or removed from the race) the step
// does nothing.
//
// rotationScript: a steady spinner about the world z: Speed degrees (2 by default) each frame,
// not each second; it holds the x and y angles at 0.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
}

namespace game {

class rotateObject : public engine::Behaviour {
  VELKARO_COMPONENT(rotateObject)
public:
  rotateObject() = default;
  rotateObject(const rotateObject&) = default;

  std::vector<engine::Ref<engine::GameObject>> wheelmodels;  // four

protected:
  void lateUpdate() override;
};

class rotatesphere : public engine::Behaviour {
  VELKARO_COMPONENT(rotatesphere)
public:
  rotatesphere() = default;
  rotatesphere(const rotatesphere&) = default;

protected:
  void update() override;
  void fixedUpdate() override;
};

class rotationScript : public engine::Behaviour {
  VELKARO_COMPONENT(rotationScript)
public:
  rotationScript() = default;
  rotationScript(const rotationScript&) = default;

  float Speed = 2;

protected:
  void update() override;
};

}  // namespace game
