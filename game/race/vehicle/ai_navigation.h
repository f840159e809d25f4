// AINavigation: builds the navigation mesh the computer drivers' agents plan on, from the
// colliders the scene marks (engine/nav/nav_mark.h), as the scene wakes: a scene builder makes it
// after the map, so that every marked collider is in place by then. A race map's build runs on the
// worker threads under the loading overlay (`wait` false) and is kept in the cache under the
// map's seed; its mesh lands `landAfter` seconds of game time into the scene (the overlay's 2 s,
// waiting there for a build not yet done), so a scripted run with a fixed frame time drives the
// same however fast the machine built it. A small scene may wait for it at once. Without a navigation service it does nothing, and the drivers steer straight for their
// waypoints.
//
// Usual values: raceMapNavSettings() for the 1500 m maps (cells of 0.5 x 0.25, radius 1, climb
// 0.5, slopes up to 30 degrees).
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/nav/navigation.h"

namespace game {

engine::NavBuildSettings raceMapNavSettings();

class AINavigation : public engine::Behaviour {
  VELKARO_COMPONENT(AINavigation)
public:
  AINavigation() = default;
  AINavigation(const AINavigation&) = default;

  engine::NavBuildSettings settings = raceMapNavSettings();
  std::uint64_t seed = 0;  // the cache key
  bool wait = false;       // finish the build before the scene's first frame
  float landAfter = 2.0f;  // seconds of game time

protected:
  void awake() override;
  void update() override;

private:
  float waited_ = 0;
  bool landing_ = false;  // a build runs whose mesh is still to land
};

}  // namespace game
