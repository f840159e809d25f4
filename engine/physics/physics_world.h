// PhysicsWorld: the engine service that owns the rigid-body world (Bullet underneath). Add it once:
// engine.addService(std::make_unique<PhysicsWorld>()). Each fixed step (0.02 s by default) it
// places teleported bodies, runs every wheel, steps the world once by exactly the step, moves the
// bodies' transforms, then sends trigger and collision enter / stay / exit to the behaviours on
// each collider's object and, when different, on its body's object.
//
// Determinism: the same scene, inputs and step give the same trajectories, run after run.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;
class TerrainCollider;

class PhysicsWorld final : public EngineSystem {
public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of the current engine; null without one.
  static PhysicsWorld* current();

  void physicsStep(float stepSeconds) override;

  Vector3 gravity() const { return gravity_; }
  void setGravity(Vector3 g);
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void setQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
  void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool getIgnoreLayerCollision(int layerA, int layerB) const;
  // Bit b of layerCollisionMask(a) is set when layers a and b collide.
  unsigned layerCollisionMask(int layer) const { return layerMasks_[layer & 31]; }

  bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
               QueryTriggers triggers, const Rigidbody* ignore = nullptr);
  int raycastFan(std::span<const RayQuery> rays, std::span<RaycastHit> hits, int layerMask, QueryTriggers triggers,
                 const Rigidbody* ignore = nullptr);
  bool raycastGround(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                     QueryTriggers triggers);
  std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                     QueryTriggers triggers);

  // Registration, called by the components as they enable and disable.
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void rebuildCollider(Collider& c);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void bodyChanged(Rigidbody& rb);  // kinematic, mass or centre of mass changed
  void addWheel(WheelCollider& w);
  void removeWheel(WheelCollider& w);

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
  Vector3 gravity_{0, -9.81f, 0};
  bool queriesHitTriggers_ = true;
  unsigned layerMasks_[32];
};

}  // namespace engine
