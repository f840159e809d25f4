// Physics: the facade game code uses for the physics world of the current engine: ray casts with
// layer masks, gravity, and the layer collision matrix. Layer masks are 32-bit, bit n = layer n;
// layer 2 ("Ignore Raycast") is left out of the default mask. Gravity is (0, -9.81, 0) by default.
#pragma once

#include <limits>
#include <span>
#include <vector>

#include "engine/math/vector.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kAllLayers = ~0;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

// Whether a query sees trigger colliders: as the world's setting (on by default), or explicitly.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, null for a static collider
  Transform* transform = nullptr;  // the body's transform, else the collider's
  // The top of the hit object's hierarchy (a car's root for a hit on any of its parts).
  GameObject* root() const;
};

// One ray of a batch (Physics::raycastFan).
struct RayQuery {
  Vector3 origin, direction;
  float maxDistance = 0;
};

struct Physics {
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The closest hit along the ray within maxDistance; the direction need not be normalised. The
  // colliders of `ignore` (a car casting from inside itself) are looked through.
  static bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal,
                      const Rigidbody* ignore = nullptr);
  static bool raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // raycast() for a short ray down to the ground under something (a wheel, a foot): the same hit,
  // found cheaply. Terrains are read from their heights, and the world's ray query runs only when
  // some other collider the ray could find has bounds on it; a ray that is long or far from
  // pointing down is cast as raycast() casts it. On a terrain the point agrees with raycast()'s to
  // float rounding (and within a fraction of a millimetre of a triangle's edge the normal may be
  // either triangle's).
  static bool raycastGround(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                            int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // raycast() for several short rays from about one place (a driver looking round its car): the
  // same hits, ray by ray, for one walk of the broadphase over the box round them all. hits[k]
  // belongs to rays[k] (hits holds at least as many), its collider null where the ray met nothing;
  // returns the number of rays that hit.
  static int raycastFan(std::span<const RayQuery> rays, std::span<RaycastHit> hits, int layerMask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal, const Rigidbody* ignore = nullptr);
  // Every collider the ray crosses, nearest first.
  static std::vector<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::UseGlobal);

  static Vector3 gravity();
  static void setGravity(Vector3 g);
  static bool queriesHitTriggers();
  static void setQueriesHitTriggers(bool hit);
  static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool getIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace engine
