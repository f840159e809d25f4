// NavMeshAgent: a body that finds its way over the navigation mesh (engine/nav/navigation.h) to a
// destination, slowing to halt within stoppingDistance and steering around other agents.
//
// Every frame the agent first follows its transform when something else has moved it: it slides
// there along the mesh (or is placed afresh after a jump). With updatePosition on (the default) it
// then moves its transform, on the mesh surface (which lies up to one cell height above the
// geometry), and turns it with updateRotation. With it off the agent only proposes: it never
// writes its transform (a car moved by physics stays the car's), takes the transform's motion as
// its velocity, and desiredVelocity() (after avoidance) says where to go. Either way an agent
// writes only its own object's transform, never a parent's. Usual values: speed 3.5 m/s, acceleration 8 m/s^2, angularSpeed
// 120 degrees/s, radius 0.5, height 2, stoppingDistance 0 (it counts as there within 0.1 m).
// The state readers show the crowd's last step; a new destination is planned in the next one.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

class NavMeshAgent final : public Behaviour {
  VELKARO_COMPONENT(NavMeshAgent)
public:
  NavMeshAgent() = default;
  NavMeshAgent(const NavMeshAgent&) = default;

  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;  // degrees per second, when updateRotation
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  int avoidancePriority = 50;  // kept for scene data; the crowd treats every agent alike
  bool isStopped = false;
  bool updatePosition = true;
  bool updateRotation = true;

  // False when there is no mesh within the service's search extents of `target`; the agent then
  // keeps its previous destination.
  bool setDestination(Vector3 target);
  Vector3 destination() const { return state_.destination; }
  void resetPath();
  void stop() { isStopped = true; }
  void resume() { isStopped = false; }
  // Moves the agent to the mesh point nearest `position` (and the transform with it); false when
  // there is none. The destination is kept.
  bool warp(Vector3 position);

  Vector3 desiredVelocity() const;
  Vector3 velocity() const { return state_.velocity; }
  Vector3 nextPosition() const { return state_.nextPosition; }
  float remainingDistance() const { return state_.remainingDistance; }
  bool hasPath() const { return state_.hasPath; }
  bool pathPending() const { return state_.pathPending; }
  bool isOnNavMesh() const { return state_.crowdIndex >= 0; }

  // Written by the navigation service.
  struct State {
    State() = default;
    State(const State&) {}  // a copy starts unplaced
    State& operator=(const State&) = delete;
    int crowdIndex = -1;
    bool registered = false;
    bool hasDestination = false;
    Vector3 destination;
    Vector3 desiredVelocity;
    Vector3 velocity;
    Vector3 nextPosition;
    Vector3 followedPosition;  // on the mesh, as of the last frame
    Vector3 writtenPosition;   // the transform's position as the service last left it
    float remainingDistance = 0.0f;
    bool hasPath = false;
    bool pathPending = false;
    bool arrived = false;
  };
  State& state() { return state_; }
  const State& state() const { return state_; }

protected:
  void onEnable() override;
  void onDisable() override;

private:
  State state_;
};

}  // namespace engine
