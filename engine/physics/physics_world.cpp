/*
 * Runs the simulation on Bullet and answers ray queries. Bullet objects point back to engine state
 * through their user pointer and user index, which is how a raw hit or contact is traced to a
 * collider. A step copies changed transforms in, runs the wheels, advances Bullet, writes poses
 * back and then turns contact manifolds into enter, stay and exit events. Transform versions tell
 * a move made by the game from one written by the step. Wheel probes and ground rays read terrain
 * heights directly and use the general ray query where that is not enough. Leaf lists kept between
 * calls rely on broadphaseVersion being raised when leaves change.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "engine/core/assert.h"
#include "engine/core/game_object.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using detail::BodyState;
using detail::ColliderState;
using detail::fromBt;
using detail::toBt;

namespace {

// Bodies slower than this (m/s and rad/s) for two seconds fall asleep.
constexpr float kSleepLinear = 0.08f;
constexpr float kSleepAngular = 0.08f;
// Points closer than this count as touching for collision events; triggers need real overlap.
constexpr float kContactDistance = 0.01f;
// Queries with no limit stop here.
constexpr float kLongestRay = 1e5f;
// A ray reads terrains directly while it points this far down; else the ray query finds them.
constexpr float kTerrainReadSlope = -0.3f;
// Ground rays longer than this (m) are cast as any other.
constexpr float kLongestGroundRay = 8;

// Carries rotation and position but no scale; scale belongs in the shape that buildShape() makes.
btTransform frameOf(const Transform& t) { return btTransform(toBt(t.rotation()), toBt(t.position())); }

// The & 31 keeps the shift below the width of the mask, as a wider shift is undefined in C++. With
// the mask ~(1 << 2), layer 2 gives 0 and layer 3 gives 1.
bool layerMeets(unsigned mask, const ColliderState& cs) { return (mask >> (cs.collider->gameObject()->layer() & 31)) & 1u; }

// Two surfaces use the average of their friction and bounciness.
bool averageMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                      const btCollisionObjectWrapper* b, int, int) {
  // Bullet would multiply the two values by default. Surfaces of 0.6 and 1.0 give 0.8 here, where
  // the product would be 0.6. Bullet calls this for contacts of objects that carry
  // CF_CUSTOM_MATERIAL_CALLBACK, the flag applyMaterial() sets.
  cp.m_combinedFriction = 0.5f * (a->getCollisionObject()->getFriction() + b->getCollisionObject()->getFriction());
  cp.m_combinedRestitution =
      0.5f * (a->getCollisionObject()->getRestitution() + b->getCollisionObject()->getRestitution());
  return true;
}

// Bullet asks this when it is about to add a pair, so a rejected pair costs no narrow phase. Pairs
// already in the cache are not asked again, which is why a rule that becomes stricter needs
// refilterPairs().
struct OverlapFilter final : btOverlapFilterCallback {
  explicit OverlapFilter(const PhysicsWorld::Impl& w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world.shouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                            static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
  const PhysicsWorld::Impl& world;
};

// A collider without a material gets the default values. Bullet keeps one sliding friction per
// object, and the dynamic value is the one passed. The numbers are copied, so a changed material
// reaches Bullet only through another call.
void applyMaterial(btCollisionObject& o, const Collider& c) {
  static const PhysicMaterial defaults;
  const PhysicMaterial& m = c.material() ? *c.material() : defaults;
  o.setFriction(m.dynamicFriction);
  o.setRestitution(m.bounciness);
  o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

// A terrain's pair with an object that lies wholly above it meets no triangle: its narrow phase is
// skipped while the pair holds no contact (its manifolds stay as they are: empty). "Above": every
// terrain vertex under the object's bounds lies below the plane of the object's lowest point along
// its own up axis, by a clearance beyond Bullet's contact margins.
constexpr float kTerrainClearance = 0.1f;  // m

// The lowest point of an object's shape along `up` (dot product), or +infinity for a shape that
// has no supporting points to ask for.
float lowestAlong(const btCollisionShape& shape, const btTransform& frame, const btVector3& up) {
  if (shape.isConvex()) {
    const auto& convex = static_cast<const btConvexShape&>(shape);
    // Bullet looks for the supporting vertex in the shape's own space. The downward direction is
    // therefore turned by the transposed basis, which is the inverse of a rotation, and the vertex
    // found is brought back to world space by the frame.
    return (frame * convex.localGetSupportingVertex(frame.getBasis().transpose() * -up)).dot(up);
  }
  if (!shape.isCompound()) return kLongestRay;
  const auto& compound = static_cast<const btCompoundShape&>(shape);
  // Child frames are composed with the parent's, so the values compared are all world-space
  // distances along the same axis, through nested compounds too.
  float lowest = kLongestRay;
  for (int i = 0; i < compound.getNumChildShapes(); ++i)
    lowest = std::min(lowest, lowestAlong(*compound.getChildShape(i), frame * compound.getChildTransform(i), up));
  return lowest;
}

// Either proxy can be the terrain, so both are tried, and a pair without a terrain takes the usual
// path. A true answer needs two things: the heights lie below the object, and the pair has no
// contact left from before.
bool clearOfTerrain(const btBroadphasePair& pair) {
  const btBroadphaseProxy* proxies[2] = {pair.m_pProxy0, pair.m_pProxy1};
  for (int i = 0; i < 2; ++i) {
    auto* o = static_cast<const btCollisionObject*>(proxies[i]->m_clientObject);
    if (o->getUserIndex() != detail::kColliderObject) continue;
    auto* terrain = static_cast<const ColliderState*>(o->getUserPointer());
    if (!terrain->isTerrain) continue;
    if (!pair.m_algorithm) return false;  // made in the usual order, on the pair's first visit
    const btBroadphaseProxy& proxy = *proxies[1 - i];
    auto* other = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    const btTransform& frame = other->getWorldTransform();
    const btVector3 up = frame.getBasis().getColumn(1);
    const float lowest = lowestAlong(*other->getCollisionShape(), frame, up);
    const float c = kTerrainClearance;
    // The bounds grow by the clearance and the plane drops by it. For an upright object whose
    // lowest point is at 5.0, the terrain must stay below 4.9, so a vertex at 4.95 sends the pair
    // to the narrow phase.
    if (!terrain->terrainBelow(proxy.m_aabbMin.x() - c, proxy.m_aabbMin.z() - c, proxy.m_aabbMax.x() + c,
                               proxy.m_aabbMax.z() + c, fromBt(up), lowest - c))
      return false;
    static thread_local btManifoldArray manifolds;  // kept: a fresh one allocates at each pair
    manifolds.resize(0);
    // An object that has just left the ground can still hold contacts from the step before. Those
    // have to pass through the narrow phase to be dropped; if the pair were skipped,
    // gatherAndDispatch() would go on reporting them.
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m)
      if (manifolds[m]->getNumContacts() > 0) return false;
    return true;
  }
  return false;
}

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  if (!clearOfTerrain(pair)) btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Whether a ray query with these filters looks into the object: a collider the mask takes (not a
// trigger unless triggers count, not a terrain that is read apart, not a part of the excluded
// body), or a body some part of which the mask takes (else it is not walked shape by shape).
bool looksInto(const btCollisionObject* o, unsigned mask, bool triggers, bool skipTerrains, const BodyState* exclude) {
  if (o->getUserIndex() == detail::kColliderObject) {
    auto* cs = static_cast<const ColliderState*>(o->getUserPointer());
    if (cs->isTrigger() && !triggers) return false;
    // A ray that reads terrains apart must not meet them again in the query. The exemption covers
    // static terrains, the ones attachCollider() puts in `terrains`.
    if (skipTerrains && cs->isTerrain && !cs->owner) return false;
    if (exclude && cs->owner == exclude) return false;
    return layerMeets(mask, *cs);
  }
  auto* body = static_cast<const BodyState*>(o->getUserPointer());
  if (body == exclude) return false;
  // A body's triggers are Bullet objects of their own, so its solid shapes decide here. This is a
  // coarse test: one matching part lets the whole body through, and QueryRay::addSingleResult()
  // then checks the layer of the part that was hit.
  return std::any_of(body->shapes.begin(), body->shapes.end(), [&](const ColliderState* cs) { return layerMeets(mask, *cs); });
}

// What a ray query reports of its hit.
void fillHit(RaycastHit& hit, Vector3 origin, Vector3 dir, float distance, Vector3 normal, Collider* c) {
  // Expects `dir` at unit length, or distance and point would disagree. The normal may come in at
  // any nonzero length.
  hit.distance = distance;
  hit.point = origin + dir * distance;
  hit.normal = normal.normalized();
  hit.collider = c;
  hit.rigidbody = c->attachedRigidbody();
  hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->transform();
}

// Ray query over the world with the engine's filters: layers, triggers, an excluded body.
struct QueryRay final : btCollisionWorld::RayResultCallback {
  QueryRay(const PhysicsWorld::Impl& w, btVector3 from, btVector3 to, unsigned mask, bool triggers, bool all)
      : world(w), from(from), to(to), mask(mask), hitTriggers(triggers), collectAll(all) {}

  struct Hit {
    float fraction;
    Vector3 normal;
    ColliderState* collider;
  };

  // Takes the place of Bullet's own group and mask test, which this class does not consult.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return looksInto(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, hitTriggers, skipTerrains, exclude);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet gives the index of a convex child in m_triangleIndex. For a mesh it
    // is the triangle's number, which colliderOf() does not use on an object that stands for a
    // single collider.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    ColliderState* cs = world.colliderOf(r.m_collisionObject, child);
    // The body may have been let in for another of its parts. Returning the present fraction
    // unchanged makes this part count as missed, so something behind it can still be found.
    if (!cs || !layerMeets(mask, *cs)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The closest fraction stays at 1 while collecting, so Bullet does not cut the ray short at
    // the first hit and goes on to what lies behind. The hits arrive in no useful order;
    // raycastAll() sorts them.
    if (collectAll) {
      hits.push_back({r.m_hitFraction, fromBt(n), cs});
      return m_closestHitFraction;
    }
    // Lowering the fraction lets Bullet pass over whatever starts farther along the ray, so the
    // last hit stored is the nearest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    closest = {r.m_hitFraction, fromBt(n), cs};
    return r.m_hitFraction;
  }

  const PhysicsWorld::Impl& world;
  btVector3 from, to;
  unsigned mask;
  bool hitTriggers, collectAll;
  bool skipTerrains = false;
  const BodyState* exclude = nullptr;
  // A null collider means that nothing was hit; the callers test that and not the fraction.
  Hit closest{1, {}, nullptr};
  std::vector<Hit> hits;
};

// A total order on index, then generation: (3, 1) comes before (3, 2), and both before (4, 0). It
// decides which collider of a pair is `a` and lets two sorted pair lists be walked together.
bool handleLess(Handle a, Handle b) { return std::tie(a.index, a.generation) < std::tie(b.index, b.generation); }

enum class Phase { Enter, Stay, Exit };

// Calls the event on every active, enabled behaviour of the object (handles first: handlers may
// add or destroy components).
template <class Call>
void forEachBehaviour(GameObject* o, Call&& call) {
  if (!o) return;
  std::vector<Handle> handles;
  handles.reserve(o->components().size());
  for (const auto& c : o->components())
    if (dynamic_cast<Behaviour*>(c.get())) handles.push_back(c->handle());
  // Each handle is resolved just before its call. A behaviour that an earlier handler destroyed or
  // disabled is passed over, and one added meanwhile does not hear this event.
  for (Handle h : handles)
    if (auto* b = static_cast<Behaviour*>(resolveHandle(h)); b && b->isActiveAndEnabled()) call(*b);
}

// Tells one side of a pair: first the behaviours on the collider's own object, then those on its
// body's object. When the two are the same object the second is dropped, so that nobody hears the
// event twice.
void deliver(Collider& self, Collider& other, const PairRecord& rec, bool selfIsA, Phase phase) {
  GameObject* own = self.gameObject();
  Rigidbody* rb = self.attachedRigidbody();
  GameObject* bodyObject = rb ? rb->gameObject() : nullptr;
  if (bodyObject == own) bodyObject = nullptr;
  // A handler may destroy the other collider. The calls below check this reference each time and
  // stop once it is gone, so no behaviour is handed a dead collider.
  const Ref<Collider> otherRef(&other);
  if (rec.trigger) {
    auto call = [&](Behaviour& b) {
      if (!otherRef) return;
      if (phase == Phase::Enter) b.onTriggerEnter(other);
      else if (phase == Phase::Stay) b.onTriggerStay(other);
      else b.onTriggerExit(other);
    };
    forEachBehaviour(own, call);
    forEachBehaviour(bodyObject, call);
    return;
  }
  Collision col;
  // Records are written from a's side. For b the directed values turn round: a relative velocity
  // of (20, 0, 0) seen from a reads (-20, 0, 0) from b. Points and separations have no side and
  // stay as they are.
  const float sign = selfIsA ? 1.0f : -1.0f;
  col.relativeVelocity = rec.relativeVelocity * sign;
  col.impulse = rec.impulse * sign;
  col.collider = &other;
  col.rigidbody = other.attachedRigidbody();
  col.gameObject = other.gameObject();
  col.transform = col.rigidbody ? col.rigidbody->transform() : other.transform();
  for (const auto& c : rec.contacts) col.contacts.push_back({c.point, c.normal * sign, &self, &other, c.separation});
  auto call = [&](Behaviour& b) {
    if (!otherRef) return;
    if (phase == Phase::Enter) b.onCollisionEnter(col);
    else if (phase == Phase::Stay) b.onCollisionStay(col);
    else b.onCollisionExit(col);
  };
  forEachBehaviour(own, call);
  forEachBehaviour(bodyObject, call);
}

void deliverPair(const PairRecord& rec, Phase phase) {
  Collider* a = rec.colliderA.get();
  Collider* b = rec.colliderB.get();
  if (!a || !b) return;
  deliver(*a, *b, rec, true, phase);
  // Both references are read again because a's handlers may have destroyed either collider, and
  // then b's side is not told.
  a = rec.colliderA.get(), b = rec.colliderB.get();
  if (a && b) deliver(*b, *a, rec, false, phase);
}

}  // namespace

// ---- BodyState ----

void detail::BodyState::setObjectFrame(const btTransform& frame, bool teleport) {
  // Bullet places a body at its centre of mass. With the object unrotated at the origin and com at
  // (0, 0.5, 0), the body goes to y = 0.5. objectFrame() is the reverse, so the two must keep the
  // same convention.
  const btTransform t = frame * btTransform(btQuaternion::getIdentity(), com);
  body->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between the interpolation transform
  // and the world transform. A teleport closes that gap so the jump counts as no motion; otherwise
  // the gap is left so that the body can push what it meets.
  if (teleport) body->setInterpolationWorldTransform(t);
}

// ---- Impl ----

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
  filter = std::make_unique<OverlapFilter>(*this);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
  dispatcher.setNearCallback(nearCallback);
  world->setGravity(toBt(owner.gravity()));
  // Statics are refreshed when they move; everything that moves stays active.
  world->setForceUpdateAllAabbs(false);
  // This callback is global to Bullet and serves every world in the process, so it has to work
  // without any state of this one.
  gContactAddedCallback = averageMaterials;
}

// Bullet holds raw pointers to these objects, so they leave its world before the states that own
// them are freed. The components can outlive the world, and their back pointers are cleared so
// that none points at freed state.
PhysicsWorld::Impl::~Impl() {
  for (auto& cs : colliders) {
    if (cs->object) world->removeCollisionObject(cs->object.get());
    cs->collider->state_ = nullptr;
  }
  for (auto& b : bodies) {
    world->removeRigidBody(b->body.get());
    b->rb->state_ = nullptr;
    for (WheelCollider* w : b->wheels) w->body_ = nullptr;
  }
}

// Null for a static collider. A collider object can have an owner as well: a trigger that follows
// a body.
BodyState* PhysicsWorld::Impl::ownerOf(const btCollisionObject* o) const {
  if (o->getUserIndex() == detail::kBodyObject) return static_cast<BodyState*>(o->getUserPointer());
  return static_cast<const ColliderState*>(o->getUserPointer())->owner;
}

// The child's own user pointer is read, not the body's `shapes` at the same index. Removing a
// child from a Bullet compound moves the last one into the gap, while std::erase keeps the order
// of `shapes`, so the two lists can differ.
ColliderState* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int child) const {
  if (o->getUserIndex() == detail::kColliderObject) return static_cast<ColliderState*>(o->getUserPointer());
  auto* b = static_cast<const BodyState*>(o->getUserPointer());
  const int n = b->compound->getNumChildShapes();
  if (n == 0) return nullptr;
  // Bullet may give -1 where no child is named; the first child then answers for the body. Null is
  // left to mean a body without solid shapes.
  if (child < 0 || child >= n) child = 0;
  return static_cast<ColliderState*>(b->compound->getChildShape(child)->getUserPointer());
}

// For pairing, a body counts with the layer of its own object, whatever the layers of its parts.
// Ray queries go by the layer of the part instead.
int PhysicsWorld::Impl::layerOf(const btCollisionObject* o) const {
  if (o->getUserIndex() == detail::kBodyObject) return static_cast<BodyState*>(o->getUserPointer())->rb->gameObject()->layer();
  return static_cast<const ColliderState*>(o->getUserPointer())->collider->gameObject()->layer();
}

// Symmetric in its two arguments, as Bullet may name a pair either way round.
bool PhysicsWorld::Impl::shouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
  const BodyState* ba = ownerOf(a);
  const BodyState* bb = ownerOf(b);
  if (ba == bb) return false;  // two statics, or parts of one body
  if (!owner.getIgnoreLayerCollision(layerOf(a), layerOf(b))) {
    const bool triggerA = a->getUserIndex() == detail::kColliderObject && static_cast<const ColliderState*>(a->getUserPointer())->isTrigger();
    const bool triggerB = b->getUserIndex() == detail::kColliderObject && static_cast<const ColliderState*>(b->getUserPointer())->isTrigger();
    // A trigger pairs even with something no contact could move, such as a kinematic body passing
    // through a static trigger. For solid sides at least one must be a simulated body, or the
    // contact would have nothing to push.
    if (triggerA || triggerB) return true;
    return (ba && !ba->kinematic()) || (bb && !bb->kinematic());
  }
  return false;
}

// The nearest registered body going up the hierarchy owns the collider. A Rigidbody without state
// is passed over, so addBody() sets state_ before it calls this and removeBody() clears it first.
BodyState* PhysicsWorld::Impl::findOwner(const Collider& c) const {
  for (const GameObject* o = c.gameObject(); o; o = o->parentObject())
    for (Rigidbody* rb : o->getComponents<Rigidbody>())
      if (rb->state_) return rb->state_;
  return nullptr;
}

// Expects the owner and the shape to be settled already. A solid collider of a body becomes a
// child of its compound; a static collider or a trigger gets a Bullet object of its own.
void PhysicsWorld::Impl::attachCollider(ColliderState& cs) {
  ++broadphaseVersion;
  Collider& c = *cs.collider;
  cs.seenVersion = c.transform()->version();
  // A collider without a shape stays registered with nothing in Bullet; a later rebuildCollider()
  // can still give it one.
  if (!cs.shape) return;
  cs.shape->setUserPointer(&cs);
  if (cs.owner) {
    const btTransform rel = cs.owner->objectFrame().inverse() * frameOf(*c.transform());
    // Kept in the space of the owner's object, not of its centre of mass, so it stays true when
    // the centre moves and refreshMass() can work out the child transforms again from it.
    cs.local = rel * cs.shapeOffset;
  }
  if (cs.owner && !c.isTrigger()) {
    cs.owner->compound->addChildShape(btTransform(btQuaternion::getIdentity(), -cs.owner->com) * cs.local,
                                      cs.shape.get());
    cs.owner->shapes.push_back(&cs);
    // A body is one Bullet object and so carries one friction and bounciness: those of the
    // collider that was its first when attached.
    if (cs.owner->shapes.size() == 1) applyMaterial(*cs.owner->body, c);
    refreshMass(*cs.owner);
    return;
  }
  cs.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *cs.object;
  o.setCollisionShape(cs.shape.get());
  o.setUserPointer(&cs);
  o.setUserIndex(detail::kColliderObject);
  applyMaterial(o, c);
  int flags = o.getCollisionFlags();
  if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (cs.owner) {
    // Bullet is not to move this object. syncInbound() and syncOutbound() place it from the body's
    // frame, and with deactivation disabled it keeps being tested for overlaps.
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o.setWorldTransform(cs.owner->objectFrame() * cs.local);
    o.setActivationState(DISABLE_DEACTIVATION);
    cs.owner->triggers.push_back(&cs);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (cs.isTerrain) {
      auto* terrain = static_cast<TerrainCollider*>(&c);
      const Vector3 size = terrain->terrainData()->size;
      cs.terrainOrigin = c.transform()->position();
      // A Bullet heightfield is centred on its bounds, while the terrain's position is its low
      // corner. A size of (100, 20, 100) at the origin puts the object at (50, 10, 50). The
      // transform's rotation is not used, and the small floor keeps a flat terrain from having
      // zero height.
      o.setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                      toBt(cs.terrainOrigin + Vector3(size.x, std::max(size.y, 1e-3f), size.z) * 0.5f)));
      terrains.push_back(&cs);
    } else {
      o.setWorldTransform(frameOf(*c.transform()) * cs.shapeOffset);
    }
    // Statics need no per-step bounds update; they are refreshed when moved.
    o.setActivationState(ISLAND_SLEEPING);
  }
  o.setCollisionFlags(flags);
  // Bullet's filter bits are left wide, because OverlapFilter decides about pairs once it is
  // installed.
  world->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

// Undoes attachCollider() but leaves the owner and the shape in the state. Callers change these
// only afterwards, since the old owner is needed here to find the compound and its lists.
void PhysicsWorld::Impl::detachCollider(ColliderState& cs) {
  ++broadphaseVersion;
  if (cs.object) {
    world->removeCollisionObject(cs.object.get());
    cs.object.reset();
    if (cs.owner) std::erase(cs.owner->triggers, &cs);
    std::erase(terrains, &cs);
  } else if (cs.owner && cs.shape) {
    btCompoundShape& compound = *cs.owner->compound;
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
      if (compound.getChildShape(i) == cs.shape.get()) {
        // Searched by shape pointer, because child indices shift when other parts are removed.
        compound.removeChildShapeByIndex(i);
        break;
      }
    std::erase(cs.owner->shapes, &cs);
    // Contacts of the removed part go with it.
    if (btBroadphaseProxy* proxy = cs.owner->body->getBroadphaseHandle())
      world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
    refreshMass(*cs.owner);
  }
}

// Works out the centre of mass and the inertia after a change of shapes or parameters. The
// object's frame is saved first, because the body's transform is measured from the centre that is
// about to move; putting the frame back at the end keeps the object where it was.
void PhysicsWorld::Impl::refreshMass(BodyState& b) {
  const btTransform oldFrame = b.objectFrame();
  const Rigidbody::Params& p = b.rb->p_;
  if (p.hasCenterOfMass) {
    b.com = toBt(p.centerOfMass);
  } else {
    btVector3 sum(0, 0, 0);
    float volume = 0;
    // The parts weigh in by volume. A part of volume 1 at x = 0 and one of volume 3 at x = 4 put
    // the centre at x = 3.
    for (ColliderState* cs : b.shapes) {
      sum += cs->local.getOrigin() * cs->volume;
      volume += cs->volume;
    }
    b.com = volume > 0 ? sum / volume : btVector3(0, 0, 0);
  }
  const btTransform toCom(btQuaternion::getIdentity(), -b.com);
  btCompoundShape& compound = *b.compound;
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    auto* cs = static_cast<ColliderState*>(compound.getChildShape(i)->getUserPointer());
    // The false puts off the compound's bounds, which are then worked out once after the loop and
    // not for each child.
    compound.updateChildTransform(i, toCom * cs->local, false);
  }
  compound.recalculateLocalAabb();
  btVector3 inertia(0, 0, 0);
  // Bullet takes a mass of zero to mean a static object, so a simulated body keeps a tiny positive
  // mass.
  const float mass = std::max(p.mass, 1e-7f);
  if (!p.isKinematic) {
    // A body without solid shapes takes the inertia of a cube with 1 m sides, m / 6: a mass of 12
    // gives 2 about each axis. A zero inertia would leave it unable to turn under torque.
    if (compound.getNumChildShapes() > 0)
      compound.calculateLocalInertia(mass, inertia);
    else
      inertia = btVector3(1, 1, 1) * (mass / 6.0f);
  }
  b.body->setMassProps(p.isKinematic ? 0.0f : mass, inertia);
  b.body->updateInertiaTensor();
  // Done as a teleport, since a shifted centre of mass is not motion and must not turn into
  // velocity.
  b.setObjectFrame(oldFrame, true);
  b.sprungDirty = true;
}

// The records leave `pairs` before any handler runs, because a handler may remove another collider
// and come back in here. The copies keep the data the exit events need.
void PhysicsWorld::Impl::exitPairsOf(const Collider& c) {
  const Handle h = c.handle();
  std::vector<PairRecord> leaving;
  std::erase_if(pairs, [&](const PairRecord& p) {
    if (p.a != h && p.b != h) return false;
    leaving.push_back(p);
    return true;
  });
  for (const PairRecord& p : leaving) deliverPair(p, Phase::Exit);
}

// Returning true from processOverlap() has Bullet delete the pair along with its contacts. The
// exit events follow in the next step, when gatherAndDispatch() no longer finds the pair.
void PhysicsWorld::Impl::refilterPairs() {
  struct Remover final : btOverlapCallback {
    explicit Remover(const Impl& w) : world(w) {}
    bool processOverlap(btBroadphasePair& pair) override {
      return !world.shouldPair(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                               static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    }
    const Impl& world;
  } remover(*this);
  broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&remover, &dispatcher);
}

// Brings moves made by the game into Bullet before the wheels and the solver run. The order within
// a body matters: first its own frame, then its solid parts, then its triggers, as both kinds of
// part are measured from that frame.
void PhysicsWorld::Impl::syncInbound() {
  for (auto& bp : bodies) {
    BodyState& b = *bp;
    const Transform& t = *b.rb->transform();
    bool moved = false;
    if (t.version() != b.seenVersion) {
      // A simulated body jumps to its new place without gaining speed. A kinematic one keeps its
      // earlier interpolation transform, so that Bullet sees the move as velocity.
      b.setObjectFrame(frameOf(t), !b.kinematic());
      b.seenVersion = t.version();
      b.body->activate(true);
      moved = true;
    }
    if (b.hasKinematicTarget) {
      // Comes after the transform, so a kinematic target wins when both are set.
      b.setObjectFrame(b.kinematicTarget, false);
      moved = true;
    }
    // The wheels cast their rays before Bullet next refreshes the bounds, so a moved body must be
    // put in its new place in the broadphase now.
    if (moved) world->updateSingleAabb(b.body.get());
    bool partsMoved = false;
    // Worked out only for a part that moved (most steps none does).
    std::optional<btTransform> inverse;
    auto frameInverse = [&]() -> const btTransform& {
      // Read after the body's frame has been set above. It stays valid across refreshMass(), which
      // moves the centre of mass but puts the object's frame back.
      if (!inverse) inverse = b.objectFrame().inverse();
      return *inverse;
    };
    for (ColliderState* cs : b.shapes)
      if (cs->collider->transform()->version() != cs->seenVersion) {
        cs->local = frameInverse() * frameOf(*cs->collider->transform()) * cs->shapeOffset;
        cs->seenVersion = cs->collider->transform()->version();
        partsMoved = true;
      }
    if (partsMoved) refreshMass(b);
    for (ColliderState* cs : b.triggers)
      if (cs->collider->transform()->version() != cs->seenVersion || moved) {
        // A trigger is placed again when its body moved as well as when it moved itself, since its
        // Bullet object is separate and does not follow the compound.
        cs->local = frameInverse() * frameOf(*cs->collider->transform()) * cs->shapeOffset;
        cs->seenVersion = cs->collider->transform()->version();
        cs->object->setWorldTransform(b.objectFrame() * cs->local);
      }
  }
  for (auto& csp : colliders) {
    ColliderState& cs = *csp;
    // Covers colliders without a body, triggers among them; those with an owner were handled in
    // the loop above.
    if (cs.owner || !cs.object || cs.collider->transform()->version() == cs.seenVersion) continue;
    cs.seenVersion = cs.collider->transform()->version();
    if (cs.isTerrain) {
      const Vector3 size = static_cast<TerrainCollider*>(cs.collider)->terrainData()->size;
      cs.terrainOrigin = cs.collider->transform()->position();
      cs.object->setWorldTransform(btTransform(
          btQuaternion::getIdentity(), toBt(cs.terrainOrigin + Vector3(size.x, std::max(size.y, 1e-3f), size.z) * 0.5f)));
    } else {
      cs.object->setWorldTransform(frameOf(*cs.collider->transform()) * cs.shapeOffset);
    }
    // Setting a transform does not move the object's bounds, and Bullet's pass over active objects
    // leaves out a sleeping static. Without this, queries would go on finding it in its old place.
    world->updateSingleAabb(cs.object.get());
  }
}

void PhysicsWorld::Impl::limitSpin(BodyState& b) {
  if (b.kinematic()) return;
  const btVector3 w = b.body->getAngularVelocity();
  const float limit = b.rb->p_.maxAngularVelocity;
  // Scaling the whole vector keeps the axis of the spin: a limit of 7 on a spin of 14 halves each
  // component. The test compares squares, so the root is taken only when the limit is passed.
  if (w.length2() > limit * limit) b.body->setAngularVelocity(w * (limit / w.length()));
}

void PhysicsWorld::Impl::syncOutbound() {
  for (auto& bp : bodies) {
    BodyState& b = *bp;
    btRigidBody& body = *b.body;
    // A kinematic body is written back only if it was given a target, since otherwise its
    // transform is the source. A sleeping body has not moved, and leaving it out spares its
    // transform a change of version.
    if (b.kinematic() ? !b.hasKinematicTarget : !body.isActive()) continue;
    b.hasKinematicTarget = false;
    // The solver can add spin, so the limit applied before the step is applied again to its
    // result.
    limitSpin(b);
    const btTransform frame = b.objectFrame();
    Transform& t = *b.rb->transform();
    // A root's local pose is its world pose: set as one change, not a position and then a rotation.
    if (t.parent()) t.setPositionAndRotation(fromBt(frame.getOrigin()), fromBt(frame.getRotation()));
    else t.setLocalPositionAndRotation(fromBt(frame.getOrigin()), fromBt(frame.getRotation()));
    // Takes over the version this write has just made; without it the next syncInbound() would
    // read the step's own result as a move by the game and teleport the body. Parts and wheels
    // below moved with it and are marked likewise.
    b.seenVersion = t.version();
    for (ColliderState* cs : b.shapes) cs->seenVersion = cs->collider->transform()->version();
    for (ColliderState* cs : b.triggers) {
      cs->seenVersion = cs->collider->transform()->version();
      cs->object->setWorldTransform(frame * cs->local);
    }
    for (WheelCollider* w : b.wheels) w->seenVersion_ = w->transform()->version();
  }
}

// Turns Bullet's manifolds into one sorted record per collider pair, compares that list with the
// one from the step before and delivers the differences. All lists are settled before the first
// handler runs.
void PhysicsWorld::Impl::gatherAndDispatch() {
  std::vector<PairRecord> now;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
    const int count = m.getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = m.getBody0();
    const btCollisionObject* o1 = m.getBody1();
    const btManifoldPoint& first = m.getContactPoint(0);
    // Bullet gives each pair of child shapes a manifold of its own, so the first contact names the
    // colliders for all points in it.
    ColliderState* c0 = colliderOf(o0, first.m_index0);
    ColliderState* c1 = colliderOf(o1, first.m_index1);
    if (!c0 || !c1) continue;
    const bool trigger = c0->isTrigger() || c1->isTrigger();
    if (!trigger) {
      const BodyState* b0 = c0->owner;
      const BodyState* b1 = c1->owner;
      // The rule of shouldPair() again: solid sides of which neither is simulated report nothing.
      if (!((b0 && !b0->kinematic()) || (b1 && !b1->kinematic()))) continue;
    }
    const float threshold = trigger ? 0.0f : kContactDistance;
    // Bullet may list the two objects either way round. Ordering by handle gives a pair the same
    // key in each step, which the comparison with the earlier list relies on.
    const bool swap = handleLess(c1->collider->handle(), c0->collider->handle());
    PairRecord rec;
    rec.a = (swap ? c1 : c0)->collider->handle();
    rec.b = (swap ? c0 : c1)->collider->handle();
    rec.trigger = trigger;
    const float toA = swap ? -1.0f : 1.0f;  // normalOnB points towards body0
    Vector3 impulse{};
    for (int p = 0; p < count; ++p) {
      const btManifoldPoint& pt = m.getContactPoint(p);
      // Bullet keeps points a little before the shapes touch. A gap of 0.005 m counts for solid
      // colliders and does not for a trigger.
      if (pt.getDistance() > threshold) continue;
      const Vector3 normal = fromBt(pt.m_normalWorldOnB) * toA;
      rec.contacts.push_back({fromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f), normal, pt.getDistance()});
      // Sums the push along the normals; friction is not part of it.
      impulse += normal * pt.getAppliedImpulse();
    }
    if (rec.contacts.empty()) continue;
    // For a trigger the points only showed that there is an overlap. They can be dropped only
    // after the check for emptiness, or no trigger would be reported.
    if (trigger) rec.contacts.clear();
    rec.impulse = impulse;
    // Uses the velocities stored before the solver ran. After it, a car that hit a wall would
    // already read as nearly stopped. A collider without a body counts as standing still, and a
    // body's spin is not included.
    auto velocityOf = [](const ColliderState* cs) { return cs->owner ? cs->owner->stepVelocity : Vector3{}; };
    const Vector3 va = velocityOf(swap ? c1 : c0), vb = velocityOf(swap ? c0 : c1);
    rec.relativeVelocity = va - vb;
    now.push_back(std::move(rec));
  }
  // Sorting brings records of the same pair next to each other for the merge below, and gives the
  // order in which the two lists are walked.
  std::sort(now.begin(), now.end(), [](const PairRecord& x, const PairRecord& y) {
    if (x.a != y.a) return handleLess(x.a, y.a);
    return handleLess(x.b, y.b);
  });
  // One record per collider pair (a pair can span several manifolds).
  std::vector<PairRecord> merged;
  for (PairRecord& r : now) {
    if (!merged.empty() && merged.back().a == r.a && merged.back().b == r.b) {
      PairRecord& m = merged.back();
      m.contacts.insert(m.contacts.end(), r.contacts.begin(), r.contacts.end());
      m.impulse += r.impulse;
      continue;
    }
    merged.push_back(std::move(r));
  }
  // `previous` says which list `index` refers to, as an exit has its data only in the old one.
  struct Event {
    std::size_t index;
    Phase phase;
    bool previous;
  };
  std::vector<Event> events;
  std::size_t i = 0, j = 0;
  auto less = [](const PairRecord& x, const PairRecord& y) {
    return x.a != y.a ? handleLess(x.a, y.a) : handleLess(x.b, y.b);
  };
  // Walks both sorted lists at once. With (1,2) and (1,5) in contact before and (1,2) and (3,4)
  // now, it gives a stay for (1,2), an exit for (1,5) and an enter for (3,4). It relies on `pairs`
  // being sorted, which holds since it is last step's merged list and erasing keeps the order.
  while (i < merged.size() || j < pairs.size()) {
    if (j == pairs.size() || (i < merged.size() && less(merged[i], pairs[j]))) {
      events.push_back({i++, Phase::Enter, false});
    } else if (i == merged.size() || less(pairs[j], merged[i])) {
      events.push_back({j++, Phase::Exit, true});
    } else {
      // A collider that turned into a trigger (or back) leaves one kind of contact for the other.
      if (merged[i].trigger != pairs[j].trigger) {
        events.push_back({j, Phase::Exit, true});
        events.push_back({i, Phase::Enter, false});
      } else {
        events.push_back({i, Phase::Stay, false});
      }
      ++i, ++j;
    }
  }
  // The records last until the next step, longer than a collider may live, so they hold references
  // that deliverPair() can test.
  for (PairRecord& r : merged) {
    r.colliderA = Ref<Collider>(static_cast<Collider*>(resolveHandle(r.a)));
    r.colliderB = Ref<Collider>(static_cast<Collider*>(resolveHandle(r.b)));
  }
  std::vector<PairRecord> previous = std::move(pairs);
  // The member is replaced before any event goes out, and the loop below reads the two local
  // lists. A handler that removes a collider can thus have exitPairsOf() edit `pairs` without
  // disturbing this loop.
  pairs = merged;
  for (const Event& e : events) deliverPair(e.previous ? previous[e.index] : merged[e.index], e.phase);
}

// Expects stepMask to be set for this step. Triggers, terrains and the body's own parts do not
// count, to match what probe() would ask of the ray query.
bool PhysicsWorld::Impl::othersWithin(const BodyState& b, Vector3 lo, Vector3 hi) {
  return anyProxyWithin(lo, hi, [&b](const btBroadphaseProxy& proxy) {
    return looksInto(static_cast<const btCollisionObject*>(proxy.m_clientObject), b.stepMask, false, true, &b);
  });
}

bool PhysicsWorld::Impl::othersOnGroundRay(Vector3 lo, Vector3 hi, unsigned mask, bool triggers) {
  const btVector3 slack(0.01f, 0.01f, 0.01f), around(3.5f, 1, 3.5f);  // m: a car's wheels from any one of them
  const btVector3 l = toBt(lo) - slack, h = toBt(hi) + slack;
  GroundRayLeaves& near = groundRayLeaves;
  // The stored leaves serve again while the broadphase is unchanged and the new box lies wholly
  // inside the stored one. A box from x = 9.99 to 10.01 stores leaves for 6.49 to 13.51, so a
  // wheel at x = 12.5 needs no new walk if y and z fit too.
  if (near.broadphaseVersion != broadphaseVersion || !(near.lo.x() <= l.x() && near.lo.y() <= l.y() && near.lo.z() <= l.z() &&
                                                       h.x() <= near.hi.x() && h.y() <= near.hi.y() && h.z() <= near.hi.z())) {
    near.lo = l - around, near.hi = h + around;
    near.broadphaseVersion = broadphaseVersion;
    near.met.clear();
    walkLeaves(detail::BoxTest(near.lo, near.hi), [&](const btDbvtNode* leaf) {
      // Leaves are stored unfiltered, because the next ray may come with another mask or trigger
      // choice; those are applied in the test below. Returning false keeps the walk going to the
      // end.
      near.met.push_back(leaf);
      return false;
    });
  }
  const detail::BoxTest box(l, h);
  return std::any_of(near.met.begin(), near.met.end(), [&](const btDbvtNode* leaf) {
    return box.meets(leaf->volume) &&
           looksInto(static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject),
                     mask, triggers, true, nullptr);
  });
}

void PhysicsWorld::Impl::probe(const BodyState& self, const ProbeRay* rays, ProbeHit* hits, bool* found,
                               std::size_t count) {
  const unsigned mask = self.stepMask;
  // The distance starts at the ray's full length and shrinks as nearer things are found, so
  // terrains and the ray query compete on the same value.
  for (std::size_t k = 0; k < count; ++k) hits[k].distance = rays[k].length, hits[k].collider = nullptr;
  // Terrains: read the heightfield (the ray is close to vertical for a wheel on its wheels). Where
  // the ray meets the plane of the triangle under the current guess; a near-vertical ray settles at
  // the second sample. The rays go side by side, each the same steps as alone.
  constexpr std::size_t kMost = 8;
  for (ColliderState* t : terrains) {
    if (t->isTrigger() || !layerMeets(mask, *t)) continue;
    for (std::size_t first = 0; first < count; first += kMost) {
      const std::size_t end = std::min(count, first + kMost);
      float s[kMost], along[kMost];  // along: dir . n
      Vector3 n[kMost];
      int triangle[kMost];  // whose normal n is: the next sample in the same triangle keeps it
      bool sampled[kMost], going[kMost];
      for (std::size_t k = first; k < end; ++k) {
        const std::size_t i = k - first;
        // The first guess is the ray's start. A ray that points less steeply down than the limit
        // is not read here and finds its terrains through the query below.
        s[i] = 0, triangle[i] = -1, sampled[i] = false, going[i] = rays[k].dir.y < kTerrainReadSlope;
      }
      for (int iteration = 0; iteration < 3; ++iteration)
        for (std::size_t k = first; k < end; ++k) {
          const std::size_t i = k - first;
          if (!going[i]) continue;
          const Vector3 from = rays[k].from, dir = rays[k].dir;
          const Vector3 p = from + dir * s[i];
          detail::HeightfieldPoint at;
          if (!detail::locateHeightfield(t->heights.data(), 1.0f, t->resolution, t->terrainOrigin, t->cellX, t->cellZ, p.x,
                                         p.z, at)) {
            going[i] = false;
            continue;
          }
          if (at.triangle != triangle[i]) {
            n[i] = detail::heightfieldNormal(at, t->cellX, t->cellZ);
            along[i] = Vector3::dot(dir, n[i]);
            triangle[i] = at.triangle;
          }
          // For a ray from 1 m above flat ground straight down, the first sample gives 1 and the
          // second gives 1 again, which settles it. On a slope the first result may lie over
          // another triangle, whose plane then gives the next one.
          const float next = Vector3::dot(Vector3(p.x, at.height, p.z) - from, n[i]) / along[i];
          sampled[i] = true;
          const bool settled = std::fabs(next - s[i]) < 1e-4f;
          s[i] = next;
          // A guess behind the start or beyond the nearest hit so far ends the search; the check
          // after the loop rejects it.
          if (settled || s[i] < 0 || s[i] > hits[k].distance) going[i] = false;
        }
      for (std::size_t k = first; k < end; ++k) {
        const std::size_t i = k - first;
        ProbeHit& hit = hits[k];
        if (sampled[i] && s[i] >= 0 && s[i] <= hit.distance) {
          hit.distance = s[i];
          hit.point = rays[k].from + rays[k].dir * s[i];
          hit.normal = n[i];
          hit.collider = t;
        }
      }
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    ProbeHit& hit = hits[k];
    const Vector3 from = rays[k].from, dir = rays[k].dir;
    const bool readTerrains = dir.y < kTerrainReadSlope;
    found[k] = hit.collider != nullptr;
    // Nothing else near the wheels: the query would find nothing.
    if (readTerrains && !self.wheelRaysMeetOthers) continue;
    // The segment ends at the terrain's hit, so whatever the query finds is nearer. Its fraction
    // is of that shortened distance: terrain at 0.4 m and a fraction of 0.5 give 0.2 m.
    const btVector3 a = toBt(from), b = toBt(from + dir * hit.distance);
    QueryRay ray(*this, a, b, mask, false, false);
    ray.skipTerrains = readTerrains;
    ray.exclude = &self;
    world->rayTest(a, b, ray);
    if (ray.closest.collider) {
      hit.distance *= ray.closest.fraction;
      hit.point = from + dir * hit.distance;
      hit.normal = ray.closest.normal.normalized();
      hit.collider = ray.closest.collider;
    }
    found[k] = hit.collider != nullptr;
  }
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() {
  // Bit b of layerMasks_[a] set means that layers a and b meet; at first all of them do.
  for (unsigned& m : layerMasks_) m = ~0u;
  impl_ = std::make_unique<Impl>(*this);
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->service<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::setGravity(Vector3 g) {
  gravity_ = g;
  impl_->world->setGravity(toBt(g));
  for (auto& b : impl_->bodies)
    if (b->rb->useGravity() && !b->kinematic()) b->body->activate(true);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  VELKARO_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "layers run 0 to 31");
  if (ignore) {
    // Both directions change together, so the answer does not depend on the order in which two
    // layers are named.
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
    impl_->refilterPairs();
  } else {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
    // Pairs that were filtered out appear once their bounds are tested again.
    for (auto& body : impl_->bodies) body->body->activate(true);
  }
}

// There is no assert here: a layer outside 0 to 31 wraps round, so 33 reads as 1.
bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const { return !((layerMasks_[a & 31] >> (b & 31)) & 1u); }

// The order is fixed: the game's moves in, wheels, speed limits and stored velocities, Bullet's
// step, poses out, events. Each stage reads what the one before has written.
void PhysicsWorld::physicsStep(float dt) {
  // A step of no length changes nothing and sends no events, so contacts carry over to the next
  // real step.
  if (dt <= 0) return;
  Impl& w = *impl_;
  ++w.broadphaseVersion;
  w.syncInbound();
  for (auto& b : w.bodies) {
    if (b->wheels.empty() || b->kinematic() || !b->body->isActive()) continue;
    // Worked out once for all wheels of the body, which does not move while they step. The mask
    // has to be set before stepBody(), as the probes filter by it.
    b->stepFrame = b->objectFrame();
    b->stepRotation = fromBt(b->stepFrame.getRotation());
    b->stepMask = layerCollisionMask(b->rb->gameObject()->layer());
    for (WheelCollider* wheel : b->wheels)
      if (wheel->isActiveAndEnabled()) detail::WheelSolver::refreshPose(*b, *wheel);
    if (b->sprungDirty) b->updateSprungMasses();
    detail::WheelSolver::stepBody(w, *b, dt);
  }
  for (auto& b : w.bodies) {
    w.limitSpin(*b);
    b->stepVelocity = fromBt(b->body->getLinearVelocity());  // contacts report what the bodies met with
  }
  // With zero substeps Bullet advances once by exactly dt and does not cut time into fixed steps
  // of its own, so the length of a step is the caller's choice.
  w.world->stepSimulation(dt, 0);
  ++w.broadphaseVersion;
  // Poses go out before events, so handlers read transforms that match the contacts they are told
  // about.
  w.syncOutbound();
  w.gatherAndDispatch();
}

// Adding a collider twice does nothing. The state's address does not change when the unique_ptr
// moves into the list, so the pointers given out before that stay valid.
void PhysicsWorld::addCollider(Collider& c) {
  if (c.state_) return;
  auto cs = std::make_unique<ColliderState>();
  cs->collider = &c;
  c.state_ = cs.get();
  cs->owner = impl_->findOwner(c);
  detail::buildShape(*cs, cs->owner && !cs->owner->kinematic());
  impl_->attachCollider(*cs);
  impl_->colliders.push_back(std::move(cs));
}

void PhysicsWorld::removeCollider(Collider& c) {
  ColliderState* cs = c.state_;
  if (!cs) return;
  impl_->detachCollider(*cs);
  c.state_ = nullptr;
  std::erase_if(impl_->colliders, [&](const auto& p) { return p.get() == cs; });
  // Exit events come last, when the collider is wholly unregistered, because handlers may call
  // back into the world. They need just the component and its stored records, not its physics
  // state.
  impl_->exitPairsOf(c);
}

void PhysicsWorld::rebuildCollider(Collider& c) {
  ColliderState* cs = c.state_;
  if (!cs) return;
  // Detached before the shape is replaced, since Bullet refers to the old one by raw pointer. No
  // exit is sent: the pair records stay, and the next step finds whether the contact goes on.
  impl_->detachCollider(*cs);
  cs->owner = impl_->findOwner(c);
  detail::buildShape(*cs, cs->owner && !cs->owner->kinematic());
  impl_->attachCollider(*cs);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.state_) return;
  Impl& w = *impl_;
  auto bs = std::make_unique<BodyState>();
  BodyState& b = *bs;
  b.rb = &rb;
  b.compound = std::make_unique<btCompoundShape>(true, 0);
  // The null means no motion state: poses are passed by syncInbound() and syncOutbound() instead.
  btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.p_.mass, 1e-7f), nullptr, b.compound.get());
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(detail::kBodyObject);
  b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  b.body->setWorldTransform(frameOf(*rb.transform()));
  b.seenVersion = rb.transform()->version();
  rb.state_ = &b;
  w.bodies.push_back(std::move(bs));
  // Applies flags, damping, constraints and mass, and puts the body into Bullet's world. It finds
  // the body through state_, which is why that is set above.
  bodyChanged(rb);
  b.body->setLinearVelocity(toBt(rb.p_.velocity));
  b.body->setAngularVelocity(toBt(rb.p_.angularVelocity));
  // Colliders and wheels below that belonged elsewhere move to this body.
  for (auto& cs : w.colliders)
    if (w.findOwner(*cs->collider) != cs->owner) {
      w.detachCollider(*cs);
      // Registering this body is the one thing that changed, so where the search now gives another
      // owner, it can only be this body. The shape is built again since a moving owner may need a
      // different kind.
      cs->owner = &b;
      detail::buildShape(*cs, !rb.isKinematic());
      w.attachCollider(*cs);
    }
  // Gathered into a list of its own, because removeWheel() and addWheel() edit the very lists the
  // wheels come from.
  std::vector<WheelCollider*> wheels = w.looseWheels;
  for (auto& other : w.bodies) wheels.insert(wheels.end(), other->wheels.begin(), other->wheels.end());
  for (WheelCollider* wheel : wheels)
    if (wheel->getComponentInParent<Rigidbody>() == &rb) {
      removeWheel(*wheel);
      addWheel(*wheel);
    }
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  BodyState* b = rb.state_;
  if (!b) return;
  Impl& w = *impl_;
  // The velocities are kept in the component's parameters, from which addBody() starts the body
  // again.
  rb.p_.velocity = fromBt(b->body->getLinearVelocity());
  rb.p_.angularVelocity = fromBt(b->body->getAngularVelocity());
  w.world->removeRigidBody(b->body.get());
  ++w.broadphaseVersion;
  // Cleared before the owners are looked up again, so that findOwner() passes over this body and
  // gives the next one up, or null for a collider that becomes static.
  rb.state_ = nullptr;
  for (auto& cs : w.colliders)
    if (cs->owner == b) {
      w.detachCollider(*cs);
      cs->owner = w.findOwner(*cs->collider);
      detail::buildShape(*cs, cs->owner && !cs->owner->kinematic());
      w.attachCollider(*cs);
    }
  std::vector<WheelCollider*> wheels = b->wheels;
  for (WheelCollider* wheel : wheels) {
    removeWheel(*wheel);
    addWheel(*wheel);
  }
  // The state is freed last: detaching the colliders still works on its compound and its lists.
  std::erase_if(w.bodies, [&](const auto& p) { return p.get() == b; });
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
  BodyState* b = rb.state_;
  if (!b) return;
  Impl& w = *impl_;
  ++w.broadphaseVersion;
  const Rigidbody::Params& p = rb.p_;
  btRigidBody& body = *b->body;
  // Bullet sorts a body into its lists and gives it gravity as it is added, so flags that decide
  // this are changed while it is outside and it is added again afterwards.
  if (body.isInWorld()) w.world->removeRigidBody(&body);
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (p.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  body.setFlags(p.useGravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Bullet scales velocity by (1 - damping) to the power dt, so this choice gives a decay of
  // exp(-drag * dt) whatever the step length. A drag of 1 leaves about 37 % of the speed after one
  // second; negative drag counts as zero.
  body.setDamping(1.0f - std::exp(-std::max(p.drag, 0.0f)), 1.0f - std::exp(-std::max(p.angularDrag, 0.0f)));
  const auto axis = [&](RigidbodyConstraints c) { return hasConstraint(p.constraints, c) ? 0.0f : 1.0f; };
  body.setLinearFactor({axis(RigidbodyConstraints::FreezePositionX), axis(RigidbodyConstraints::FreezePositionY),
                        axis(RigidbodyConstraints::FreezePositionZ)});
  body.setAngularFactor({axis(RigidbodyConstraints::FreezeRotationX), axis(RigidbodyConstraints::FreezeRotationY),
                         axis(RigidbodyConstraints::FreezeRotationZ)});
  // The factors only scale what is applied from now on: a frozen axis also drops the speed it had.
  body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
  body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
  w.refreshMass(*b);
  w.world->addRigidBody(&body);
  // Set after adding, as Bullet gives a body the world's gravity at that moment, and after
  // refreshMass(), since the force it stores depends on the mass.
  body.setGravity(p.useGravity ? toBt(gravity_) : btVector3(0, 0, 0));
  body.setActivationState(p.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  body.activate(true);
}

void PhysicsWorld::addWheel(WheelCollider& wheel) {
  Impl& w = *impl_;
  BodyState* b = nullptr;
  for (const GameObject* o = wheel.gameObject(); o && !b; o = o->parentObject())
    if (auto* rb = o->getComponent<Rigidbody>(); rb && rb->state_) b = rb->state_;
  wheel.body_ = b;
  // A version no pose has been read for yet, so that the wheel's pose is worked out anew for its
  // new body.
  wheel.seenVersion_ = ~0u;
  if (b) {
    b->wheels.push_back(&wheel);
    b->sprungDirty = true;
  } else {
    // A loose wheel takes no part in steps; it waits here until addBody() finds a body above it.
    w.looseWheels.push_back(&wheel);
  }
}

void PhysicsWorld::removeWheel(WheelCollider& wheel) {
  Impl& w = *impl_;
  if (BodyState* b = wheel.body_) {
    std::erase(b->wheels, &wheel);
    b->sprungDirty = true;
  }
  std::erase(w.looseWheels, &wheel);
  wheel.body_ = nullptr;
  detail::WheelSolver::clearContact(wheel);
}

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggers triggers, const Rigidbody* ignore) {
  hit = {};
  const Vector3 dir = direction.normalized();
  // The negated comparison also turns away a NaN distance. A zero direction has no ray to cast.
  if (dir == Vector3{} || !(maxDistance > 0)) return false;
  // An infinite distance would give an end point Bullet cannot work with, so the ray is cut to a
  // finite length.
  const float length = std::min(maxDistance, kLongestRay);
  const btVector3 a = toBt(origin), b = toBt(origin + dir * length);
  const bool seeTriggers = triggers == QueryTriggers::UseGlobal ? queriesHitTriggers_ : triggers == QueryTriggers::Collide;
  QueryRay ray(*impl_, a, b, unsigned(layerMask), seeTriggers, false);
  // A body that is not registered has no state, and then nothing is excluded.
  ray.exclude = ignore ? ignore->state_ : nullptr;
  impl_->world->rayTest(a, b, ray);
  if (!ray.closest.collider) return false;
  // Bullet's fraction is of the length actually cast: 0.2 on a ray of 50 m is a distance of 10 m.
  fillHit(hit, origin, dir, ray.closest.fraction * length, ray.closest.normal, ray.closest.collider->collider);
  return true;
}

int PhysicsWorld::raycastFan(std::span<const RayQuery> rays, std::span<RaycastHit> hits, int layerMask,
                             QueryTriggers triggers, const Rigidbody* ignore) {
  VELKARO_ASSERT(hits.size() >= rays.size(), "raycastFan: a hit for every ray");
  const bool seeTriggers = triggers == QueryTriggers::UseGlobal ? queriesHitTriggers_ : triggers == QueryTriggers::Collide;
  const unsigned mask = unsigned(layerMask);
  const BodyState* exclude = ignore ? ignore->state_ : nullptr;
  // The box starts inside out, so the first valid ray sets both corners. Invalid rays keep an
  // empty hit and do not stretch it.
  btVector3 lo(kLongestRay, kLongestRay, kLongestRay), hi = -lo;
  bool any = false;
  for (std::size_t k = 0; k < rays.size(); ++k) {
    hits[k] = {};
    const Vector3 dir = rays[k].direction.normalized();
    if (dir == Vector3{} || !(rays[k].maxDistance > 0)) continue;
    const btVector3 a = toBt(rays[k].origin), b = toBt(rays[k].origin + dir * std::min(rays[k].maxDistance, kLongestRay));
    lo.setMin(a), lo.setMin(b), hi.setMax(a), hi.setMax(b);
    any = true;
  }
  if (!any) return 0;
  Impl& w = *impl_;
  std::vector<const btDbvtNode*>& near = w.fanCandidates;
  near.clear();
  const btVector3 slack(0.01f, 0.01f, 0.01f);
  w.walkLeaves(detail::BoxTest(lo - slack, hi + slack), [&](const btDbvtNode* leaf) {
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    // Layers, triggers and the excluded body are tested once per leaf here and not again for each
    // ray, as they are the same for the whole batch.
    if (looksInto(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, seeTriggers, false, exclude))
      near.push_back(leaf);
    return false;
  });
  int found = 0;
  for (std::size_t k = 0; k < rays.size() && !near.empty(); ++k) {
    const Vector3 dir = rays[k].direction.normalized();
    if (dir == Vector3{} || !(rays[k].maxDistance > 0)) continue;
    const float length = std::min(rays[k].maxDistance, kLongestRay);
    const btVector3 a = toBt(rays[k].origin), b = toBt(rays[k].origin + dir * length);
    QueryRay ray(w, a, b, mask, seeTriggers, false);
    ray.exclude = exclude;
    const btTransform from(btQuaternion::getIdentity(), a), to(btQuaternion::getIdentity(), b);
    // As the world's ray query, but only into what the ray's segment meets the bounds of.
    btVector3 low = a, high = a;
    low.setMin(b), high.setMax(b);
    const detail::BoxTest segment(low - slack, high + slack);
    for (const btDbvtNode* leaf : near) {
      // Nothing can be nearer than a hit at the very start of the ray.
      if (ray.m_closestHitFraction == 0) break;
      if (!segment.meets(leaf->volume)) continue;
      const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
      // Passing the best fraction so far as the limit makes the bounds test reject objects that
      // begin behind the hit already found.
      btScalar enter = ray.m_closestHitFraction;
      btVector3 normal;
      if (!btRayAabb(a, b, proxy->m_aabbMin - slack, proxy->m_aabbMax + slack, enter, normal)) continue;
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      btCollisionWorld::rayTestSingle(from, to, o, o->getCollisionShape(), o->getWorldTransform(), ray);
    }
    if (!ray.closest.collider) continue;
    fillHit(hits[k], rays[k].origin, dir, ray.closest.fraction * length, ray.closest.normal, ray.closest.collider->collider);
    ++found;
  }
  return found;
}

bool PhysicsWorld::raycastGround(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                                 QueryTriggers triggers) {
  const Vector3 dir = direction.normalized();
  const float length = std::min(maxDistance, kLongestRay);
  const Vector3 end = origin + dir * length;
  const bool seeTriggers = triggers == QueryTriggers::UseGlobal ? queriesHitTriggers_ : triggers == QueryTriggers::Collide;
  const unsigned mask = unsigned(layerMask);
  Impl& w = *impl_;
  // A direction of (0.8, -0.6, 0) is steep enough to read terrains, while (0.96, -0.28, 0) is cast
  // as usual. The box test comes last, so it runs only for finite, short rays and the stored
  // leaves stay close to the ground rays.
  if (!(dir.y < kTerrainReadSlope && length > 0 && length <= kLongestGroundRay && std::isfinite(end.x) &&
        std::isfinite(end.y) && std::isfinite(end.z)) ||
      w.othersOnGroundRay(Vector3::min(origin, end), Vector3::max(origin, end), mask, seeTriggers))
    return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
  float fraction = 1;
  Vector3 normal;
  ColliderState* ground = nullptr;
  for (ColliderState* t : w.terrains) {
    if ((t->isTrigger() && !seeTriggers) || !layerMeets(mask, *t)) continue;
    // `fraction` carries over from one terrain to the next and a hit must lie below it, so the
    // nearest terrain is the one left in `ground`.
    const ColliderState::RayRead read = t->terrainRay(origin, end, fraction, normal);
    // The whole ray is cast again, whatever earlier terrains gave, since the query covers them
    // too.
    if (read == ColliderState::RayRead::TooLong) return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    if (read == ColliderState::RayRead::Hit) ground = t;
  }
  if (!ground) {
    hit = {};
    return false;
  }
  fillHit(hit, origin, dir, fraction * length, normal, ground->collider);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  const Vector3 dir = direction.normalized();
  if (dir == Vector3{} || !(maxDistance > 0)) return out;
  const float length = std::min(maxDistance, kLongestRay);
  const btVector3 a = toBt(origin), b = toBt(origin + dir * length);
  const bool seeTriggers = triggers == QueryTriggers::UseGlobal ? queriesHitTriggers_ : triggers == QueryTriggers::Collide;
  QueryRay ray(*impl_, a, b, unsigned(layerMask), seeTriggers, true);
  impl_->world->rayTest(a, b, ray);
  // Equal distances are ordered by instance id, so that the result does not depend on the order in
  // which Bullet visits the objects.
  std::sort(ray.hits.begin(), ray.hits.end(), [](const QueryRay::Hit& x, const QueryRay::Hit& y) {
    return x.fraction != y.fraction ? x.fraction < y.fraction : x.collider->collider->instanceId() < y.collider->collider->instanceId();
  });
  for (const QueryRay::Hit& h : ray.hits) {
    Collider* c = h.collider->collider;
    // One hit per collider (a mesh can be crossed several times): the nearest.
    if (std::any_of(out.begin(), out.end(), [&](const RaycastHit& r) { return r.collider == c; })) continue;
    RaycastHit hit;
    fillHit(hit, origin, dir, h.fraction * length, h.normal, c);
    out.push_back(hit);
  }
  return out;
}

}  // namespace engine
