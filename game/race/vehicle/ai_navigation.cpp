#include "game/race/vehicle/ai_navigation.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace game {

engine::NavBuildSettings raceMapNavSettings() {
  engine::NavBuildSettings s;
  s.cellSize = 0.5f;
  s.cellHeight = 0.25f;
  s.agentRadius = 1.0f;
  s.agentHeight = 2.0f;
  s.agentMaxClimb = 0.5f;
  s.agentMaxSlope = 30.0f;
  s.tileSize = 128;
  return s;
}

void AINavigation::awake() {
  auto* nav = engine::Engine::current().service<engine::NavigationSystem>();
  if (!nav) return;
  nav->addMarkedColliders();
  if (wait)
    nav->bake(settings, seed);
  else
    nav->startBuild(settings, seed);
}

VELKARO_REGISTER(AINavigation) {
  r.field("wait", &AINavigation::wait);
}

}  // namespace game
