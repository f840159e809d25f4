// Internal to engine/physics: the Bullet objects behind the components and the world's state.
// Nothing outside this folder includes this header (or any Bullet header).
#pragma once

#include <btBulletDynamicsCommon.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine::detail {

inline btVector3 toBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct BodyState;

struct ColliderState {
  Collider* collider = nullptr;
  BodyState* owner = nullptr;  // null: static
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btStridingMeshInterface> mesh;  // triangles behind a concave mesh shape
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::vector<float> heights;  // terrain heights in metres (Bullet reads them in place)
  // Statics and triggers are objects of their own; solid colliders of a body are compound children.
  std::unique_ptr<btCollisionObject> object;
  btTransform shapeOffset = btTransform::getIdentity();  // the shape in its collider object's space
  btTransform local = btTransform::getIdentity();        // the shape in the owner object's space
  float volume = 0;
  unsigned seenVersion = ~0u;
  bool isTerrain = false;
  // Terrain probe data (world placement of the heightfield).
  Vector3 terrainOrigin{};
  float cellX = 1, cellZ = 1;
  int resolution = 0;

  bool isTrigger() const { return collider->isTrigger(); }
  // Every terrain vertex over a world x, z range lies below the plane dot(p, normal) = offset.
  bool terrainBelow(float x0, float z0, float x1, float z1, Vector3 normal, float offset) const;
  // Where the segment from a to b first crosses the terrain's triangles, as the world's ray query
  // finds it: the fraction of the way (below `fraction` only) and the normal towards a. TooLong
  // for a segment over more cells than a direct read is worth.
  enum class RayRead { Missed, Hit, TooLong };
  RayRead terrainRay(Vector3 a, Vector3 b, float& fraction, Vector3& normal) const;
};

struct BodyState {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> shapes;    // compound children
  std::vector<ColliderState*> triggers;  // trigger colliders that follow the body
  std::vector<WheelCollider*> wheels;
  btVector3 com{0, 0, 0};  // centre of mass in the object's space
  Vector3 stepVelocity{};  // at the start of the last step
  unsigned seenVersion = ~0u;
  bool sprungDirty = true;
  // While its wheels step (the body stands still meanwhile): the object's frame and rotation, the
  // layers it meets, and whether some collider but its own and the terrains' may lie on a wheel's ray.
  btTransform stepFrame = btTransform::getIdentity();
  Quaternion stepRotation{};
  unsigned stepMask = ~0u;
  bool wheelRaysMeetOthers = true;
  bool hasKinematicTarget = false;
  btTransform kinematicTarget = btTransform::getIdentity();  // object frame

  bool kinematic() const { return rb->isKinematic(); }
  // The object's frame (the body's transform is at the centre of mass).
  btTransform objectFrame() const { return body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -com); }
  void setObjectFrame(const btTransform& t, bool teleport);
  void updateSprungMasses();
};

// Makes the Bullet shape of a collider (scaled by its object); a body that moves gets convex shapes only.
void buildShape(ColliderState& cs, bool movingOwner);

// The triangle of a heightfield (heights in metres, row-major z rows) under a world x, z and the
// ground height there (here, to be inlined into the wheels' probes). `triangle` names the triangle
// (two a cell), so that a caller can keep its normal.
struct HeightfieldPoint {
  float height, dx, dz;  // dx, dz: the triangle's rise over a cell along x and z
  int triangle;
};
inline bool locateHeightfield(const float* heights, float heightScale, int res, Vector3 origin, float cellX, float cellZ,
                              float x, float z, HeightfieldPoint& at) {
  const float fx = (x - origin.x) / cellX, fz = (z - origin.z) / cellZ;
  const float last = float(res - 1);
  if (!(fx >= 0 && fz >= 0 && fx <= last && fz <= last)) return false;
  const int ix = std::min(int(fx), res - 2), iz = std::min(int(fz), res - 2);
  const float u = fx - float(ix), v = fz - float(iz);
  const float* row = heights + std::size_t(iz) * std::size_t(res) + std::size_t(ix);
  const float h00 = row[0] * heightScale, h10 = row[1] * heightScale;
  const float h01 = row[res] * heightScale, h11 = row[res + 1] * heightScale;
  // Each cell is split along the diagonal from (x+1, z) to (x, z+1), as the collision shape is.
  float h;
  const bool near = u + v <= 1;
  if (near) {
    at.dx = h10 - h00, at.dz = h01 - h00;
    h = h00 + at.dx * u + at.dz * v;
  } else {
    at.dx = h11 - h01, at.dz = h11 - h10;
    h = h11 - at.dx * (1 - u) - at.dz * (1 - v);
  }
  at.height = origin.y + h;
  at.triangle = 2 * (iz * res + ix) + int(!near);
  return true;
}
inline Vector3 heightfieldNormal(const HeightfieldPoint& at, float cellX, float cellZ) {
  return Vector3(-at.dx / cellX, 1, -at.dz / cellZ).normalized();
}

// Ground height and normal of a heightfield at a world x, z.
inline bool sampleHeightfield(const float* heights, float heightScale, int res, Vector3 origin, float cellX,
                              float cellZ, float x, float z, float& height, Vector3& normal) {
  HeightfieldPoint at;
  if (!locateHeightfield(heights, heightScale, res, origin, cellX, cellZ, x, z, at)) return false;
  height = at.height;
  normal = heightfieldNormal(at, cellX, cellZ);
  return true;
}


// Broadphase bounds against a box, as Bullet's Intersect() has it (no lane with a NaN meets).
struct BoxTest {
#if defined(__SSE2__)
  __m128 lo, hi;
  BoxTest(const btVector3& l, const btVector3& h) : lo(_mm_loadu_ps(&l.x())), hi(_mm_loadu_ps(&h.x())) {}
  bool meets(const btDbvtVolume& v) const {
    const __m128 meet = _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(&v.Mins().x()), hi), _mm_cmple_ps(lo, _mm_loadu_ps(&v.Maxs().x())));
    return (_mm_movemask_ps(meet) & 7) == 7;
  }
#else
  btDbvtVolume box;
  BoxTest(const btVector3& l, const btVector3& h) : box(btDbvtVolume::FromMM(l, h)) {}
  bool meets(const btDbvtVolume& v) const { return Intersect(v, box); }
#endif
};

struct TyreQuery;

struct WheelFrame {
  Quaternion rotation;
  Vector3 top, up;
};

// The force and spin solver of one wheel for one step (wheel_collider.cpp).
struct WheelSolver {
  // The wheel's pose in the body, refreshed when its transform changed.
  static void refreshPose(BodyState& body, WheelCollider& wheel);
  // The wheel's rotation, the top of its travel (where its ground ray starts) and its up axis.
  static WheelFrame frameOf(const BodyState& body, const WheelCollider& wheel);
  // Every active wheel of a body, in order.
  static void stepBody(PhysicsWorld::Impl& world, BodyState& body, float dt);
  static void clearContact(WheelCollider& wheel);
};

}  // namespace engine::detail

namespace engine {

// One established pair of colliders in contact, in the order of its handles.
struct PairRecord {
  Handle a, b;
  bool trigger = false;
  Ref<Collider> colliderA, colliderB;
  // Seen from a: contacts (normals towards a), a's velocity minus b's, impulse on a.
  struct Contact {
    Vector3 point, normal;
    float separation;
  };
  std::vector<Contact> contacts;
  Vector3 relativeVelocity{}, impulse{};
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner);
  ~Impl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;

  std::vector<std::unique_ptr<detail::BodyState>> bodies;  // in registration order
  std::vector<std::unique_ptr<detail::ColliderState>> colliders;
  std::vector<detail::ColliderState*> terrains;
  std::vector<WheelCollider*> looseWheels;  // wheels with no body above them yet
  std::vector<PairRecord> pairs;            // pairs in contact after the last step

  // Who a Bullet object stands for.
  detail::BodyState* ownerOf(const btCollisionObject* o) const;
  detail::ColliderState* colliderOf(const btCollisionObject* o, int childIndex) const;
  int layerOf(const btCollisionObject* o) const;
  bool shouldPair(const btCollisionObject* a, const btCollisionObject* b) const;

  // The closest non-trigger hit for a wheel probe: terrains read directly, everything else by ray.
  struct ProbeHit {
    Vector3 point, normal;
    float distance;
    detail::ColliderState* collider;
  };
  struct ProbeRay {
    Vector3 from, dir;
    float length;
  };
  // Several rays of one body's wheels at once; found[k] says whether ray k hit.
  void probe(const detail::BodyState& self, const ProbeRay* rays, ProbeHit* hits, bool* found, std::size_t count);
  // Whether anything the probe's ray query could find for the body's wheels meets a world box.
  bool othersWithin(const detail::BodyState& body, Vector3 lo, Vector3 hi);
  // Whether wanted(proxy) holds for some broadphase proxy whose bounds meet the box (the walk stops
  // at the first; it keeps its stack, where the broadphase's own box query allocates one each time).
  template <class Wanted>
  bool anyProxyWithin(Vector3 lo, Vector3 hi, Wanted&& wanted);
  // Calls visit(leaf) for the broadphase leaves whose bounds meet the box, until one returns true.
  template <class Visit>
  bool walkLeaves(const detail::BoxTest& box, Visit&& visit);
  std::vector<const btDbvtNode*> walk;
  // Whether some collider a ground ray with this mask and trigger choice looks into, but the
  // terrains, has bounds on the box. The broadphase is walked for a box a car wide around it, and the
  // next rays inside that box (the car's other wheels) look only at the leaves it met.
  bool othersOnGroundRay(Vector3 lo, Vector3 hi, unsigned mask, bool triggers);
  struct GroundRayLeaves {
    btVector3 lo, hi;
    unsigned broadphaseVersion = ~0u;
    std::vector<const btDbvtNode*> met;
  } groundRayLeaves;
  unsigned broadphaseVersion = 0;  // counts the changes of the broadphase's leaves
  std::vector<const btDbvtNode*> fanCandidates;  // raycastFan's leaves, kept: no allocation per call

  void attachCollider(detail::ColliderState& cs);
  void detachCollider(detail::ColliderState& cs);
  detail::BodyState* findOwner(const Collider& c) const;
  void refreshMass(detail::BodyState& b);
  void syncInbound();
  void syncOutbound();
  void limitSpin(detail::BodyState& b);
  void gatherAndDispatch();
  void exitPairsOf(const Collider& c);
  void refilterPairs();
};

template <class Visit>
bool PhysicsWorld::Impl::walkLeaves(const detail::BoxTest& box, Visit&& visit) {
  for (const btDbvt& tree : broadphase.m_sets) {
    const btDbvtNode* node = tree.m_root;
    if (!node || !box.meets(node->volume)) continue;
    std::size_t waiting = 0;  // nodes in `walk` still to visit
    for (;;) {
      if (node->isinternal()) {
        const btDbvtNode *first = node->childs[0], *second = node->childs[1];
        const bool meetsFirst = box.meets(first->volume), meetsSecond = box.meets(second->volume);
        if (meetsFirst && meetsSecond) {
          if (waiting == walk.size()) walk.push_back(second);
          else walk[waiting] = second;
          ++waiting;
        }
        if (meetsFirst || meetsSecond) {
          node = meetsFirst ? first : second;
          continue;
        }
      } else if (visit(node)) {
        return true;
      }
      if (waiting == 0) break;
      node = walk[--waiting];
    }
  }
  return false;
}

template <class Wanted>
bool PhysicsWorld::Impl::anyProxyWithin(Vector3 lo, Vector3 hi, Wanted&& wanted) {
  const btVector3 slack(0.01f, 0.01f, 0.01f);
  return walkLeaves(detail::BoxTest(detail::toBt(lo) - slack, detail::toBt(hi) + slack), [&](const btDbvtNode* leaf) {
    return wanted(*static_cast<const btBroadphaseProxy*>(leaf->data));
  });
}

}  // namespace engine
