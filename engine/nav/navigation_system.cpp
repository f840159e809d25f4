#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_internal.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/core/time.h"

namespace engine {

using nav_internal::NavMeshPtr;
using nav_internal::Source;

namespace {

constexpr int maxQueryNodes = 4096;
constexpr int maxPathPolys = 256;
constexpr float maxCrowdAgentRadius = 4.0f;
// A followed transform that ends farther than this from where the agent could slide to has jumped
// (a respawn, a car off the mesh): the agent is placed afresh instead.
constexpr float followSnapDistance = 2.0f;
constexpr float maxFollowSpeed = 100.0f;  // m/s; faster than any car, so a longer move is a jump
// The crowd eases into its goal without end; this close counts as there.
constexpr float arrivalTolerance = 0.1f;

struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

const float* data(const Vector3& v) { return &v.x; }
Vector3 vec(const float* p) { return {p[0], p[1], p[2]}; }
float horizontalDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

float NavPath::length() const {
  float total = 0.0f;
  for (std::size_t i = 1; i < corners.size(); ++i) total += Vector3::distance(corners[i - 1], corners[i]);
  return total;
}

struct NavigationSystem::Impl {
  int maxAgents;
  std::vector<Source> sources;
  NavMeshPtr mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  dtQueryFilter filter;
  std::vector<Ref<NavMeshAgent>> agents;  // in the order they were enabled: the crowd steps them so
  bool crowdFullWarned = false;

  bool nearest(Vector3 point, Vector3 halfExtents, dtPolyRef& ref, Vector3& onMesh) const {
    if (!query) return false;
    float nearestPt[3];
    ref = 0;
    if (dtStatusFailed(query->findNearestPoly(data(point), data(halfExtents), &filter, &ref, nearestPt)) || !ref)
      return false;
    onMesh = vec(nearestPt);
    return true;
  }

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
      const float brakingRoom = std::max(st.remainingDistance - agent.stoppingDistance, 0.0f);
      p.maxSpeed = std::min(p.maxSpeed, std::sqrt(2.0f * p.maxAcceleration * brakingRoom) + arrivalTolerance);
    }
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    // A halted agent asks for no speed; avoidance sampling needs a speed to sample.
    if (!halted) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.separationWeight = 2.0f;
    p.obstacleAvoidanceType = 0;
    return p;
  }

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
      st.pathPending = false;
      st.hasPath = false;
      return;
    }
    st.pathPending = true;
    st.arrived = false;
  }

  void place(NavMeshAgent& agent, Vector3 at, Vector3 halfExtents) {
    NavMeshAgent::State& st = agent.state();
    if (st.crowdIndex >= 0) crowd->removeAgent(st.crowdIndex);
    st.crowdIndex = -1;
    dtPolyRef ref;
    Vector3 onMesh;
    if (!crowd || !nearest(at, halfExtents, ref, onMesh)) return;
    const dtCrowdAgentParams p = paramsFor(agent);
    st.crowdIndex = crowd->addAgent(data(onMesh), &p);
    if (st.crowdIndex < 0) {
      if (!crowdFullWarned) spdlog::warn("navigation: all {} agent places are taken; raise maxAgents", maxAgents);
      crowdFullWarned = true;
      return;
    }
    st.nextPosition = onMesh;
    st.followedPosition = onMesh;
    submitDestination(agent, halfExtents);
  }

  // Slides the agent along the mesh to its transform, taking the transform's motion as its velocity
  // so that other agents see where it really goes.
  void follow(NavMeshAgent& agent, float dt, Vector3 halfExtents) {
    NavMeshAgent::State& st = agent.state();
    dtCrowdAgent* ag = crowd->getEditableAgent(st.crowdIndex);
    const Vector3 wanted = agent.transform()->position();
    const Vector3 before = st.followedPosition;
    const float jump = std::max(followSnapDistance, maxFollowSpeed * dt);
    if (horizontalDistance(before, wanted) > jump) {
      place(agent, wanted, halfExtents);
      return;
    }
    ag->corridor.movePosition(data(wanted), query.get(), &filter);
    if (horizontalDistance(vec(ag->corridor.getPos()), wanted) > followSnapDistance) {
      place(agent, wanted, halfExtents);
      return;
    }
    dtVcopy(ag->npos, ag->corridor.getPos());
    st.followedPosition = vec(ag->npos);
    if (dt > 0.0f) {
      const Vector3 moved = (vec(ag->npos) - before) * (1.0f / dt);
      dtVcopy(ag->vel, data(moved));
    }
  }

  float remainingDistance(const dtCrowdAgent& ag) const {
    const dtPathCorridor& c = ag.corridor;
    if (c.getPathCount() == 0) return 0.0f;
    float corners[maxPathPolys * 3];
    int count = 0;
    query->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), corners, nullptr, nullptr,
                            &count, maxPathPolys);
    float total = 0.0f;
    Vector3 from = vec(c.getPos());
    for (int i = 0; i < count; ++i) {
      total += Vector3::distance(from, vec(&corners[i * 3]));
      from = vec(&corners[i * 3]);
    }
    return total;
  }

  void readBack(NavMeshAgent& agent, float dt) {
    NavMeshAgent::State& st = agent.state();
    const dtCrowdAgent* ag = crowd->getAgent(st.crowdIndex);
    st.nextPosition = vec(ag->npos);
    st.velocity = vec(ag->vel);
    st.desiredVelocity = vec(ag->nvel);
    const bool waiting = ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    st.pathPending = st.hasDestination && waiting;
    st.hasPath = st.hasDestination && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    st.remainingDistance = st.hasPath ? remainingDistance(*ag) : 0.0f;
    // A moving agent holds once it arrives; a followed one (pushed by physics) may leave again.
    const bool within = st.hasPath && st.remainingDistance <= std::max(agent.stoppingDistance, arrivalTolerance);
    st.arrived = within || (agent.updatePosition && st.arrived && st.hasPath);

    Transform* t = agent.transform();
    if (agent.updatePosition) t->setPosition(st.nextPosition);
    const Vector3 heading{st.velocity.x, 0.0f, st.velocity.z};
    if (agent.updateRotation && heading.sqrMagnitude() > 1e-6f && dt > 0.0f)
      t->setRotation(Quaternion::rotateTowards(t->rotation(), Quaternion::lookRotation(heading),
                                               agent.angularSpeed * dt));
  }

  void rebuildCrowd(Vector3 halfExtents) {
    for (const Ref<NavMeshAgent>& a : agents)
      if (NavMeshAgent* agent = a.get()) agent->state().crowdIndex = -1;
    crowd.reset(dtAllocCrowd());
    if (!crowd->init(maxAgents, maxCrowdAgentRadius, mesh.get())) {
      spdlog::error("navigation: the crowd could not start");
      crowd.reset();
      return;
    }
    for (const Ref<NavMeshAgent>& a : agents)
      if (NavMeshAgent* agent = a.get()) place(*agent, agent->transform()->position(), halfExtents);
  }
};

NavigationSystem::NavigationSystem(int maxAgents) : impl_(std::make_unique<Impl>()) {
  impl_->maxAgents = std::max(maxAgents, 1);
  impl_->filter.setIncludeFlags(nav_internal::walkableFlag);
}

NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::addSource(std::span<const Vector3> vertices, std::span<const int> indices, int area) {
  Source src;
  src.area = static_cast<unsigned char>(std::clamp(area, 0, 62));
  src.vertices.reserve(vertices.size() * 3);
  for (Vector3 v : vertices) src.vertices.insert(src.vertices.end(), {v.x, v.y, v.z});
  const int count = int(vertices.size());
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
      spdlog::warn("navigation: a source triangle points past its {} vertices; skipped", count);
      continue;
    }
    src.triangles.insert(src.triangles.end(), {a, b, c});
  }
  if (!src.triangles.empty()) impl_->sources.push_back(std::move(src));
}

void NavigationSystem::addTerrain(const TerrainData& terrain, Vector3 origin, int area) {
  const int res = terrain.heightmapResolution;
  if (res < 2 || terrain.heights.size() < std::size_t(res) * std::size_t(res)) {
    spdlog::warn("navigation: a terrain without a full heightmap was skipped");
    return;
  }
  std::vector<Vector3> vertices;
  vertices.reserve(std::size_t(res) * std::size_t(res));
  const float stepX = terrain.size.x / float(res - 1), stepZ = terrain.size.z / float(res - 1);
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x)
      vertices.push_back(origin + Vector3{float(x) * stepX, terrain.heightAt(x, z) * terrain.size.y, float(z) * stepZ});
  std::vector<int> indices;
  indices.reserve(std::size_t(res - 1) * std::size_t(res - 1) * 6);
  for (int z = 0; z + 1 < res; ++z)
    for (int x = 0; x + 1 < res; ++x) {
      const int i = z * res + x;
      indices.insert(indices.end(), {i, i + res, i + 1, i + 1, i + res, i + res + 1});
    }
  addSource(vertices, indices, area);
}

bool NavigationSystem::bake(const NavBuildSettings& settings) {
  std::string error;
  NavMeshPtr mesh = nav_internal::buildNavMesh(impl_->sources, settings, error);
  impl_->sources.clear();
  if (!mesh) {
    spdlog::error("navigation: bake failed: {}", error);
    return false;
  }
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), maxQueryNodes))) {
    spdlog::error("navigation: bake failed: the query could not start");
    return false;
  }
  impl_->crowd.reset();  // it points into the old mesh
  impl_->query = std::move(query);
  impl_->mesh = std::move(mesh);
  impl_->rebuildCrowd(searchExtents_);
  return true;
}

bool NavigationSystem::hasMesh() const { return impl_->mesh != nullptr; }

bool NavigationSystem::calculatePath(Vector3 from, Vector3 to, NavPath& path) const {
  path.status = NavPathStatus::Invalid;
  path.corners.clear();
  dtPolyRef startRef, endRef;
  Vector3 start, end;
  if (!impl_->nearest(from, searchExtents_, startRef, start) || !impl_->nearest(to, searchExtents_, endRef, end))
    return false;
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
  path.status = dtStatusDetail(status, DT_PARTIAL_RESULT) ? NavPathStatus::Partial : NavPathStatus::Complete;
  return count > 0;
}

bool NavigationSystem::samplePosition(Vector3 point, float maxDistance, NavHit& hit) const {
  hit = NavHit{};
  dtPolyRef ref;
  Vector3 onMesh;
  const Vector3 extents{maxDistance, maxDistance, maxDistance};
  if (maxDistance < 0.0f || !impl_->nearest(point, extents, ref, onMesh)) return false;
  const float distance = Vector3::distance(point, onMesh);
  if (distance > maxDistance) return false;
  hit.position = onMesh;
  hit.normal = Vector3::up();
  hit.distance = distance;
  hit.hit = true;
  return true;
}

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
  const Vector3 end = blocked ? start + (to - start) * t : to;
  hit.position = end;
  hit.normal = vec(normal);
  hit.distance = horizontalDistance(start, end);
  hit.hit = blocked;
  return blocked;
}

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
  std::erase_if(impl_->agents, [&](const Ref<NavMeshAgent>& a) { return a.get() == &agent || !a; });
}

bool NavigationSystem::setAgentDestination(NavMeshAgent& agent, Vector3 target) {
  dtPolyRef ref;
  Vector3 onMesh;
  if (!impl_->nearest(target, searchExtents_, ref, onMesh)) return false;
  NavMeshAgent::State& st = agent.state();
  st.destination = target;
  st.hasDestination = true;
  st.pathPending = true;
  st.arrived = false;
  impl_->submitDestination(agent, searchExtents_);
  return true;
}

void NavigationSystem::resetAgentPath(NavMeshAgent& agent) {
  if (impl_->crowd && agent.state().crowdIndex >= 0) impl_->crowd->resetMoveTarget(agent.state().crowdIndex);
}

bool NavigationSystem::warpAgent(NavMeshAgent& agent, Vector3 position) {
  dtPolyRef ref;
  Vector3 onMesh;
  if (!impl_->nearest(position, searchExtents_, ref, onMesh)) return false;
  agent.transform()->setPosition(onMesh);
  agent.state().nextPosition = onMesh;
  if (agent.state().registered && impl_->crowd) impl_->place(agent, onMesh, searchExtents_);
  return true;
}

void NavigationSystem::pollInput() {
  if (!impl_->crowd) return;
  const float dt = Time::deltaTime();
  std::erase_if(impl_->agents, [](const Ref<NavMeshAgent>& a) { return !a; });
  for (const Ref<NavMeshAgent>& a : impl_->agents) {
    NavMeshAgent& agent = *a.get();
    NavMeshAgent::State& st = agent.state();
    if (st.crowdIndex < 0) {
      impl_->place(agent, agent.transform()->position(), searchExtents_);
      if (st.crowdIndex < 0) continue;
    }
    if (!agent.updatePosition) impl_->follow(agent, dt, searchExtents_);
    if (st.crowdIndex < 0) continue;
    const dtCrowdAgentParams p = impl_->paramsFor(agent);
    impl_->crowd->updateAgentParameters(st.crowdIndex, &p);
  }
  impl_->crowd->update(dt, nullptr);
  for (const Ref<NavMeshAgent>& a : impl_->agents)
    if (a->state().crowdIndex >= 0) impl_->readBack(*a.get(), dt);
}

bool NavMesh::calculatePath(Vector3 from, Vector3 to, NavPath& path) {
  const NavigationSystem* nav = Engine::current().service<NavigationSystem>();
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
