/*
 * Drives an object round a closed smooth curve through waypoints. Each update reads the waypoint
 * positions afresh, searches for the curve parameter about speed times frame time away from the
 * object, then moves it there and turns it along the curve. The whole part of the parameter picks
 * the segment and the fraction the place within it. AIWayPoints supplies the list and may reverse
 * it once at start.
 */
#include "game/effects/path_mover.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/platform/log.h"

namespace game {

using engine::Vector3;

void AIWayPoints::start() {
  if (check) std::reverse(waypoints.begin(), waypoints.end());
}

namespace {

// Loop indices wrap both ways.
const Vector3& at(const std::vector<Vector3>& w, long k) {
  // The second % brings negative remainders back into range: with n = 4, k = -1 gives index 3. The
  // list must not be empty.
  const long n = long(w.size());
  return w[std::size_t(((k % n) + n) % n)];
}

// Averages the directions into and out of the waypoint, so neighbouring segments share a tangent
// and the curve has no corner there.
Vector3 tangent(const std::vector<Vector3>& w, long k) {
  const Vector3& here = at(w, k);
  return ((at(w, k + 1) - here).normalized() - (at(w, k - 1) - here).normalized()).normalized();
}

// A cubic Bezier between two waypoints: t = 2.25 lies a quarter of the way from waypoint 2 to 3.
Vector3 plot(const std::vector<Vector3>& w, float tangentLength, float t) {
  const float k = std::floor(t);
  const float f = engine::Mathf::clamp01(t - k);
  const long i = long(k);
  const Vector3 p0 = at(w, i), p3 = at(w, i + 1);
  const Vector3 p1 = p0 + tangent(w, i) * tangentLength;
  const Vector3 p2 = p3 - tangent(w, i + 1) * tangentLength;
  const float g = 1 - f;
  return p0 * (g * g * g) + p1 * (3 * f * g * g) + p2 * (3 * f * f * g) + p3 * (f * f * f);
}

}  // namespace

std::vector<Vector3> CarScript::points() const {
  std::vector<Vector3> w;
  if (waypointscontainer)
    if (const auto* path = waypointscontainer->getComponent<AIWayPoints>())
      for (const auto& t : path->waypoints)
        if (t) w.push_back(t->position());
  // On an empty list any_of doesn't call the lambda, so front() isn't reached.
  const bool twoDistinct = std::any_of(w.begin(), w.end(), [&](const Vector3& p) { return p != w.front(); });
  if (twoDistinct) return w;
  engine::logOnce("carscript.path." + std::to_string(instanceId()), spdlog::level::warn,
                  "CarScript on '" + gameObject()->name() + "' has a path of " + std::to_string(w.size()) +
                      " waypoint(s) with fewer than two distinct points: it stays where it is");
  return {};
}

Vector3 CarScript::Plot(float t) const {
  const std::vector<Vector3> w = points();
  return w.empty() ? transform()->position() : plot(w, tangentLengths, t);
}

void CarScript::update() {
  const std::vector<Vector3> w = points();
  if (w.empty()) return;
  // The loop repeats every n of parameter; within one lap the bisection keeps its precision.
  const float lap = float(w.size());
  // With four waypoints, 9.5 wraps to 1.5 and -0.5 to 3.5.
  if (time >= lap || time < 0) time -= std::floor(time / lap) * lap;

  const float d = speed * engine::Time::deltaTime();
  const Vector3 here = transform()->position();
  float lo = time, hi = time + 1;
  float mid = (lo + hi) / 2;
  // Each step halves the one-segment range, so it falls below 0.0001 after about 14 steps; one
  // frame can't advance more than one segment.
  for (int step = 0; step < 32 && hi - lo > 0.0001f; ++step) {
    if ((plot(w, tangentLengths, mid) - here).sqrMagnitude() > d * d) hi = mid;
    else lo = mid;
    mid = (lo + hi) / 2;
  }
  time = mid;
  const Vector3 position = plot(w, tangentLengths, time);
  transform()->setPosition(position);
  // Looks at a point slightly further on, which gives the direction of travel.
  transform()->lookAt(plot(w, tangentLengths, time + 0.001f));
}

VELKARO_REGISTER(AIWayPoints) {
  r.field("waypoints", &AIWayPoints::waypoints);
  r.field("check", &AIWayPoints::check);
}

VELKARO_REGISTER(CarScript) {
  r.field("waypointscontainer", &CarScript::waypointscontainer);
  r.field("tangentLengths", &CarScript::tangentLengths);
  r.field("speed", &CarScript::speed);
  r.field("time", &CarScript::time);
  r.op("Plot", &CarScript::Plot);
}

}  // namespace game
