// How physics types pass by name (see engine/core/value.h): a friction curve as
// {"extremumSlip": 0.2, "extremumValue": 1, "asymptoteSlip": 0.8, "asymptoteValue": 0.75, "stiffness": 1},
// a collision as {"relativeVelocity": [x, y, z], "contacts": [{"point": [x, y, z], "normal": [x, y, z]}], ...}.
#pragma once

#include "engine/core/value.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

template <> struct ValueTraits<WheelFrictionCurve> : RecordTraits<WheelFrictionCurve> {
  static constexpr auto members = std::tuple{
      recordMember("extremumSlip", &WheelFrictionCurve::extremumSlip),
      recordMember("extremumValue", &WheelFrictionCurve::extremumValue),
      recordMember("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip),
      recordMember("asymptoteValue", &WheelFrictionCurve::asymptoteValue),
      recordMember("stiffness", &WheelFrictionCurve::stiffness)};
};

template <> struct ValueTraits<ContactPoint> : RecordTraits<ContactPoint> {
  static constexpr auto members = std::tuple{
      recordMember("point", &ContactPoint::point), recordMember("normal", &ContactPoint::normal),
      recordMember("thisCollider", &ContactPoint::thisCollider),
      recordMember("otherCollider", &ContactPoint::otherCollider),
      recordMember("separation", &ContactPoint::separation)};
};

template <> struct ValueTraits<Collision> : RecordTraits<Collision> {
  static constexpr auto members = std::tuple{
      recordMember("relativeVelocity", &Collision::relativeVelocity), recordMember("impulse", &Collision::impulse),
      recordMember("contacts", &Collision::contacts), recordMember("collider", &Collision::collider),
      recordMember("rigidbody", &Collision::rigidbody), recordMember("gameObject", &Collision::gameObject),
      recordMember("transform", &Collision::transform)};
};

}  // namespace engine
