// PhysicMaterial: how a collider's surface grips and bounces. Shared between colliders by
// shared_ptr; the game's ground table keys wheel grip on the material's identity or name.
// Two touching surfaces use the average of their values.
// Typical values: friction 0.6 (asphalt ~1, ice ~0.05), bounciness 0 (a rubber ball ~0.8).
#pragma once

#include <memory>
#include <string>

namespace engine {

struct PhysicMaterial {
  std::string name = "Default";
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
};

using PhysicMaterialPtr = std::shared_ptr<const PhysicMaterial>;

}  // namespace engine
