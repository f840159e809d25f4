// Navigation: a navigation mesh built from the scene's walkable geometry, path queries on it, and
// the crowd that moves NavMeshAgents (engine/nav/nav_mesh_agent.h) with avoidance between them.
//
// What the mesh is made of: scenes mark it with a NavMark (engine/nav/nav_mark.h) on the objects
// whose colliders count, and addMarkedColliders() takes them: walkable (terrains, roads: their
// surfaces where the slope is within agentMaxSlope), obstacle (walls, rocks: solid, never walked
// on) and excluded (water, out of bounds: no floor under them is walkable). Unmarked colliders
// (cars, props, triggers) play no part. Geometry can also be handed over directly: triangle soups
// (addSource), terrains (addTerrain) and excluded outlines (addVolume), in world space.
//
// Building: startBuild(settings) takes what was added since the previous build and builds it on
// worker threads (one per core the process may use, or NavConfig::buildThreads) in square tiles
// of settings.tileSize cells, returning at once; pollInput puts the finished mesh in place (and
// moves the crowd onto it) in the frame after the last tile is done, so a build started while a
// scene loads runs under its loading overlay without holding up frames. Until then the previous
// mesh, if any, serves. bake() does the same and waits. The result is the same for the same
// input, whatever the thread count.
//
// A build that fails (nothing walkable, too many tiles, a tile too large) leaves no mesh: every
// query then answers false, every agent reads isOnNavMesh() false, and lastBuild().error says
// why; it is logged once.
//
// Cache: given a map seed and a cache directory, a finished build is stored in
// "navmesh-<seed>.bin" there, and the next build of that seed loads it instead, on the worker
// thread as well. The file carries a checksum and a fingerprint of the whole input (geometry and
// settings); a damaged, truncated or stale file is rebuilt and overwritten, never used.
//
// Usual values: agent radius 0.5, height 2, max climb 0.4, max slope 45 degrees, cells of 0.25 x
// 0.2, tiles of 128 cells. A race map of 1500 x 1500 m for cars: cells of 0.5 x 0.25, radius 1,
// climb 0.5, slope 30 degrees, which makes 24 x 24 tiles built in about 1 s on 2 cores and loaded
// from the cache in about 10 ms. Triangles count in either winding.
//
// Queries snap their points to the mesh within searchExtents() (half sizes, 5 x 10 x 5 by default).
// The service steps the crowd once per frame in pollInput, with the frame's scaled delta time, so
// behaviours read fresh desired velocities in their fixedUpdate and update of the same frame.
//
// [nav] settings (declareNavSettings): build_threads = 0 (one per core; 0..256), cache = true
// (the cache directory is <data-dir>/navmesh with --data-dir, else
// $XDG_CACHE_HOME/velkaro/navmesh, else ~/.cache/velkaro/navmesh).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/terrain_data.h"
#include "engine/math/vector.h"

namespace engine {

class NavMeshAgent;
class Settings;
class SettingsSchema;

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
  int tileSize = 128;           // cells per tile side
};

struct NavConfig {
  int maxAgents = 128;
  int buildThreads = 0;                  // 0: one per core this process may use
  std::filesystem::path cacheDirectory;  // empty: nothing is cached
};

void declareNavSettings(SettingsSchema& schema);
// The cache directory follows the data directory when one is given on the command line.
NavConfig navConfigFromSettings(const Settings& settings, const std::optional<std::filesystem::path>& dataDir);

// What the last finished build did.
struct NavBuildReport {
  bool ok = false;
  std::string error;       // why it failed
  bool fromCache = false;  // loaded instead of built
  int tilesX = 0, tilesZ = 0;
  int tilesWithMesh = 0;
  int polygons = 0;
  int threads = 0;
  double seconds = 0;              // start to finish, on the workers
  double slowestTileSeconds = 0;
  double tileSecondsTotal = 0;     // summed over tiles: the single-thread cost
  std::uint64_t digest = 0;        // of every tile's data: equal meshes, equal digests
};

// When a background build's mesh takes the place of the old one: as soon as it is done (the next
// frame that sees it), or only at finishBuild, so that it lands at a moment of game time the
// caller chooses and a run with a fixed frame time plays the same however fast the machine is.
enum class NavLanding { WhenDone, AtFinishBuild };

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
  explicit NavigationSystem(NavConfig config = {});
  ~NavigationSystem() override;
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  // Geometry for the next build, in world space. Indices: three per triangle.
  void addSource(std::span<const Vector3> vertices, std::span<const int> indices, int area = NavArea::walkable);
  // A terrain whose corner (0, 0) sits at `origin`.
  void addTerrain(const TerrainData& terrain, Vector3 origin, int area = NavArea::walkable);
  // Excluded: no floor inside the convex outline of `points` (seen from above) at or below `top`.
  void addVolume(std::span<const Vector3> points, float top);
  // Every active, enabled collider under a NavMark in the loaded scenes; returns how many.
  int addMarkedColliders();

  // Builds in the background from the geometry added since the last build. With a cache seed and
  // a cache directory the result is kept for that seed (see the header's first lines).
  void startBuild(const NavBuildSettings& settings = {}, std::optional<std::uint64_t> cacheSeed = {},
                  NavLanding landing = NavLanding::WhenDone);
  // startBuild, then waits for it; false when it failed.
  bool bake(const NavBuildSettings& settings = {}, std::optional<std::uint64_t> cacheSeed = {});
  // Waits for the running build, if any, and puts its result in place; false when it failed.
  bool finishBuild();
  bool building() const;
  bool hasMesh() const;
  const NavBuildReport& lastBuild() const;
  const NavConfig& config() const;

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
