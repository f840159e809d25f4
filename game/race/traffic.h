// The duel's traffic. trafficReset, on every traffic car: a car farther than 200 units from the
// player's car brings in its successor `nextcar`; one farther than 205 removes itself. So between
// 200 and 205 both exist, and a successor that is itself too far hands on along the chain in its
// first frame. Once the player's car is gone (an elimination zone can remove it) the traffic
// stays as it is. TrafficDriver is what makes a traffic car drive: it carries the car along its
// lane, a closed loop of points in the lane's direction of travel, at a steady `speed` (60 km/h
// by default), facing the way it goes and keeping the height above the lane it started at.
//
// What a race scene gives them: each traffic car a top-level object with a kinematic Rigidbody
// (moved in the physics step, so the player's car hits it and the near-miss zones see it), every
// collider object tagged "Enemy", inactive at first, with `nextcar` set to the next car of its
// chain (null ends the chain) and `lane` set to its lane's points (the duel map's lanes, every 5 m).
// The countdown (threetwooneee) activates them in its three waves.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace game {

class trafficReset : public engine::Behaviour {
  VELKARO_COMPONENT(trafficReset)
public:
  trafficReset() = default;
  trafficReset(const trafficReset&) = default;

  engine::Ref<engine::GameObject> target;   // the player's car, found when the car first runs
  engine::Ref<engine::GameObject> nextcar;  // the successor, activated when this car is too far

protected:
  void start() override;
  void update() override;
};

class TrafficDriver : public engine::Behaviour {
  VELKARO_COMPONENT(TrafficDriver)
public:
  TrafficDriver() = default;
  TrafficDriver(const TrafficDriver&) = default;

  std::vector<engine::Vector3> lane;  // a closed loop, in the direction of travel
  float speed = 60;                   // km/h
  int nextPoint = 0;                  // the lane point the car heads for

protected:
  void start() override;
  void fixedUpdate() override;

private:
  float lift_ = 0;  // the car's height above the lane
};

}  // namespace game
