// A mover for scenery (a helicopter or a balloon over a track) along a smooth closed path.
//
// AIWayPoints: the path, its `waypoints` in order, taken as a loop; with `check` set the list is
// reversed once when it starts. It is a class of its own, apart from the drivers' route
// containers (AIWaypointsContainer), so no driver or wrong-way check ever takes it for a route.
//
// CarScript: each frame moves its object about `speed` units a second (1 by default) along the
// loop through the waypoints of the AIWayPoints on `waypointscontainer`, and turns it to face the
// way it goes. Between waypoints k and k + 1 the path is a cubic Bezier curve whose end tangents
// point along W(k+1) - W(k-1) (normalised, times `tangentLengths`); `time` is the path
// parameter, k + the fraction of segment k. Each frame finds the point `speed` x frame time away
// by bisection over the next whole segment of parameter, so it goes at most one segment a frame.
// `time` is kept within one lap (0..n), where the loop repeats, so the bisection never runs out
// of float precision however long the scene runs. A path of fewer than two distinct points (or
// none) moves nothing and logs once.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class AIWayPoints : public engine::Behaviour {
  VELKARO_COMPONENT(AIWayPoints)
public:
  AIWayPoints() = default;
  AIWayPoints(const AIWayPoints&) = default;

  std::vector<engine::Ref<engine::Transform>> waypoints;
  bool check = false;  // reverse the list at start

protected:
  void start() override;
};

class CarScript : public engine::Behaviour {
  VELKARO_COMPONENT(CarScript)
public:
  CarScript() = default;
  CarScript(const CarScript&) = default;

  engine::Ref<engine::GameObject> waypointscontainer;  // carries the AIWayPoints
  float tangentLengths = 1;
  float speed = 1;  // units per second
  float time = 0;   // path parameter

  // The point of the path at parameter t (its waypoints as they stand now); the object's own
  // position when the path has fewer than two distinct points.
  engine::Vector3 Plot(float t) const;

protected:
  void update() override;

private:
  // The waypoints' positions now; empty (logged once) with fewer than two distinct ones.
  std::vector<engine::Vector3> points() const;
};

}  // namespace game
