// WheelCollider: a wheel of a car, on a child object of the car's Rigidbody. Each physics step it
// probes the ground along its suspension, pushes the body with the spring and damper, spins the
// wheel from motor torque, brake torque and the tyre's grip, and applies the tyre forces that the
// friction curves give for the slip. It is a probe, not a shape: it raises no contact events.
// The probe reads terrains' heightfields directly and finds other colliders (boxes, meshes, cars)
// by a ray query, which is skipped while nothing but terrain lies near the body's wheels; wheels
// meet only what their body's layer meets. The wheels of a body are stepped together.
//
// Geometry, in the wheel object's space: `center` is the wheel centre with the suspension fully
// compressed; the wheel hangs up to `suspensionDistance` below it along -y. Forward is +z, right
// +x; steerAngle turns about +y (positive steers right).
// Signs: rpm > 0 rolling forward; forward slip > 0 driving, < 0 braking; sideways slip > 0 when the
// contact slides to the wheel's right. Off the ground the contact reads all zero.
// Typical values: radius 0.34 m, mass 60 kg, suspension 0.3 m, spring 35000 N/m, damper 4500 N s/m,
// motor torque up to ~3000 N m, brake torque 2500 N m.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Collider;
class PhysicsWorld;
namespace detail {
struct BodyState;
struct WheelSolver;
}

struct JointSpring {
  float spring = 35000.0f;      // N per metre of compression
  float damper = 4500.0f;       // N per m/s of compression speed
  float targetPosition = 0.5f;  // where the spring is relaxed: 0 fully extended, 1 fully compressed
};

// Tyre grip against slip: a smooth rise from 0 to (extremumSlip, extremumValue), a smooth fall to
// (asymptoteSlip, asymptoteValue), flat beyond; the same for negative slip. Values are multiples
// of the wheel's load; stiffness scales the whole curve (surfaces change it).
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;

  // The curve at a slip (without the stiffness).
  float evaluate(float slip) const;
};

struct WheelHit {
  Vector3 point;
  Vector3 normal;
  Vector3 forwardDir;
  Vector3 sidewaysDir;
  float force = 0;         // suspension force, N
  float forwardSlip = 0;   // slip ratio, -1..1
  float sidewaysSlip = 0;  // lateral slip speed over rolling speed
  Collider* collider = nullptr;
};

class WheelCollider final : public Behaviour {
  VELKARO_COMPONENT(WheelCollider)
public:
  WheelCollider() = default;
  WheelCollider(const WheelCollider& other) : Behaviour(other), p_(other.p_) {}
  ~WheelCollider() override;

  float radius() const { return p_.radius; }
  void setRadius(float r);
  float mass() const { return p_.mass; }
  void setMass(float kg);
  float wheelDampingRate() const { return p_.wheelDampingRate; }
  void setWheelDampingRate(float rate) { p_.wheelDampingRate = rate; }
  float suspensionDistance() const { return p_.suspensionDistance; }
  void setSuspensionDistance(float d);
  JointSpring suspensionSpring() const { return p_.suspensionSpring; }
  void setSuspensionSpring(JointSpring s) { p_.suspensionSpring = s; }
  float forceAppPointDistance() const { return p_.forceAppPointDistance; }
  void setForceAppPointDistance(float d) { p_.forceAppPointDistance = d; }
  Vector3 center() const { return p_.center; }
  void setCenter(Vector3 c);
  WheelFrictionCurve forwardFriction() const { return p_.forwardFriction; }
  void setForwardFriction(WheelFrictionCurve c) { p_.forwardFriction = c; }
  WheelFrictionCurve sidewaysFriction() const { return p_.sidewaysFriction; }
  void setSidewaysFriction(WheelFrictionCurve c) { p_.sidewaysFriction = c; }

  // Setting a torque or a steering angle wakes a sleeping car.
  float motorTorque() const { return p_.motorTorque; }
  void setMotorTorque(float newtonMetres);
  float brakeTorque() const { return p_.brakeTorque; }
  void setBrakeTorque(float newtonMetres);  // negative reads as 0
  float steerAngle() const { return p_.steerAngle; }
  void setSteerAngle(float degrees);

  bool isGrounded() const { return grounded_; }
  float rpm() const;
  // The ground contact of the last step; false (and a zeroed hit) off the ground.
  bool getGroundHit(WheelHit& hit) const;
  // The wheel's centre at the current compression and its rotation with steering and roll.
  void getWorldPose(Vector3& position, Quaternion& rotation) const;
  // The share of the body's mass this wheel carries at rest (kg).
  float sprungMass() const { return sprungMass_; }

protected:
  void onEnable() override;
  void onDisable() override;

private:
  friend class PhysicsWorld;
  friend struct detail::BodyState;
  friend struct detail::WheelSolver;
  void wakeBody();

  struct Params {
    float radius = 0.5f;
    float mass = 20.0f;
    float wheelDampingRate = 0.25f;
    float suspensionDistance = 0.3f;
    JointSpring suspensionSpring;
    float forceAppPointDistance = 0.0f;
    Vector3 center{};
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque = 0;
    float brakeTorque = 0;
    float steerAngle = 0;
  };
  Params p_;

  // Run state, written by the world each step.
  detail::BodyState* body_ = nullptr;
  bool grounded_ = false;
  float spin_ = 0;         // rad/s, positive rolling forward
  float rollAngle_ = 0;    // radians
  float compression_ = 0;  // metres of travel used, 0 fully extended
  float sprungMass_ = 0;
  WheelHit hit_;
  Ref<Collider> hitCollider_;
  // The wheel object's pose relative to the body's object, refreshed when its transform changes.
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  unsigned seenVersion_ = ~0u;
};

}  // namespace engine
