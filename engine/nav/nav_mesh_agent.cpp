/*
 * Passes an agent's requests to the navigation service, which plans and moves it and writes the
 * outcome into the agent's state. Enabling adds the agent to the service and disabling removes it.
 * The service is looked up anew for each request, so without an engine or service a request fails
 * or changes only local state.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/nav/navigation.h"

namespace engine {

namespace {
NavigationSystem* navigationOrNull() {
  Engine* engine = Engine::currentOrNull();
  return engine ? engine->service<NavigationSystem>() : nullptr;
}
}  // namespace

void NavMeshAgent::onEnable() {
  if (NavigationSystem* nav = navigationOrNull()) nav->addAgent(*this);
}

void NavMeshAgent::onDisable() {
  if (NavigationSystem* nav = navigationOrNull()) nav->removeAgent(*this);
}

bool NavMeshAgent::setDestination(Vector3 target) {
  NavigationSystem* nav = navigationOrNull();
  return nav && nav->setAgentDestination(*this, target);
}

// The state is cleared here too, so readers see no path at once, even without a service. The old
// destination value stays; only its flag goes.
void NavMeshAgent::resetPath() {
  state_.hasDestination = false;
  state_.hasPath = false;
  state_.pathPending = false;
  state_.arrived = false;
  state_.remainingDistance = 0.0f;
  state_.desiredVelocity = Vector3::zero();
  if (NavigationSystem* nav = navigationOrNull()) nav->resetAgentPath(*this);
}

bool NavMeshAgent::warp(Vector3 position) {
  NavigationSystem* nav = navigationOrNull();
  return nav && nav->warpAgent(*this, position);
}

// The stored velocity is hidden, not erased, so it shows again on resume unless the agent has
// arrived.
Vector3 NavMeshAgent::desiredVelocity() const {
  return isStopped || state_.arrived ? Vector3::zero() : state_.desiredVelocity;
}

VELKARO_REGISTER(NavMeshAgent) {
  r.field("speed", &NavMeshAgent::speed);
  r.field("acceleration", &NavMeshAgent::acceleration);
  r.field("angularSpeed", &NavMeshAgent::angularSpeed);
  r.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  r.field("radius", &NavMeshAgent::radius);
  r.field("height", &NavMeshAgent::height);
  r.field("avoidancePriority", &NavMeshAgent::avoidancePriority);
  r.field("isStopped", &NavMeshAgent::isStopped);
  r.field("updatePosition", &NavMeshAgent::updatePosition);
  r.field("updateRotation", &NavMeshAgent::updateRotation);
  r.op("Stop", &NavMeshAgent::stop);
  r.op("Resume", &NavMeshAgent::resume);
  r.op("ResetPath", &NavMeshAgent::resetPath);
}

}  // namespace engine
