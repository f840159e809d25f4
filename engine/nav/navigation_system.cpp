/*
 * Answers path, point and ray queries on a Detour mesh and steps a Detour crowd for the registered
 * agents. Added geometry gathers in a pending input that startBuild hands to a background job;
 * apply() later swaps in the finished mesh with a new query and crowd and places every agent
 * again. Each frame pollInput takes a finished build, brings agents moved from outside into the
 * crowd, passes on their parameters, steps the crowd and reads the results back. Query and crowd
 * point into the mesh, so they are released before it. An agent is in the crowd exactly while its
 * crowdIndex is 0 or more.
 */
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_build_job.h"
#include "engine/nav/nav_internal.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/core/time.h"
#include "engine/platform/settings.h"

namespace engine {

using nav_internal::NavMeshPtr;

namespace {

// Size of the node pool for one search. A search that uses it up ends with the best path found so
// far.
constexpr int maxQueryNodes = 16384;
// Also sizes buffers on the stack: the corners of one path take 1024 * 3 floats, 12 KB.
constexpr int maxPathPolys = 1024;
// The crowd sizes its proximity grid from this radius when it starts.
constexpr float maxCrowdAgentRadius = 4.0f;
// A followed transform that ends farther than this from where the agent could slide to has jumped
// (a respawn, a car off the mesh): the agent is placed afresh instead.
constexpr float followSnapDistance = 2.0f;
constexpr float maxFollowSpeed = 100.0f;  // m/s; faster than any car, so a longer move is a jump
// The crowd eases into its goal without end; this close counts as there.
constexpr float arrivalTolerance = 0.1f;
// Farther than this from where the service last put it, a transform counts as moved by others.
constexpr float externalMoveTolerance = 1e-3f;

struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

// Detour takes points as three floats in a row, so this relies on x, y and z lying next to each
// other in Vector3.
const float* data(const Vector3& v) { return &v.x; }
Vector3 vec(const float* p) { return {p[0], p[1], p[2]}; }
// Height is left out because a transform may ride above the mesh, as a car's centre does, without
// having strayed from it.
float horizontalDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// Zero for a path with no corner or just one.
float NavPath::length() const {
  float total = 0.0f;
  for (std::size_t i = 1; i < corners.size(); ++i) total += Vector3::distance(corners[i - 1], corners[i]);
  return total;
}

struct NavigationSystem::Impl {
  NavConfig config;
  // What has been added since the last startBuild, which moves it out and leaves this empty.
  nav_internal::BuildInput pending;
  // Set from startBuild until apply(), also while a finished build waits to be put in place;
  // building() reports just that.
  std::unique_ptr<nav_internal::BuildJob> job;
  NavLanding landing = NavLanding::WhenDone;
  NavBuildReport report;
  // The order of these three matters: members are destroyed from the last to the first, so the
  // crowd and the query go before the mesh they point into.
  NavMeshPtr mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  dtQueryFilter filter;
  std::vector<Ref<NavMeshAgent>> agents;  // in the order they were enabled: the crowd steps them so
  bool crowdFullWarned = false;
  unsigned steps = 0;  // crowd steps so far

  // Snaps a point to the mesh within a box of the given half sizes. False when there is no mesh or
  // no polygon is in reach; onMesh is then left as it was.
  bool nearest(Vector3 point, Vector3 halfExtents, dtPolyRef& ref, Vector3& onMesh) const {
    if (!query) return false;
    float nearestPt[3];
    // Detour reports success even when the box holds no polygon and leaves the reference at 0, so
    // both the status and the reference are checked.
    ref = 0;
    if (dtStatusFailed(query->findNearestPoly(data(point), data(halfExtents), &filter, &ref, nearestPt)) || !ref)
      return false;
    onMesh = vec(nearestPt);
    return true;
  }

  // Derives the crowd's settings from the agent's fields before each step, so changes to those
  // fields take effect in the next frame. Negative values are raised to zero and sizes to a
  // centimetre.
  dtCrowdAgentParams paramsFor(const NavMeshAgent& agent) const {
    const bool halted = agent.isStopped || agent.state().arrived;
    dtCrowdAgentParams p{};
    p.radius = std::max(agent.radius, 0.01f);
    p.height = std::max(agent.height, 0.01f);
    p.maxAcceleration = std::max(agent.acceleration, 0.0f);
    p.maxSpeed = halted ? 0.0f : std::max(agent.speed, 0.0f);
    // Brakes in time to halt at the stopping distance instead of coasting through it.
    const NavMeshAgent::State& st = agent.state();
    if (st.hasPath && !st.pathPending && agent.updatePosition) {
      // From v * v = 2 * a * d, the fastest speed that can still brake to zero in the room left.
      // With acceleration 8 and 4 m to go that is sqrt(64) = 8 m/s. The small extra keeps the
      // agent creeping over the last bit, where the root goes to zero.
      const float brakingRoom = std::max(st.remainingDistance - agent.stoppingDistance, 0.0f);
      p.maxSpeed = std::min(p.maxSpeed, std::sqrt(2.0f * p.maxAcceleration * brakingRoom) + arrivalTolerance);
    }
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    // No separation force: it pushes an agent off every other within the query range (12 radii),
    // so a car 10 m behind another would be told to go backwards. Avoidance keeps agents apart.
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // A halted agent asks for no speed; avoidance sampling needs a speed to sample.
    if (!halted) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // Picks the avoidance settings in slot 0, which rebuildCrowd adjusts.
    p.obstacleAvoidanceType = 0;
    return p;
  }

  // Passes the stored destination to the crowd, or clears the crowd's target when there is none.
  // Without a place in the crowd it does nothing: the destination stays in the agent's state, and
  // place() calls this again once there is one.
  void submitDestination(NavMeshAgent& agent, Vector3 halfExtents) {
    NavMeshAgent::State& st = agent.state();
    if (!crowd || st.crowdIndex < 0) return;
    if (!st.hasDestination) {
      crowd->resetMoveTarget(st.crowdIndex);
      return;
    }
    dtPolyRef ref;
    Vector3 target;
    if (!nearest(st.destination, halfExtents, ref, target) ||
        !crowd->requestMoveTarget(st.crowdIndex, ref, data(target))) {
      // The goal is out of reach of this mesh or was refused. Clearing both flags keeps the agent
      // from waiting for a path that will not come; the destination itself is kept for a later
      // mesh.
      st.pathPending = false;
      st.hasPath = false;
      return;
    }
    st.pathPending = true;
    st.arrived = false;
  }

  // Gives the agent a fresh place in the crowd at the mesh point nearest `at`, dropping its old
  // one and its corridor. When there is no mesh in reach or the crowd is full, crowdIndex stays -1
  // and pollInput tries again in the next frame.
  void place(NavMeshAgent& agent, Vector3 at, Vector3 halfExtents) {
    NavMeshAgent::State& st = agent.state();
    // The crowd is used here before it is checked, which holds because crowdIndex is set back to
    // -1 whenever the crowd goes away.
    if (st.crowdIndex >= 0) crowd->removeAgent(st.crowdIndex);
    st.crowdIndex = -1;
    dtPolyRef ref;
    Vector3 onMesh;
    if (!crowd || !nearest(at, halfExtents, ref, onMesh)) return;
    const dtCrowdAgentParams p = paramsFor(agent);
    st.crowdIndex = crowd->addAgent(data(onMesh), &p);
    if (st.crowdIndex < 0) {
      // Placing is tried again every frame, so without this flag a full crowd would log a warning
      // each time.
      if (!crowdFullWarned)
        spdlog::warn("navigation: all {} agent places are taken; raise maxAgents", config.maxAgents);
      crowdFullWarned = true;
      return;
    }
    st.nextPosition = onMesh;
    st.followedPosition = onMesh;
    // The transform's position as it is, not the snapped one, so that placing an agent does not
    // itself count as a move by others.
    st.writtenPosition = agent.transform()->position();
    // A new place starts without a target, so the destination is submitted again. This is how
    // agents keep their goals across a new mesh.
    submitDestination(agent, halfExtents);
  }

  // Slides the agent along the mesh to its transform; a following agent takes the transform's
  // motion as its velocity, so that other agents see where it really goes.
  void follow(NavMeshAgent& agent, float dt, Vector3 halfExtents) {
    NavMeshAgent::State& st = agent.state();
    dtCrowdAgent* ag = crowd->getEditableAgent(st.crowdIndex);
    const Vector3 wanted = agent.transform()->position();
    const Vector3 before = st.followedPosition;
    // The allowance grows with the frame time: at 60 frames a second it stays at 2 m, while a slow
    // frame of 0.05 s allows 100 * 0.05 = 5 m before the move counts as a jump.
    const float jump = std::max(followSnapDistance, maxFollowSpeed * dt);
    if (horizontalDistance(before, wanted) > jump) {
      place(agent, wanted, halfExtents);
      return;
    }
    // Moves the start of the corridor along the surface, so the path to the goal survives small
    // moves. It stops at the mesh boundary, which is why the distance is checked again below.
    ag->corridor.movePosition(data(wanted), query.get(), &filter);
    if (horizontalDistance(vec(ag->corridor.getPos()), wanted) > followSnapDistance) {
      place(agent, wanted, halfExtents);
      return;
    }
    // The crowd steers from npos and not from the corridor, so the two have to be kept equal.
    dtVcopy(ag->npos, ag->corridor.getPos());
    st.followedPosition = vec(ag->npos);
    st.writtenPosition = wanted;
    // A moving agent put elsewhere keeps its own velocity: the move was no motion of its own.
    if (!agent.updatePosition && dt > 0.0f) {
      // Measured between points on the mesh, so an agent pushed against a boundary shows the speed
      // at which it really slides along it.
      const Vector3 moved = (vec(ag->npos) - before) * (1.0f / dt);
      dtVcopy(ag->vel, data(moved));
    }
  }

  // When the crowd's next corners (found this step) reach the path's end, they are the whole way
  // left: their length from where the agent now is. Else the path is walked for its corners.
  float remainingDistance(const dtCrowdAgent& ag) const {
    // The crowd looks only a few corners ahead. The end flag on the last one means the list
    // reaches the goal, which saves a walk of the whole path when the agent is near.
    if (ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
      return cornerDistance(ag.npos, ag.cornerVerts, ag.ncorners);
    const dtPathCorridor& c = ag.corridor;
    if (c.getPathCount() == 0) return 0.0f;
    float corners[maxPathPolys * 3];
    int count = 0;
    query->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), corners, nullptr, nullptr,
                            &count, maxPathPolys);
    return cornerDistance(c.getPos(), corners, count);
  }

  // Adds up the legs from `from` through each corner in turn; zero when there are none.
  static float cornerDistance(const float* from, const float* corners, int count) {
    float total = 0.0f;
    Vector3 at = vec(from);
    for (int i = 0; i < count; ++i) {
      total += Vector3::distance(at, vec(&corners[i * 3]));
      at = vec(&corners[i * 3]);
    }
    return total;
  }

  // Copies the crowd's result into the agent's state after a step and, for an agent that moves
  // itself, on to its transform.
  void readBack(NavMeshAgent& agent, float dt) {
    NavMeshAgent::State& st = agent.state();
    const dtCrowdAgent* ag = crowd->getAgent(st.crowdIndex);
    st.nextPosition = vec(ag->npos);
    st.velocity = vec(ag->vel);
    // nvel is the velocity after avoidance and vel the one reached within the acceleration limit,
    // so whoever drives a following agent should steer by the first.
    st.desiredVelocity = vec(ag->nvel);
    // The crowd answers path requests over several steps, and these are the states of a request
    // still under way. Until it is done the agent has neither a path nor a remaining distance.
    const bool waiting = ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    st.pathPending = st.hasDestination && waiting;
    st.hasPath = st.hasDestination && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    st.remainingDistance = st.hasPath ? remainingDistance(*ag) : 0.0f;
    // A moving agent holds once it arrives; a followed one (pushed by physics) may leave again.
    const bool within = st.hasPath && st.remainingDistance <= std::max(agent.stoppingDistance, arrivalTolerance);
    // For an agent that moves itself arrival sticks while the path stays valid, or being nudged by
    // others would set it off again. A new destination clears it in submitDestination.
    st.arrived = within || (agent.updatePosition && st.arrived && st.hasPath);

    // A following agent never writes its transform: that belongs to whatever moves it.
    if (!agent.updatePosition) return;
    Transform* t = agent.transform();
    t->setPosition(st.nextPosition);
    st.followedPosition = st.nextPosition;
    // Read back rather than copied from nextPosition: movedByOthers compares with what position()
    // returns, and rounding there must not look like a move.
    st.writtenPosition = t->position();
    const Vector3 heading{st.velocity.x, 0.0f, st.velocity.z};
    // Below 1 mm/s the direction is mostly noise, so the agent keeps facing the way it did.
    if (agent.updateRotation && heading.sqrMagnitude() > 1e-6f && dt > 0.0f)
      t->setRotation(Quaternion::rotateTowards(t->rotation(), Quaternion::lookRotation(heading),
                                               agent.angularSpeed * dt));
  }

  // Following agents always count as moved, since their transform is what leads them.
  bool movedByOthers(NavMeshAgent& agent) const {
    return !agent.updatePosition ||
           Vector3::distance(agent.transform()->position(), agent.state().writtenPosition) > externalMoveTolerance;
  }

  // Starts a new crowd on the current mesh and places the agents in the order they were enabled.
  // The old indices are cleared first, as they mean nothing in the new crowd and place() would try
  // to remove them from it.
  void rebuildCrowd(Vector3 halfExtents) {
    for (const Ref<NavMeshAgent>& a : agents)
      if (NavMeshAgent* agent = a.get()) agent->state().crowdIndex = -1;
    crowd.reset();
    if (!mesh) return;
    crowd.reset(dtAllocCrowd());
    if (!crowd->init(config.maxAgents, maxCrowdAgentRadius, mesh.get())) {
      spdlog::error("navigation: the crowd could not start");
      crowd.reset();
      return;
    }
    // Avoidance samples 21 velocities per agent instead of 71: it keeps agents apart as well and
    // was half of the crowd's step.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    // Slot 0 is the one paramsFor selects for each agent, so the change holds for all of them.
    crowd->setObstacleAvoidanceParams(0, &avoid);
    for (const Ref<NavMeshAgent>& a : agents)
      if (NavMeshAgent* agent = a.get()) place(*agent, agent->transform()->position(), halfExtents);
  }

  // Puts a finished build in place: its mesh, or none when it failed.
  bool apply(Vector3 halfExtents) {
    // Taking the job out of the member first makes building() false from here on. wait() blocks if
    // the workers are still busy, which is what finishBuild relies on.
    std::unique_ptr<nav_internal::BuildJob> done = std::move(job);
    done->wait();
    for (const std::string& w : done->warnings) spdlog::warn("navigation: {}", w);
    report = done->report;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> newQuery;
    if (report.ok) {
      // The new query is made before the old mesh is let go. If it cannot start, the build counts
      // as failed and takes the same way out as any other failure.
      newQuery.reset(dtAllocNavMeshQuery());
      if (!newQuery || dtStatusFailed(newQuery->init(done->mesh.get(), maxQueryNodes))) {
        report.ok = false;
        report.error = "the query could not start";
      }
    }
    crowd.reset();  // it points into the old mesh
    query.reset();
    mesh.reset();
    if (!report.ok) {
      spdlog::error("navigation: the mesh build failed: {}; agents stay off the mesh", report.error);
    } else {
      query = std::move(newQuery);
      // Only ownership moves here. The mesh stays at its address, so the query set up on it above
      // remains valid.
      mesh = std::move(done->mesh);
      spdlog::info("navigation: {} tiles ({} with {} polygons) {} in {:.3f} s{}", report.tilesX * report.tilesZ,
                   report.tilesWithMesh, report.polygons, report.fromCache ? "loaded from the cache" : "built",
                   report.seconds, report.fromCache ? "" : fmt::format(" on {} thread{}", report.threads, report.threads == 1 ? "" : "s"));
    }
    // Runs after a failure too: without a mesh it just takes every agent out of the crowd.
    rebuildCrowd(halfExtents);
    return report.ok;
  }
};

void declareNavSettings(SettingsSchema& schema) {
  schema.declareInt("nav", "build_threads", 0, 0, 256, "threads that build the navigation mesh; 0: one per core");
  schema.declare("nav", "cache", true, "keep built navigation meshes in the cache directory");
}

// With caching off, or with no usable directory found, cacheDirectory stays empty and startBuild
// stores nothing. The first match wins: data directory, then XDG_CACHE_HOME, then HOME.
NavConfig navConfigFromSettings(const Settings& settings, const std::optional<std::filesystem::path>& dataDir) {
  NavConfig config;
  config.buildThreads = int(std::clamp<std::int64_t>(settings.getInt("nav.build_threads"), 0, 256));
  if (!settings.getBool("nav.cache")) return config;
  namespace fs = std::filesystem;
  // Relative values are invalid for XDG variables and are ignored.
  if (dataDir) config.cacheDirectory = *dataDir / "navmesh";
  else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute())
    config.cacheDirectory = fs::path(xdg) / "velkaro" / "navmesh";
  else if (const char* home = std::getenv("HOME"); home && *home)
    config.cacheDirectory = fs::path(home) / ".cache" / "velkaro" / "navmesh";
  return config;
}

NavigationSystem::NavigationSystem(NavConfig config) : impl_(std::make_unique<Impl>()) {
  // Zero or a negative count is raised to one.
  config.maxAgents = std::max(config.maxAgents, 1);
  impl_->config = std::move(config);
  // Matches the flag buildTile gives to walkable polygons; all queries on this system go through
  // this one filter.
  impl_->filter.setIncludeFlags(nav_internal::walkableFlag);
}

NavigationSystem::~NavigationSystem() = default;

// Copies the data, so the caller's spans may go once this returns. Vertices are kept even if no
// triangle uses them, so the indices need no renumbering. One or two indices left over at the end
// are ignored.
void NavigationSystem::addSource(std::span<const Vector3> vertices, std::span<const int> indices, int area) {
  nav_internal::Mesh mesh;
  // Area 0 is Recast's null area: such a mesh is solid but never walkable, which is how obstacles
  // are passed in.
  mesh.area = static_cast<unsigned char>(std::clamp(area, 0, 62));
  mesh.vertices.reserve(vertices.size() * 3);
  for (Vector3 v : vertices) mesh.vertices.insert(mesh.vertices.end(), {v.x, v.y, v.z});
  const int count = int(vertices.size());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
      spdlog::warn("navigation: a source triangle points past its {} vertices; skipped", count);
      continue;
    }
    mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
  }
  if (!mesh.triangles.empty()) impl_->pending.meshes.push_back(std::move(mesh));
}

void NavigationSystem::addTerrain(const TerrainData& terrain, Vector3 origin, int area) {
  const int res = terrain.heightmapResolution;
  // With fewer than two samples on a side there is no square, and the step below would divide by
  // zero.
  if (res < 2 || terrain.heights.size() < std::size_t(res) * std::size_t(res)) {
    spdlog::warn("navigation: a terrain without a full heightmap was skipped");
    return;
  }
  nav_internal::Grid grid;
  grid.origin[0] = origin.x;
  grid.origin[1] = origin.y;
  grid.origin[2] = origin.z;
  // There is one square less than samples: a side of 1024 m with 513 samples has steps of 1024 /
  // 512 = 2 m.
  grid.stepX = terrain.size.x / float(res - 1);
  grid.stepZ = terrain.size.z / float(res - 1);
  grid.resolution = res;
  grid.area = static_cast<unsigned char>(std::clamp(area, 0, 62));
  grid.heights.reserve(std::size_t(res) * std::size_t(res));
  for (std::size_t i = 0; i < std::size_t(res) * std::size_t(res); ++i)
    grid.heights.push_back(terrain.heights[i] * terrain.size.y);
  impl_->pending.grids.push_back(std::move(grid));
}

// Reduces the points to their convex outline, because Recast's area marking takes a convex
// polygon. The points may come in any order, with duplicates or inner points; their heights are
// ignored in favour of `top`.
void NavigationSystem::addVolume(std::span<const Vector3> points, float top) {
  if (points.size() < 3) {
    spdlog::warn("navigation: an excluded volume without area was skipped");
    return;
  }
  // The convex outline from above (monotone chain), counter-clockwise.
  std::vector<Vector3> p(points.begin(), points.end());
  std::sort(p.begin(), p.end(), [](Vector3 a, Vector3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  const auto cross = [](Vector3 o, Vector3 a, Vector3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
  // Twice the points is enough for both halves of the outline and the repeated first point.
  std::vector<Vector3> hull(p.size() * 2);
  std::size_t k = 0;
  // Goes from left to right along one side of the outline and drops the last corner for as long as
  // it does not turn left. Zero is dropped too, which removes duplicates and points on a straight
  // edge.
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  // Returns from right to left for the other side. `lower` keeps the pops away from the finished
  // half. The corners of a unit square end with k = 5: four corners, then the first one again.
  for (std::size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  if (k < 4) {  // the first point closes the loop: fewer than 3 corners
    spdlog::warn("navigation: an excluded volume without area was skipped");
    return;
  }
  nav_internal::Volume volume;
  volume.top = top;
  for (std::size_t i = 0; i + 1 < k; ++i) volume.footprint.insert(volume.footprint.end(), {hull[i].x, top, hull[i].z});
  impl_->pending.volumes.push_back(std::move(volume));
}

// Takes all pending geometry, so whatever should be in the next mesh has to be added again before
// the next call. That also holds for a superseded build: its geometry is not put back.
void NavigationSystem::startBuild(const NavBuildSettings& settings, std::optional<std::uint64_t> cacheSeed,
                                  NavLanding landing) {
  impl_->job.reset();  // a build still running is superseded
  impl_->landing = landing;
  nav_internal::BuildInput input = std::exchange(impl_->pending, {});
  input.settings = settings;
  std::string cachePath;
  // Without a seed or a directory the path stays empty. The seed is written as 16 hex digits, so
  // 255 gives navmesh-00000000000000ff.bin.
  if (cacheSeed && !impl_->config.cacheDirectory.empty())
    cachePath = (impl_->config.cacheDirectory / fmt::format("navmesh-{:016x}.bin", *cacheSeed)).string();
  const int threads = impl_->config.buildThreads > 0 ? impl_->config.buildThreads : nav_internal::availableCores();
  impl_->job = std::make_unique<nav_internal::BuildJob>(std::move(input), threads, std::move(cachePath));
}

bool NavigationSystem::bake(const NavBuildSettings& settings, std::optional<std::uint64_t> cacheSeed) {
  startBuild(settings, cacheSeed);
  return finishBuild();
}

// With no build running this repeats the last result, which is false before the first build.
bool NavigationSystem::finishBuild() { return impl_->job ? impl_->apply(searchExtents_) : impl_->report.ok; }

bool NavigationSystem::building() const { return impl_->job != nullptr; }

bool NavigationSystem::hasMesh() const { return impl_->mesh != nullptr; }

const NavBuildReport& NavigationSystem::lastBuild() const { return impl_->report; }

const NavConfig& NavigationSystem::config() const { return impl_->config; }

// Works in two stages: findPath gives the polygons to cross, then findStraightPath pulls a tight
// line through them and returns its corners.
bool NavigationSystem::calculatePath(Vector3 from, Vector3 to, NavPath& path) const {
  path.status = NavPathStatus::Invalid;
  path.corners.clear();
  dtPolyRef startRef, endRef;
  Vector3 start, end;
  if (!impl_->nearest(from, searchExtents_, startRef, start) || !impl_->nearest(to, searchExtents_, endRef, end))
    return false;
  // nearest() has succeeded by now, so the query is known to exist.
  dtPolyRef polys[maxPathPolys];
  int polyCount = 0;
  const dtStatus status = impl_->query->findPath(startRef, endRef, data(start), data(end), &impl_->filter, polys,
                                                 &polyCount, maxPathPolys);
  if (dtStatusFailed(status) || polyCount == 0) return false;
  float corners[maxPathPolys * 3];
  int count = 0;
  impl_->query->findStraightPath(data(start), data(end), polys, polyCount, corners, nullptr, nullptr, &count,
                                 maxPathPolys);
  for (int i = 0; i < count; ++i) path.corners.push_back(vec(&corners[i * 3]));
  // When the goal cannot be reached Detour still succeeds, with a path to the polygon closest to
  // it, and marks the status as partial.
  path.status = dtStatusDetail(status, DT_PARTIAL_RESULT) ? NavPathStatus::Partial : NavPathStatus::Complete;
  return count > 0;
}

// The normal is always straight up and not that of the ground at that point.
bool NavigationSystem::samplePosition(Vector3 point, float maxDistance, NavHit& hit) const {
  hit = NavHit{};
  dtPolyRef ref;
  Vector3 onMesh;
  const Vector3 extents{maxDistance, maxDistance, maxDistance};
  if (maxDistance < 0.0f || !impl_->nearest(point, extents, ref, onMesh)) return false;
  const float distance = Vector3::distance(point, onMesh);
  // The search covers a box, so its corners lie farther away than maxDistance. With a limit of 1,
  // a point 0.9 off along both x and z is found at about 1.27 and turned down here.
  if (distance > maxDistance) return false;
  hit.position = onMesh;
  hit.normal = Vector3::up();
  hit.distance = distance;
  hit.hit = true;
  return true;
}

// False also comes back when `from` is off the mesh or the query fails. hit then keeps its
// defaults, whereas on a clear way its position is `to`.
bool NavigationSystem::raycast(Vector3 from, Vector3 to, NavHit& hit) const {
  hit = NavHit{};
  dtPolyRef startRef;
  Vector3 start;
  if (!impl_->nearest(from, searchExtents_, startRef, start)) return false;
  float t = 0.0f;
  float normal[3] = {0, 0, 0};
  dtPolyRef polys[maxPathPolys];
  int polyCount = 0;
  if (dtStatusFailed(impl_->query->raycast(startRef, data(start), data(to), &impl_->filter, &t, normal, polys,
                                           &polyCount, maxPathPolys)))
    return false;
  const bool blocked = t <= 1.0f;  // past 1 (FLT_MAX) when the segment stays on the mesh
  // t is the share of the way covered. On a 10 m segment t = 0.4 puts the stop 4 m from the start.
  // `to` is used as given and is not snapped to the mesh.
  const Vector3 end = blocked ? start + (to - start) * t : to;
  hit.position = end;
  hit.normal = vec(normal);
  hit.distance = horizontalDistance(start, end);
  hit.hit = blocked;
  return blocked;
}

// A second call for the same agent does nothing. Without a crowd the agent is only listed, and
// rebuildCrowd places it when a mesh arrives.
void NavigationSystem::addAgent(NavMeshAgent& agent) {
  if (agent.state().registered) return;
  agent.state().registered = true;
  impl_->agents.emplace_back(&agent);
  if (impl_->crowd) impl_->place(agent, agent.transform()->position(), searchExtents_);
}

void NavigationSystem::removeAgent(NavMeshAgent& agent) {
  NavMeshAgent::State& st = agent.state();
  if (!st.registered) return;
  if (st.crowdIndex >= 0 && impl_->crowd) impl_->crowd->removeAgent(st.crowdIndex);
  st.crowdIndex = -1;
  st.registered = false;
  // Entries whose agent is already gone are cleared out on the same pass.
  std::erase_if(impl_->agents, [&](const Ref<NavMeshAgent>& a) { return a.get() == &agent || !a; });
}

// False, with the old destination left untouched, when no mesh is in reach of the target. An agent
// not yet in the crowd keeps the new one and shows a pending path until it is placed.
bool NavigationSystem::setAgentDestination(NavMeshAgent& agent, Vector3 target) {
  dtPolyRef ref;
  Vector3 onMesh;
  if (!impl_->nearest(target, searchExtents_, ref, onMesh)) return false;
  NavMeshAgent::State& st = agent.state();
  // The target is stored as given and snapped again at each submission, so it suits a later mesh
  // as well.
  st.destination = target;
  st.hasDestination = true;
  st.pathPending = true;
  st.arrived = false;
  impl_->submitDestination(agent, searchExtents_);
  return true;
}

// Clears the target in the crowd only. As long as hasDestination is set in the agent's state, the
// next place() would submit the old goal again.
void NavigationSystem::resetAgentPath(NavMeshAgent& agent) {
  if (impl_->crowd && agent.state().crowdIndex >= 0) impl_->crowd->resetMoveTarget(agent.state().crowdIndex);
}

bool NavigationSystem::warpAgent(NavMeshAgent& agent, Vector3 position) {
  dtPolyRef ref;
  Vector3 onMesh;
  if (!impl_->nearest(position, searchExtents_, ref, onMesh)) return false;
  agent.transform()->setPosition(onMesh);
  agent.state().nextPosition = onMesh;
  // Placed afresh rather than slid, since the old corridor does not lead to the new spot. place()
  // also asks for a path from there to the current destination.
  if (agent.state().registered && impl_->crowd) impl_->place(agent, onMesh, searchExtents_);
  return true;
}

void NavigationSystem::pollInput() {
  // With AtFinishBuild a finished job is left waiting here until finishBuild is called.
  if (impl_->job && impl_->landing == NavLanding::WhenDone && impl_->job->done()) impl_->apply(searchExtents_);
  if (!impl_->crowd) return;
  const float dt = Time::deltaTime();
  // Dead references go first, as the loops below use every entry without checking it.
  std::erase_if(impl_->agents, [](const Ref<NavMeshAgent>& a) { return !a; });
  for (const Ref<NavMeshAgent>& a : impl_->agents) {
    NavMeshAgent& agent = *a.get();
    NavMeshAgent::State& st = agent.state();
    // Agents left out earlier, because they were off the mesh or the crowd was full, get another
    // try each frame.
    if (st.crowdIndex < 0) {
      impl_->place(agent, agent.transform()->position(), searchExtents_);
      if (st.crowdIndex < 0) continue;
    }
    if (impl_->movedByOthers(agent)) impl_->follow(agent, dt, searchExtents_);
    // follow() may have placed the agent afresh without finding mesh, which leaves it outside the
    // crowd.
    if (st.crowdIndex < 0) continue;
    dtCrowdAgentParams p = impl_->paramsFor(agent);
    // The corridor's visibility shortcut every other step, the agents taking turns: the corners
    // are found along the corridor each step all the same, and the shortcut was a sixth of the step.
    if ((impl_->steps + unsigned(st.crowdIndex)) % 2 != 0) p.updateFlags &= ~DT_CROWD_OPTIMIZE_VIS;
    impl_->crowd->updateAgentParameters(st.crowdIndex, &p);
  }
  ++impl_->steps;
  // Runs once for all agents, after every position and parameter is in, so that avoidance sees
  // them all at the same moment. Results are read back only afterwards.
  impl_->crowd->update(dt, nullptr);
  for (const Ref<NavMeshAgent>& a : impl_->agents)
    if (a->state().crowdIndex >= 0) impl_->readBack(*a.get(), dt);
}

bool NavMesh::calculatePath(Vector3 from, Vector3 to, NavPath& path) {
  const NavigationSystem* nav = Engine::current().service<NavigationSystem>();
  // Without a service the output is reset, so a caller that ignores the return value does not read
  // an earlier result. The two calls below do the same.
  if (!nav) path = NavPath{};
  return nav && nav->calculatePath(from, to, path);
}

bool NavMesh::samplePosition(Vector3 point, float maxDistance, NavHit& hit) {
  const NavigationSystem* nav = Engine::current().service<NavigationSystem>();
  if (!nav) hit = NavHit{};
  return nav && nav->samplePosition(point, maxDistance, hit);
}

bool NavMesh::raycast(Vector3 from, Vector3 to, NavHit& hit) {
  const NavigationSystem* nav = Engine::current().service<NavigationSystem>();
  if (!nav) hit = NavHit{};
  return nav && nav->raycast(from, to, hit);
}

}  // namespace engine
