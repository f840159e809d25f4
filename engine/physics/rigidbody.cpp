/*
 * Gives game code control of one Bullet body. Settings live in p_, and state_ is set only while a
 * world has the body registered, which enabling asks for and disabling or destruction ends. With
 * state_, setters also update the live body and getters read mostly from it; without it, values
 * come from p_ or the transform, and forces are dropped. Some changes go to Bullet directly,
 * others through the world's bodyChanged(), and pose changes pass through moveTo(), which splits
 * kinematic from dynamic bodies.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using detail::fromBt;
using detail::toBt;

namespace {
// Callers store the new value in p_ first, because the world is handed nothing but the body
// itself.
void changed(Rigidbody& rb) {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->bodyChanged(rb);
}
}  // namespace

Rigidbody::~Rigidbody() {
  // state_ belongs to the world, so it is handed back, not deleted; it is null if the body was
  // never registered.
  if (state_)
    if (PhysicsWorld* w = PhysicsWorld::current()) w->removeBody(*this);
}

void Rigidbody::onEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->addBody(*this);
}

void Rigidbody::onDisable() {
  if (state_)
    if (PhysicsWorld* w = PhysicsWorld::current()) w->removeBody(*this);
}

void Rigidbody::setMass(float kg) {
  // Kept above zero because Bullet treats zero mass as a static body.
  p_.mass = std::max(kg, 1e-7f);
  if (state_) changed(*this);
}
void Rigidbody::setDrag(float drag) {
  p_.drag = drag;
  // Bullet multiplies velocity by (1 - damping)^dt, so this damping makes it decay as exp(-drag *
  // dt) whatever the step. Drag 0.05 gives damping of about 0.049, leaving 95.1% of the speed
  // after one second. Negative drag acts as zero.
  if (state_) state_->body->setDamping(1.0f - std::exp(-std::max(p_.drag, 0.0f)), state_->body->getAngularDamping());
}
void Rigidbody::setAngularDrag(float drag) {
  p_.angularDrag = drag;
  // setDamping takes both values, so the linear one is read back and passed through unchanged.
  if (state_)
    state_->body->setDamping(state_->body->getLinearDamping(), 1.0f - std::exp(-std::max(p_.angularDrag, 0.0f)));
}
void Rigidbody::setUseGravity(bool use) {
  if (p_.useGravity == use) return;
  p_.useGravity = use;
  if (state_) changed(*this);
}
void Rigidbody::setIsKinematic(bool kinematic) {
  if (p_.isKinematic == kinematic) return;
  p_.isKinematic = kinematic;
  if (state_) changed(*this);
}
void Rigidbody::setConstraints(RigidbodyConstraints c) {
  p_.constraints = c;
  if (state_) changed(*this);
}

Vector3 Rigidbody::velocity() const { return state_ ? fromBt(state_->body->getLinearVelocity()) : p_.velocity; }
void Rigidbody::setVelocity(Vector3 v) {
  p_.velocity = v;
  if (!state_) return;
  state_->body->setLinearVelocity(toBt(v));
  // Writing a velocity does not wake a sleeping Bullet body, and a sleeping one would not move.
  state_->body->activate(true);
}
Vector3 Rigidbody::angularVelocity() const {
  return state_ ? fromBt(state_->body->getAngularVelocity()) : p_.angularVelocity;
}
void Rigidbody::setAngularVelocity(Vector3 w) {
  p_.angularVelocity = w;
  if (!state_) return;
  state_->body->setAngularVelocity(toBt(w));
  state_->body->activate(true);
}

// While registered this is the centre in use, including one worked out from the colliders;
// otherwise it is the stored value.
Vector3 Rigidbody::centerOfMass() const { return state_ ? fromBt(state_->com) : p_.centerOfMass; }
void Rigidbody::setCenterOfMass(Vector3 local) {
  p_.centerOfMass = local;
  p_.hasCenterOfMass = true;
  if (state_) changed(*this);
}
void Rigidbody::resetCenterOfMass() {
  p_.hasCenterOfMass = false;
  if (state_) changed(*this);
}
Vector3 Rigidbody::worldCenterOfMass() const {
  // Bullet places a body's origin at its centre of mass, so this differs from position().
  if (state_) return fromBt(state_->body->getCenterOfMassPosition());
  return transform()->transformPoint(p_.centerOfMass);
}
Vector3 Rigidbody::inertiaTensor() const {
  if (!state_) return {};
  const btVector3 inv = state_->body->getInvInertiaDiagLocal();
  // Bullet keeps inverses: 0.0005 becomes 2000 kg m^2. A zero inverse means torque cannot turn
  // that axis, and it is reported as 0 to avoid dividing by zero.
  auto invert = [](float v) { return v > 0 ? 1.0f / v : 0.0f; };
  return {invert(inv.x()), invert(inv.y()), invert(inv.z())};
}

Vector3 Rigidbody::position() const {
  return state_ ? fromBt(state_->objectFrame().getOrigin()) : transform()->position();
}
Quaternion Rigidbody::rotation() const {
  return state_ ? fromBt(state_->objectFrame().getRotation()) : transform()->rotation();
}

void Rigidbody::movePosition(Vector3 position) {
  if (!state_) return transform()->setPosition(position);
  // Starting from a pending target lets movePosition and moveRotation combine within one step;
  // starting from the current frame would lose the earlier call.
  btTransform target = state_->hasKinematicTarget ? state_->kinematicTarget : state_->objectFrame();
  target.setOrigin(toBt(position));
  if (!moveTo(target)) return;
  transform()->setPosition(position);
  // Taken after the write, so that this move counts as already seen and not as a new change of the
  // transform.
  state_->seenVersion = transform()->version();
}

void Rigidbody::moveRotation(Quaternion rotation) {
  if (!state_) return transform()->setRotation(rotation);
  btTransform target = state_->hasKinematicTarget ? state_->kinematicTarget : state_->objectFrame();
  target.setRotation(toBt(rotation.normalized()));
  if (!moveTo(target)) return;
  transform()->setRotation(rotation);
  state_->seenVersion = transform()->version();
}

// A kinematic body goes there in the next step (false); a dynamic one is placed now (true) and its
// caller moves the transform with it.
bool Rigidbody::moveTo(const btTransform& target) {
  if (p_.isKinematic) {
    state_->kinematicTarget = target;
    state_->hasKinematicTarget = true;
    return false;
  }
  state_->setObjectFrame(target, true);
  state_->body->activate(true);
  return true;
}

void Rigidbody::addForce(Vector3 force, ForceMode mode) {
  if (!state_ || p_.isKinematic) return;
  btRigidBody& b = *state_->body;
  b.activate(true);
  const btVector3 f = toBt(force);
  // The modes that ignore mass multiply by it here, since Bullet divides by it later. At 1200 kg,
  // an Acceleration of 2 becomes 2400 N, adding 0.04 m/s over a 0.02 s step; a VelocityChange of 2
  // becomes 2400 N s, adding 2 m/s at once.
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    case ForceMode::Acceleration: b.applyCentralForce(f * p_.mass); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(f * p_.mass); break;
  }
}

void Rigidbody::addRelativeForce(Vector3 localForce, ForceMode mode) {
  addForce(rotation() * localForce, mode);
}

void Rigidbody::addForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  if (!state_ || p_.isKinematic) return;
  btRigidBody& b = *state_->body;
  b.activate(true);
  // Lever arm from the centre of mass, in world axes: 100 N along y applied 2 m along x gives a
  // torque of 200 N m about z.
  const btVector3 arm = toBt(worldPoint) - b.getCenterOfMassPosition();
  btVector3 f = toBt(force);
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= p_.mass;
  // The torque is applied on its own: a frozen position must not cancel the turn.
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
    b.applyCentralForce(f);
    b.applyTorque(arm.cross(f));
  } else {
    b.applyCentralImpulse(f);
    b.applyTorqueImpulse(arm.cross(f));
  }
}

void Rigidbody::addTorque(Vector3 torque, ForceMode mode) {
  if (!state_ || p_.isKinematic) return;
  btRigidBody& b = *state_->body;
  b.activate(true);
  btVector3 t = toBt(torque);
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    // An angular acceleration becomes a torque through the world inertia tensor.
    const btMatrix3x3& r = b.getWorldTransform().getBasis();
    const Vector3 inertia = inertiaTensor();
    // The tensor is diagonal only in the body's axes, so the vector is turned into them, scaled
    // per axis and turned back. 3 rad/s^2 about an axis of 2000 kg m^2 needs 6000 N m; an axis
    // reported as 0 gets no torque.
    t = r * (toBt(inertia) * (r.transpose() * t));
  }
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    b.applyTorque(t);
  else
    b.applyTorqueImpulse(t);
}

void Rigidbody::addRelativeTorque(Vector3 localTorque, ForceMode mode) {
  addTorque(rotation() * localTorque, mode);
}

Vector3 Rigidbody::getPointVelocity(Vector3 worldPoint) const {
  // Without a live body the spin is left out, so every point gets the stored linear velocity.
  if (!state_) return p_.velocity;
  const btRigidBody& b = *state_->body;
  // Despite its name, the Bullet call wants a world-axes offset from the centre of mass and adds
  // spin x offset. At 10 m/s along z and 2 rad/s about y, a point 1 m along x moves at 8 m/s along
  // z.
  return fromBt(b.getVelocityInLocalPoint(toBt(worldPoint) - b.getCenterOfMassPosition()));
}

void Rigidbody::sleep() {
  if (!state_ || p_.isKinematic) return;
  btRigidBody& b = *state_->body;
  // Cleared so that the body does not resume its old motion when something wakes it.
  b.setLinearVelocity({0, 0, 0});
  b.setAngularVelocity({0, 0, 0});
  b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
  if (state_) state_->body->activate(true);
}

bool Rigidbody::isSleeping() const { return state_ && state_->body->getActivationState() == ISLAND_SLEEPING; }

void placeAtRest(GameObject& object, Vector3 position, Quaternion rotation) {
  // Writing the transform is the teleport, which the world applies to the body at its next step;
  // the velocities are cleared separately because a teleport alone need not stop the body.
  object.transform()->setPositionAndRotation(position, rotation);
  if (auto* body = object.getComponent<Rigidbody>()) {
    body->setVelocity({});
    body->setAngularVelocity({});
  }
}

}  // namespace engine
