/*
 * Starts the navigation mesh build while the scene wakes and, when it may run in the background,
 * lands the finished mesh after a set stretch of game time; awake() hands over to update() through
 * landing_.
 */
#include "game/race/vehicle/ai_navigation.h"

#include <chrono>

#include <spdlog/spdlog.h>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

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
  if (wait) {
    nav->bake(settings, seed);
    return;
  }
  nav->startBuild(settings, seed, engine::NavLanding::AtFinishBuild);
  landing_ = true;
}

void AINavigation::update() {
  // The short circuit keeps waited_ from growing when no build is under way; once landing_ is
  // cleared below, the rest does not run a second time.
  if (!landing_ || (waited_ += engine::Time::deltaTime()) < landAfter) return;
  landing_ = false;
  auto* nav = engine::Engine::current().service<engine::NavigationSystem>();
  if (!nav) return;
  const auto t0 = std::chrono::steady_clock::now();
  nav->finishBuild();  // a failure is logged where the build lands
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (ms > 50) spdlog::info("navigation mesh: the race waited {:.0f} ms for its build", ms);
}

VELKARO_REGISTER(AINavigation) {
  r.field("wait", &AINavigation::wait);
  r.field("landAfter", &AINavigation::landAfter);
}

}  // namespace game
