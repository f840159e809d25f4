/*
 * Forwards the facade's static calls to the physics world of whichever engine is current when the
 * call is made. The world is looked up afresh on each call, so no pointer is kept here that could
 * outlive its engine. Normalising directions, clipping distances and resolving the trigger setting
 * are left to the world.
 */
#include "engine/physics/physics.h"

#include "engine/core/assert.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
// Callers take a reference, so a world has to exist before the first physics call; the assert's
// text says how to add one.
PhysicsWorld& world() {
  PhysicsWorld* w = PhysicsWorld::current();
  VELKARO_ASSERT(w, "no physics world: add one with engine.addService(std::make_unique<PhysicsWorld>())");
  return *w;
}
}  // namespace

// Null on a hit that holds nothing, so a caller may ask for the root after a miss.
GameObject* RaycastHit::root() const { return transform ? transform->root()->gameObject() : nullptr; }

bool Physics::raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggers triggers, const Rigidbody* ignore) {
  return world().raycast(origin, direction, hit, maxDistance, layerMask, triggers, ignore);
}

// Without an `ignore` parameter, a ray cast from inside a body can report that body.
bool Physics::raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return world().raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::raycastGround(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                            QueryTriggers triggers) {
  return world().raycastGround(origin, direction, hit, maxDistance, layerMask, triggers);
}

int Physics::raycastFan(std::span<const RayQuery> rays, std::span<RaycastHit> hits, int layerMask, QueryTriggers triggers,
                        const Rigidbody* ignore) {
  return world().raycastFan(rays, hits, layerMask, triggers, ignore);
}

std::vector<RaycastHit> Physics::raycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggers triggers) {
  return world().raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

Vector3 Physics::gravity() { return world().gravity(); }
void Physics::setGravity(Vector3 g) { world().setGravity(g); }
bool Physics::queriesHitTriggers() { return world().queriesHitTriggers(); }
void Physics::setQueriesHitTriggers(bool hit) { world().setQueriesHitTriggers(hit); }
void Physics::ignoreLayerCollision(int a, int b, bool ignore) { world().ignoreLayerCollision(a, b, ignore); }
bool Physics::getIgnoreLayerCollision(int a, int b) { return world().getIgnoreLayerCollision(a, b); }

}  // namespace engine
