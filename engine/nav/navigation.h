// Navigation: a navigation mesh built from the scene's walkable geometry, path queries on it, and
// the crowd that moves NavMeshAgents (engine/nav/nav_mesh_agent.h) with avoidance between them.
//
// Building: hand the service world-space geometry (triangle soups with addSource, terrains with
// addTerrain), then bake(settings), which uses what was added since the previous bake. Usual
// values: agent radius 0.5, height 2, max climb 0.4, max slope 45 degrees, cells of 0.25 x 0.2.
// The mesh is one tile: a 500 m terrain wants cells of 0.5 m or more. Triangles count in either
// winding. Geometry with the area NavArea::notWalkable still blocks (walls, props) but is never
// walked on. The mesh stays across scene loads until the next bake replaces it; agents then move
// onto the new one.
//
// Queries snap their points to the mesh within searchExtents() (half sizes, 5 x 10 x 5 by default).
// The service steps the crowd once per frame in pollInput, with the frame's scaled delta time, so
// behaviours read fresh desired velocities in their fixedUpdate and update of the same frame.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/terrain_data.h"
#include "engine/math/vector.h"

namespace engine {

class NavMeshAgent;

struct NavArea {
  static constexpr int notWalkable = 0;
  static constexpr int walkable = 1;  // 1..62 are walkable area types
};

struct NavBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees
  float cellSize = 0.25f;       // horizontal voxel size
  float cellHeight = 0.2f;      // vertical voxel size
};

enum class NavPathStatus { Invalid, Partial, Complete };

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vector3> corners;  // start, turning points, end
  float length() const;
};

struct NavHit {
  Vector3 position;
  Vector3 normal;
  float distance = 0.0f;
  bool hit = false;
};

class NavigationSystem final : public EngineSystem {
public:
  explicit NavigationSystem(int maxAgents = 128);
  ~NavigationSystem() override;

  // Geometry for the next bake, in world space. Indices: three per triangle.
  void addSource(std::span<const Vector3> vertices, std::span<const int> indices, int area = NavArea::walkable);
  // A terrain whose corner (0, 0) sits at `origin`.
  void addTerrain(const TerrainData& terrain, Vector3 origin, int area = NavArea::walkable);
  // Builds the mesh from the sources and forgets them; false (logged, old mesh kept) when nothing
  // walkable comes out.
  bool bake(const NavBuildSettings& settings = {});
  bool hasMesh() const;

  Vector3 searchExtents() const { return searchExtents_; }
  void setSearchExtents(Vector3 halfExtents) { searchExtents_ = halfExtents; }

  // A path between the mesh points nearest `from` and `to`. Partial when `to` is unreachable: it
  // then ends at the reachable point nearest to it. False (status Invalid) when either end is off
  // the mesh.
  bool calculatePath(Vector3 from, Vector3 to, NavPath& path) const;
  // The mesh point nearest `point` within `maxDistance`.
  bool samplePosition(Vector3 point, float maxDistance, NavHit& hit) const;
  // Walks the mesh surface from `from` towards `to`; true when a boundary stops it (hit holds the
  // stop point and the boundary's normal), false when `to` is reached (hit holds `to`).
  bool raycast(Vector3 from, Vector3 to, NavHit& hit) const;

  // Agents call these from their lifecycle and setters.
  void addAgent(NavMeshAgent& agent);
  void removeAgent(NavMeshAgent& agent);
  bool setAgentDestination(NavMeshAgent& agent, Vector3 target);
  void resetAgentPath(NavMeshAgent& agent);
  bool warpAgent(NavMeshAgent& agent, Vector3 position);

  void pollInput() override;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
  Vector3 searchExtents_{5.0f, 10.0f, 5.0f};
};

// Facade over the current engine's NavigationSystem; false when there is none.
struct NavMesh {
  static bool calculatePath(Vector3 from, Vector3 to, NavPath& path);
  static bool samplePosition(Vector3 point, float maxDistance, NavHit& hit);
  static bool raycast(Vector3 from, Vector3 to, NavHit& hit);
};

}  // namespace engine
