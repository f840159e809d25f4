// CarRescue: puts a car that a physics glitch has taken off the map (below the ground, or off
// the terrain altogether) back on its route, at the last route point it passed, upright, facing
// the way of travel and at rest. The race scenes give one to every racing car; it reads the
// chosen track's route (the active standings triggers tagged "checkPoint", siblings under the
// track root's route), the car's progress along it (the standings' last trigger for the player,
// the driver's current target for an opponent) and the map's terrain for the ground.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {
class TerrainCollider;
class Transform;
}  // namespace engine

namespace game {

namespace rules {

// Deeper than any road lies under the terrain's surface: a car this far below it has fallen through.
inline constexpr float kRescueDepth = 3;
// Off the map: no ground under the car (beyond the terrain), or more than kRescueDepth below it.
bool offTheMap(engine::Vector3 position, std::optional<float> groundHeight);

struct RouteMark {
  engine::Vector3 position;
  int number = 0;  // numbers fall along the way of travel
};
// Another car this close (m, along the ground) to a route point stands on it.
inline constexpr float kRescueClearance = 6;
// The route point a lost car goes back to: the one numbered `lastPassed` when the car's progress
// names one on this route, else the nearest to where the car was last on the map; if another car
// (`others`) stands there, the first clear one back along the route, else ahead of it, else that
// point all the same. Nothing for an empty route.
std::optional<std::size_t> rescuePoint(const std::vector<RouteMark>& route, std::optional<int> lastPassed,
                                       engine::Vector3 lastOnMap, const std::vector<engine::Vector3>& others = {});

}  // namespace rules

class CarRescue : public engine::Behaviour {
  VELKARO_COMPONENT(CarRescue)
public:
  CarRescue() = default;
  CarRescue(const CarRescue&) = default;

  float lift = 1;  // metres above the route point, so the car drops onto the road

  // Puts the car back now (what the check does when it finds the car lost); false without a route.
  bool Rescue();

protected:
  void start() override;
  void update() override;

private:
  std::optional<int> lastPassed() const;
  engine::Transform* route();
  engine::Ref<engine::TerrainCollider> ground_;
  engine::Ref<engine::Transform> route_;
  std::optional<engine::Vector3> lastOnMap_;
};

}  // namespace game
