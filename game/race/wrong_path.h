// wrongPath: on the player's car, follows the waypoint the car heads for along the route of the
// computer drivers and shows "Wrong Way!" while the car moves away from it. A waypoint is passed
// when it comes closer than `nextWaypointPassRadius` (500 by default; measured in the car's own
// space at the car's height) or when the car touches it. Distances of 100 or less never warn.
// Once the last waypoint is passed the check stops: nothing more is measured or advanced and
// the message is cleared.
//
// What a race scene gives it: the `wrongway` text on the HUD, and the route container of the
// chosen track active when the race's first frame runs (it is looked up at creation, or at the
// first frame when the track was still inactive then); its waypoints carry trigger colliders
// for the contact rule.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

namespace game {

class AIWaypointsContainer;

class wrongPath : public engine::Behaviour {
  VELKARO_COMPONENT(wrongPath)
public:
  wrongPath() = default;
  wrongPath(const wrongPath&) = default;

  engine::Ref<AIWaypointsContainer> waypointsContainer;
  int currentWaypoint = 0;       // index of the waypoint the car heads for
  int totalWaypointPassed = 0;
  int nextWaypointPassRadius = 500;
  float WrongWayCounter = 0;     // the last measured distance to the current waypoint
  float Diff = 0;
  float againDiff = 0;
  engine::Ref<engine::Text> wrongway;

  void wrongwayCheck();

protected:
  void awake() override;
  void update() override;
  void onDisable() override;
  void onTriggerEnter(engine::Collider& other) override;

private:
  // The current waypoint, or null once every waypoint is passed (or the route is gone).
  engine::Transform* currentTarget() const;
  void advance();
  void show(bool wrong);
};

}  // namespace game
