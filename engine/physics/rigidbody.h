// Rigidbody: makes its object (and the colliders under it) a moving body of the physics world.
// The body moves the object's transform after each physics step; setting the transform teleports
// the body. Typical values: a car of 1200 kg with drag 0.05 and angular drag 0.5, a crate of 20 kg.
// Units: kg, m/s, rad/s, N, N m.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

class btTransform;

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodyState;
}

enum class ForceMode {
  Force,           // N, over the step, uses the mass
  Acceleration,    // m/s^2, over the step, ignores the mass
  Impulse,         // N s, at once, uses the mass
  VelocityChange,  // m/s, at once, ignores the mass
};

// Axes (in world space) along which the body does not move or about which it does not turn.
enum class RigidbodyConstraints : std::uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = 0b000111,
  FreezeRotation = 0b111000,
  FreezeAll = 0b111111,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(std::uint8_t(a) | std::uint8_t(b));
}
constexpr bool hasConstraint(RigidbodyConstraints set, RigidbodyConstraints c) {
  return (std::uint8_t(set) & std::uint8_t(c)) == std::uint8_t(c);
}

class Rigidbody final : public Component {
  VELKARO_COMPONENT(Rigidbody)
public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other) : Component(other), p_(other.p_) {}
  ~Rigidbody() override;

  float mass() const { return p_.mass; }
  void setMass(float kg);
  float drag() const { return p_.drag; }
  void setDrag(float drag);
  float angularDrag() const { return p_.angularDrag; }
  void setAngularDrag(float drag);
  bool useGravity() const { return p_.useGravity; }
  void setUseGravity(bool use);
  bool isKinematic() const { return p_.isKinematic; }
  void setIsKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return p_.constraints; }
  void setConstraints(RigidbodyConstraints c);
  float maxAngularVelocity() const { return p_.maxAngularVelocity; }
  void setMaxAngularVelocity(float radPerSecond) { p_.maxAngularVelocity = radPerSecond; }

  // Of the centre of mass, in world space.
  Vector3 velocity() const;
  void setVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void setAngularVelocity(Vector3 w);

  // In the object's local space. Until set, the centre of the colliders' volumes.
  Vector3 centerOfMass() const;
  void setCenterOfMass(Vector3 local);
  void resetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  // Diagonal of the inertia tensor about the centre of mass (kg m^2), in the object's axes.
  Vector3 inertiaTensor() const;

  // The body's pose (the object's pose as of the last step or teleport).
  Vector3 position() const;
  Quaternion rotation() const;
  // A kinematic body moves there during the next step (its contacts see the motion); a dynamic
  // body is placed there at once.
  void movePosition(Vector3 position);
  void moveRotation(Quaternion rotation);

  void addForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
  // World velocity of a point moving with the body.
  Vector3 getPointVelocity(Vector3 worldPoint) const;

  // A body at rest for a while falls asleep on its own; forces, velocity changes, contacts and its
  // wheels' torques and steering wake it.
  void sleep();
  void wakeUp();
  bool isSleeping() const;

protected:
  void onEnable() override;
  void onDisable() override;

private:
  friend class PhysicsWorld;
  friend struct detail::BodyState;
  bool moveTo(const btTransform& target);
  struct Params {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7.0f;
    bool useGravity = true;
    bool isKinematic = false;
    bool hasCenterOfMass = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 centerOfMass{};
    Vector3 velocity{};  // kept while not in a world
    Vector3 angularVelocity{};
  };
  Params p_;
  detail::BodyState* state_ = nullptr;  // owned by the world while registered
};

// Puts an object at a world pose with its body (if it has one) still: no velocity, no spin. The
// automation's "place", the test yard's reset key and the cars' rescue all put a car back this way.
void placeAtRest(GameObject& object, Vector3 position, Quaternion rotation);

}  // namespace engine
