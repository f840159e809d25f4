/*
 * Builds the layout that generateGeometry lays, then reads each laid road back into a plain track
 * description. generateRallyMap runs these steps in that order because describeTrack takes its
 * distances, heights and bends from the laid path. The layout's first nine roads are the tracks in
 * order, so a track number also indexes the laid roads. The distance and pose helpers need a path
 * with at least one sample.
 */
#include "game/world/rally_map.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kRouteSpacing = 25;
constexpr float kSharpBend = 1.0f / 75;  // curvature above which the drivers brake

// Uses the chord between the samples on either side, or the one adjoining gap at an end. The chord
// keeps its y, so the rotation pitches with the laid road.
Quaternion facing(const std::vector<PathSample>& path, std::size_t i) {
  const std::size_t a = i == 0 ? 0 : i - 1, b = std::min(path.size() - 1, i + 1);
  const Vector3 d = path[b].position - path[a].position;
  return Quaternion::lookRotation(d.magnitude() > 0 ? d.normalized() : Vector3{0, 0, 1});
}

// Sample 0 lies at distance 0, so sample 1's distance is the spacing. At 2 m, a distance of 45
// rounds from 22.5 to sample 23, at 46 m.
std::size_t sampleAt(const std::vector<PathSample>& path, float distance) {
  const float spacing = path.size() > 1 ? path[1].distance : 2;
  return std::min(path.size() - 1, std::size_t(std::max(0.0f, std::round(distance / spacing))));
}

// A positive offset lies to the right of travel. The stored distance is the chosen sample's, not
// the one asked for.
RoutePoint pointAt(const LaidRoad& road, float distance, float offset = 0) {
  const std::size_t i = sampleAt(road.path, distance);
  const PathSample& s = road.path[i];
  const Vector2 r = rightOf(s.direction);
  return {{s.position.x + r.x * offset, road.heightAt(i, offset), s.position.z + r.y * offset}, facing(road.path, i), 0,
          s.distance};
}

}  // namespace

MapLayout rallyLayout() {
  MapLayout layout;
  std::vector<WorldPose> poses(kRallyStartPoses.begin(), kRallyStartPoses.end());
  // The finish line is a gate, tilted as it stands; the ground under it is level.
  poses.push_back({kTrack7Finish.position, {0, kTrack7Finish.euler.y, 0}});
  layout.anchors = poses;
  for (int k = 0; k < kRallyTracks; ++k) {
    RoadLayout road;
    const auto points = rallyControlPoints(k);
    road.points.assign(points.begin(), points.end());
    layout.roads.push_back(std::move(road));
  }
  // No track arrives at start 8 and none leaves track 7's finish: a straight run-up behind the one
  // and a run-off beyond the other, so that a car on either stands wholly on road.
  auto straight = [&](const WorldPose& pose, float from, float to) {
    // Both ends get the heading of the line between them, which makes samplePath's curve straight.
    const Vector2 d = headingDirection(pose.euler.y);
    const Vector2 p{pose.position.x, pose.position.z};
    RoadLayout road;
    road.points = {{p.x + d.x * from, p.y + d.y * from, pose.euler.y}, {p.x + d.x * to, p.y + d.y * to, pose.euler.y}};
    road.mixedSurfaces = false;
    layout.roads.push_back(std::move(road));
  };
  straight(kRallyStartPoses[8], -30, 0);
  straight(kTrack7Finish, 0, 30);
  return layout;
}

TrackData describeTrack(int index, const LaidRoad& road, const WorldPose& start, const WorldPose& finish) {
  TrackData t;
  t.index = index;
  t.start = start;
  t.finish = finish;
  t.length = pathLength(road.path);
  t.roadHalfWidth = road.halfWidth;
  for (const PathSample& s : road.path) t.centreLine.push_back(s.position);
  t.surface = road.surface;

  // Rounding up keeps the gaps to about 25 m, and the extra one counts both ends: 1010 m gives 42
  // points about 24.6 m apart. At least two points keep count - 1 above zero.
  const int count = std::max(2, int(std::ceil(t.length / kRouteSpacing)) + 1);
  for (int i = 0; i < count; ++i) {
    RoutePoint p = pointAt(road, t.length * float(i) / float(count - 1));
    p.number = count - i;
    t.route.push_back(p);
  }
  t.checkpointTrigger = {{0, 2.5f, 0}, Quaternion::identity(), {2 * road.halfWidth + 4, 5, 4}};

  // Brake zones: from 45 m before each sharp bend to its tightest point.
  const auto& path = road.path;
  for (std::size_t i = 0; i < path.size();) {
    if (std::fabs(path[i].curvature) < kSharpBend) {
      ++i;
      continue;
    }
    std::size_t apex = i, end = i;
    // A bend opens at a 75 m radius but closes only beyond about 107 m, so curvature wavering near
    // the threshold does not split it into several zones.
    while (end < path.size() && std::fabs(path[end].curvature) >= kSharpBend * 0.7f) {
      if (std::fabs(path[end].curvature) > std::fabs(path[apex].curvature)) apex = end;
      ++end;
    }
    const float from = std::max(0.0f, path[i].distance - 45);
    const Vector3 a = pointAt(road, from).position, b = path[apex].position;
    const Vector3 chord = b - a;
    const float radius = 1 / std::fabs(path[apex].curvature);
    BrakeZonePlacement z;
    z.box.center = (a + b) * 0.5f + Vector3{0, 2, 0};
    z.box.rotation = Quaternion::lookRotation(Vector3{chord.x, 0, chord.z}.normalized());
    z.box.size = {2 * road.halfWidth + 6, 6, Vector3{chord.x, 0, chord.z}.magnitude() + 8};
    // Speed is the square root of sideways acceleration (7 m/s²) times radius, and 3.6 converts it
    // to km/h: a 50 m radius gives about 67.
    z.targetSpeed = std::clamp(3.6f * std::sqrt(7.0f * radius), 35.0f, 100.0f);
    t.brakeZones.push_back(z);
    i = end + 1;
  }

  // Nitro on the three straightest stretches (the least bend over 100 m), 300 m apart at least and
  // away from the ends, beside the centre line; time-bonus gates at a third and two thirds.
  std::vector<std::pair<float, float>> straightness;  // (sharpest bend around, distance)
  for (float d = 150; d < t.length - 150; d += 10) {
    float sharpest = 0;
    for (float e = d - 50; e <= d + 50; e += 10) sharpest = std::max(sharpest, std::fabs(path[sampleAt(path, e)].curvature));
    straightness.push_back({sharpest, d});
  }
  // Straightest first, and the earlier distance on a tie. The loop below can therefore stop at the
  // first stretch that bends too much, perhaps with fewer than three spots.
  std::sort(straightness.begin(), straightness.end());
  int side = 1;
  for (const auto& [sharpest, d] : straightness) {
    if (t.nitroSpots.size() == 3 || sharpest > 1.0f / 150) break;
    bool apart = true;
    for (const RoutePoint& n : t.nitroSpots) apart = apart && std::fabs(n.distance - d) >= 300;
    if (!apart) continue;
    t.nitroSpots.push_back(pointAt(road, d, 2.2f * float(side)));
    side = -side;
  }
  std::sort(t.nitroSpots.begin(), t.nitroSpots.end(), [](const RoutePoint& a, const RoutePoint& b) { return a.distance < b.distance; });
  t.bonusGates = {pointAt(road, t.length / 3), pointAt(road, 2 * t.length / 3)};
  return t;
}

RallyMap generateRallyMap(std::uint32_t seed, const std::function<void(float)>& progress) {
  RallyMap map;
  map.seed = seed;
  std::vector<WorldPose> gates(kRallyStartPoses.begin(), kRallyStartPoses.end());
  gates.push_back(kTrack7Finish);
  gates.push_back(rallyTenthMarker());
  map.geometry = generateGeometry(rallyLayout(), seed, std::move(gates), progress);
  for (int k = 0; k < kRallyTracks; ++k) {
    const LaidRoad& road = map.geometry.ground.roads[std::size_t(k)];
    WorldPose finish = rallyFinishPose(k);
    // Track 8 ends at its last laid sample, whose height is known only after generation. The car's
    // origin goes 2 cm above the road there (-0.06 + 0.08).
    if (k == 8) finish = {road.path.back().position + Vector3{0, kCarRestHeight + kStartDrop, 0}, {0, headingOf(road.path.back().direction), 0}};
    map.tracks.push_back(describeTrack(k, road, kRallyStartPoses[std::size_t(k)], finish));
  }
  // The default callback is empty, and calling an empty std::function throws.
  if (progress) progress(1);
  return map;
}

}  // namespace game
