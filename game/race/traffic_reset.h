// trafficReset: on every traffic car of the duel. A car farther than 200 units from the player's
// car brings in its successor `nextcar`; one farther than 205 removes itself. So between 200 and
// 205 both exist, and a successor that is itself too far hands on along the chain in its first
// frame. Once the player's car is gone (an elimination zone can remove it) the traffic stays as
// it is.
//
// What a race scene gives it: each traffic car a top-level object with every collider object
// tagged "Enemy" (the near-miss zones count them), inactive at first, with `nextcar` set to the
// next car of its chain (null ends the chain). Nothing here moves a car: each traffic car drives
// itself with its own CarController and an AICarController on the duel's route, with
// `limitSpeed` set and a low `maximumSpeed` so the player's car comes up behind and weaves
// past. Each car holds still for its first 5 s after activation, as every car does at creation.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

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

}  // namespace game
