/*
 * Lays out a closed highway loop and fills a map with its ground, two tracks, traffic lanes and
 * traffic cars. generateDuelMap first samples the planned loop to place the finish gate, since the
 * geometry is generated around it, and then reads positions and heights off the road that was
 * laid. The loop is cut at the finish: one track runs from the start to it, the other from it back
 * to the start.
 */
#include "game/world/duel_map.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kHighwayHalfWidth = 9;
// Lane centres for four lanes of 4.5 m on a road 18 m wide; the sign decides the driving
// direction.
constexpr float kLaneOffsets[] = {2.25f, 6.75f, -2.25f, -6.75f};
constexpr float kFinishShare = 0.85f;  // the finish stands this far round the loop

// What the countdown lets loose first stands closest ahead; each wave's cars bring in the next.
struct SpawnPlan {
  int lane;
  float ahead;
  int nextcar;
};
// Lanes index kLaneOffsets. The last figure is an index into this table, with -1 ending a chain:
// car 0 at 160 m names 7 at 640 m, which names 3 at 1150 m.
constexpr SpawnPlan kPlan[kTrafficCars] = {
    {1, 160, 7}, {0, 260, 8}, {2, 330, 9}, {1, 1150, -1}, {0, 1260, -1}, {3, 1380, -1},
    {2, 1500, -1}, {0, 640, 3}, {1, 760, 4}, {3, 880, 5}, {2, 980, 6},
};

}  // namespace

MapLayout duelLayout() {
  const WorldPose& start = kRallyStartPoses[0];
  MapLayout layout;
  layout.hillScale = 0.55f;
  layout.anchors = {start};
  RoadLayout road;
  road.halfWidth = kHighwayHalfWidth;
  road.carriageways = 2;
  road.mixedSurfaces = false;
  // The first and last points repeat the start pose, heading included, which closes the loop.
  road.points = {{start.position.x, start.position.z, start.euler.y},
                 {1362, 640},
                 {1290, 380},
                 {1110, 230},
                 {820, 190},
                 {520, 230},
                 {290, 360},
                 {195, 610},
                 {240, 900},
                 {390, 1150},
                 {660, 1295},
                 {960, 1315},
                 {1210, 1225},
                 {1345, 1050},
                 {start.position.x, start.position.z, start.euler.y}};
  layout.roads.push_back(std::move(road));
  return layout;
}

DuelMap generateDuelMap(std::uint32_t seed, const std::function<void(float)>& progress) {
  DuelMap map;
  map.seed = seed;
  const MapLayout layout = duelLayout();
  // The finish gate stands where the loop's centre line will be, whatever its height.
  const std::vector<PathSample> plan = samplePath(layout.roads[0].points);
  const PathSample& finishAt = plan[std::min(plan.size() - 1, std::size_t(pathLength(plan) * kFinishShare / 2.0f))];
  const WorldPose finishGate{finishAt.position, {0, headingOf(finishAt.direction), 0}};
  map.geometry = generateGeometry(layout, seed, {kRallyStartPoses[0], finishGate}, progress);
  const LaidRoad& road = map.geometry.ground.roads[0];
  const auto& path = road.path;
  const float length = pathLength(path);

  auto poseAt = [&](float distance, float offset, bool along) {
    // Counts on path samples 2 m apart. Distances outside the path are held to its first or last
    // sample.
    const std::size_t i = std::min(path.size() - 1, std::size_t(std::max(0.0f, distance) / 2.0f));
    const Vector2 r = rightOf(path[i].direction);
    const Vector3 p{path[i].position.x + r.x * offset, road.heightAt(i, offset), path[i].position.z + r.y * offset};
    const float heading = headingOf(path[i].direction) + (along ? 0 : 180);
    return std::pair{p, Quaternion::euler(0, heading, 0)};
  };

  // Track 0 from the start pose to its finish most of the way round; root 1 is that finish.
  const auto [finishPoint, finishTurn] = poseAt(length * kFinishShare, 0, true);
  WorldPose finish{finishPoint + Vector3{0, kCarRestHeight + kStartDrop, 0}, finishTurn.eulerAngles()};
  LaidRoad toFinish = road;
  // Both tracks keep the sample at the cut, so they meet without a gap: a loop of 4000 m is cut at
  // about sample 1700. Path, surface and drawn must be cut alike, as they are indexed together.
  const std::size_t cut = std::size_t(length * kFinishShare / 2.0f);
  toFinish.path.resize(cut + 1), toFinish.surface.resize(cut + 1), toFinish.drawn.resize(cut + 1);
  map.tracks[0] = describeTrack(0, toFinish, kRallyStartPoses[0], finish);
  LaidRoad rest = road;
  rest.path.erase(rest.path.begin(), rest.path.begin() + std::ptrdiff_t(cut));
  rest.surface.erase(rest.surface.begin(), rest.surface.begin() + std::ptrdiff_t(cut));
  rest.drawn.erase(rest.drawn.begin(), rest.drawn.begin() + std::ptrdiff_t(cut));
  const float restStart = rest.path.front().distance;
  // Makes the second track's distances start at zero again.
  for (PathSample& s : rest.path) s.distance -= restStart;
  map.tracks[1] = describeTrack(1, rest, finish, kRallyStartPoses[0]);

  for (float offset : kLaneOffsets) {
    TrafficLane lane;
    lane.offset = offset;
    lane.alongRoute = offset > 0;
    for (float d = 0; d < length; d += 5) lane.points.push_back(poseAt(d, offset, lane.alongRoute).first);
    // Points were gathered along the route, so the oncoming lanes are turned round to run in
    // driving order.
    if (!lane.alongRoute) std::reverse(lane.points.begin(), lane.points.end());
    map.lanes.push_back(std::move(lane));
  }
  for (int i = 0; i < kTrafficCars; ++i) {
    const SpawnPlan& plan = kPlan[i];
    const float offset = kLaneOffsets[plan.lane];
    const auto [p, q] = poseAt(plan.ahead, offset, offset > 0);
    map.traffic[std::size_t(i)] = {plan.lane, plan.ahead, p + Vector3{0, kCarRestHeight + kStartDrop, 0}, q, plan.nextcar};
  }
  if (progress) progress(1);
  return map;
}

}  // namespace game
