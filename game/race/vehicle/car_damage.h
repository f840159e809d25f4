// CarDamage: the part of a CarController that takes its hits. A collision at a relative speed of
// minimumCollisionForce (5) or more plays a crash sound, starts the contact sparkles at the first
// contact, dents the body meshes and hands the hit to the chase camera that follows the car; a
// requested repair eases the dents out again. Its settings and state are the car's own members
// (useDamage, deformableMeshFilters, originalMeshData, sleep, repairNow ...).
//
// The rules are plain vertex arithmetic: a hit moves every vertex within damageRadius (0.5) of a
// contact along the hit direction, more near the contact, with a little scatter
// (randomizeVertices / 500), and never further than maximumDamage (0.5) from where it started. A
// repair eases every vertex back at twice its distance per second.
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"

namespace engine {
struct Collision;
class Transform;
}  // namespace engine

namespace game {

class CarController;

struct DentParams {
  float damageRadius = 0.5f;
  float randomizeVertices = 1.0f;
  float maximumDamage = 0.5f;  // 0 or less: no limit
};

// How hard a hit is: its velocity without the part along the car's up axis, and how squarely
// that meets the contact (c near 0 for a glancing hit).
struct HitStrength {
  engine::Vector3 velocity;
  float c = 0;
};
HitStrength measureHit(engine::Vector3 relativeVelocity, engine::Vector3 up, engine::Vector3 contactNormal);

// One mesh's vertices dented for contact points given in the mesh's own space.
void dentVertices(std::vector<engine::Vector3>& vertices, const std::vector<engine::Vector3>& original,
                  const std::vector<engine::Vector3>& localContacts, engine::Vector3 localVector, float c,
                  const DentParams& params, engine::Random& random);

// One frame of repair; true when every vertex is within minimumDistance of its start.
bool repairVertices(std::vector<engine::Vector3>& vertices, const std::vector<engine::Vector3>& original,
                    float frameSeconds, float minimumDistance);

// Of sparkle emitters in list order (true = still playing): how many at the front to start.
int sparklesToStart(const std::vector<bool>& playing);

class CarDamage {
public:
  // "All Contact Particles" under the car, made at the car's creation.
  void createHolder(CarController& car);
  engine::Transform* holder() const;
  // At the car's start, with useDamage: the meshes that dent, their start vertices, the sparkles.
  void setUp(CarController& car);
  // Every collision of the car's body.
  void collision(CarController& car, const engine::Collision& collision);
  // Each frame, with useDamage, while a repair is requested.
  void repairStep(CarController& car, float frameSeconds);

private:
  void crashSound(CarController& car);
  void sparkles(CarController& car, engine::Vector3 point);
  void dent(CarController& car, const engine::Collision& collision, float c);

  engine::Ref<engine::Transform> holder_;
  engine::Random random_{7};
};

}  // namespace game
