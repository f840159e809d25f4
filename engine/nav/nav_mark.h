// NavMark: tells the navigation mesh (engine/nav/navigation.h) what to make of the colliders on
// its object and every object below it; a mark further down wins. Unmarked colliders play no part.
//
//   walkable  terrains and roads: their surfaces are floor where the slope is within the build's
//             agentMaxSlope (steeper faces, cliffs, are left out by themselves)
//   obstacle  walls, rocks, buildings: solid, so they cut the floor around them, never walked on
//   excluded  water, out-of-bounds zones: no floor inside the collider's outline (seen from
//             above) at or below its top is walkable; a flat water surface is enough. Triggers
//             count here, and the collider itself is not floor.
//
// Triggers are otherwise skipped. Terrains, boxes and meshes count as they are; spheres and
// capsules as the boxes around them. NavigationSystem::addMarkedColliders() reads the marks.
#pragma once

#include "engine/core/component.h"

namespace engine {

enum class NavUse { walkable, obstacle, excluded };

class NavMark final : public Component {
  VELKARO_COMPONENT(NavMark)
public:
  NavMark() = default;
  explicit NavMark(NavUse use) : use(use) {}
  NavMark(const NavMark&) = default;

  NavUse use = NavUse::walkable;
};

}  // namespace engine
