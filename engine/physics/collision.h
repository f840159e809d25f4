// Collision: what a behaviour hears in onCollisionEnter / Stay / Exit, seen from its own side.
// `collider`, `rigidbody`, `gameObject` and `transform` are the other side; each contact names
// this side's collider and the other's. Pointers are valid for the duration of the call.
#pragma once

#include <vector>

#include "engine/math/vector.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // from the other collider towards this one (the way this side is pushed)
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;  // negative when the shapes overlap
};

struct Collision {
  // This side's velocity minus the other's at the time of contact (a car hitting a wall head-on
  // at 20 m/s reads 20 m/s along its heading).
  Vector3 relativeVelocity;
  // The impulse the contact gave this side during the step (N s).
  Vector3 impulse;
  std::vector<ContactPoint> contacts;
  Collider* collider = nullptr;  // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body, null when static
  GameObject* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;  // the other body's transform, else the other collider's
};

}  // namespace engine
