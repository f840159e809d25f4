/*
 * Hands traffic over from car to car by distance, and drives a car along its lane in the physics
 * step. The driver's start fits the car to the lane by storing lift_ and nextPoint, which
 * fixedUpdate then reads and advances. The hand-over shares no state with the driver.
 */
#include "game/race/traffic.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"

namespace game {

using engine::Vector3;

void trafficReset::start() { target = engine::findWithTag("Player"); }

void trafficReset::update() {
  if (!target) return;
  const float d = Vector3::distance(transform()->position(), target->transform()->position());
  // Activation comes before removal, so a car that is already at 210 when first tested still
  // brings in its successor before it goes.
  if (d > 200 && nextcar) nextcar->setActive(true);
  if (d > 205) engine::destroy(gameObject());
}

void TrafficDriver::start() {
  if (lane.empty()) return;
  const Vector3 here = transform()->position();
  std::size_t nearest = 0;
  float best = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < lane.size(); ++i)
    if (const float d = (lane[i] - here).sqrMagnitude(); d < best) best = d, nearest = i;
  lift_ = here.y - lane[nearest].y;
  // Heads for the point after the nearest one, so the car does not turn back to a point just
  // behind it; from the last point this wraps to 0.
  nextPoint = int((nearest + 1) % lane.size());
}

void TrafficDriver::fixedUpdate() {
  const std::size_t n = lane.size();
  if (n < 2 || nextPoint < 0 || std::size_t(nextPoint) >= n) return;
  // Works at lane height, so the lift does not count as distance to the next point; it is added
  // back before the move.
  Vector3 at = transform()->position() - Vector3(0, lift_, 0);
  // Dividing by 3.6 turns km/h into metres per second: 60 becomes about 16.7, or 0.33 m in a step
  // of 0.02 s.
  float left = speed / 3.6f * engine::Time::fixedDeltaTime();
  // At most one lap per step, so a lane of repeated points cannot hold the step.
  for (std::size_t hops = 0; left > 0 && hops < n; ++hops) {
    const Vector3 to = lane[std::size_t(nextPoint)];
    const float d = Vector3::distance(at, to);
    if (d > left) {
      // Here d exceeds left, which is above 0, so the division cannot be by zero.
      at += (to - at) * (left / d);
      break;
    }
    at = to;
    // The unused distance carries over the point, which keeps the speed steady through it: with
    // 0.5 to go and the point 0.2 away, 0.3 is spent on the next stretch.
    left -= d;
    nextPoint = int((std::size_t(nextPoint) + 1) % n);
  }
  const Vector3 heading = lane[std::size_t(nextPoint)] - at;
  // When the car is practically on its next point there is no usable direction, so it keeps its
  // present rotation.
  const engine::Quaternion facing =
      heading.sqrMagnitude() > 1e-6f ? engine::Quaternion::lookRotation(heading) : transform()->rotation();
  const Vector3 position = at + Vector3(0, lift_, 0);
  // A kinematic body is moved through the physics engine, so that contacts see the motion;
  // otherwise the transform is set directly.
  if (auto* body = getComponent<engine::Rigidbody>(); body && body->isKinematic()) {
    body->movePosition(position);
    body->moveRotation(facing);
  } else {
    transform()->setPositionAndRotation(position, facing);
  }
}

VELKARO_REGISTER(trafficReset) {
  r.field("target", &trafficReset::target);
  r.field("nextcar", &trafficReset::nextcar);
}

VELKARO_REGISTER(TrafficDriver) {
  r.field("lane", &TrafficDriver::lane);
  r.field("speed", &TrafficDriver::speed);
  r.field("nextPoint", &TrafficDriver::nextPoint);
}

}  // namespace game
