// MapGeometry: everything a generated map draws and collides with, as plain data (no scene
// objects, so it can be made off the main thread and kept): the ground and its laid roads, the
// road meshes and colliders cut into square cells of the map (250 m by default, so that cameras
// cull them cell by cell), the scenery of each cell merged into one vertex-coloured mesh with one
// collision mesh, the far hills beyond the map, and the walls where the drivable land ends.
//
// buildMapObjects() makes the scene objects from it (see map_objects.h). A draw-distance or
// level-of-detail pass works per cell: each cell's bounds are known, and a cell's scenery can be
// placed twice (the same sites, every other one and simpler shapes for the far copy). The rally
// map holds about 57,000 road and 400,000 scenery vertices (flat shading: three per triangle).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "game/world/map_ground.h"

namespace game {

struct MeshData {
  std::vector<engine::Vector3> vertices, normals;
  std::vector<engine::Vector2> uv;
  std::vector<engine::Color> colors;           // empty, or one per vertex
  std::vector<std::vector<std::uint32_t>> subMeshes{1};
  bool empty() const { return vertices.empty(); }
};

struct CollisionData {
  std::vector<engine::Vector3> vertices;
  std::vector<int> indices;
  bool empty() const { return indices.empty(); }
};

// Road sub-meshes, in material order.
enum RoadMaterial : int { kRoadAsphalt, kRoadDirt, kRoadKerb, kRoadShoulder, kRoadMaterials };

// A box grown point by point (empty until the first point).
struct Extent {
  engine::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  void add(engine::Vector3 p) { lo = engine::Vector3::min(lo, p), hi = engine::Vector3::max(hi, p); }
  bool empty() const { return lo.x > hi.x; }
  engine::Bounds bounds() const { return engine::Bounds::fromMinMax(lo, hi); }
};

struct RoadCell {
  MeshData mesh;                                // kRoadMaterials sub-meshes
  CollisionData asphalt, dirt;                  // what the wheels grip on, by surface
  Extent extent;
};

struct SceneryCell {
  MeshData mesh;           // flat-shaded, coloured per vertex: trees, rocks, fences, signs, gates
  CollisionData solid;     // trunks, rocks, posts and gates
  Extent extent;
};

struct MapGeometry {
  MapGround ground;
  std::vector<RoadCell> roads;
  std::vector<SceneryCell> scenery;
  MeshData horizon;                    // the far hills: a ring around the map, no collider
  std::vector<engine::Bounds> walls;   // boxes along the map's edge
  float size = 1500;
};

inline constexpr float kMapCell = 250;

// Road meshes and colliders, kerbs on the asphalt bends.
std::vector<RoadCell> buildRoadCells(const MapGround& ground, float size);

struct SceneryOptions {
  std::uint32_t seed = 1;
  float treeSpacing = 13;    // metres between tree sites; about half get a tree
  std::vector<WorldPose> gates;  // a gate over the road at each (start and finish lines)
};
std::vector<SceneryCell> placeScenery(const MapGround& ground, float size, const SceneryOptions& options);

MeshData buildHorizon(const MapGround& ground, float size, std::uint32_t seed);

// All of a layout's geometry: ground, road cells, scenery with gates at `gates`, far hills and
// walls; progress(0 … 1) as it goes.
MapGeometry generateGeometry(const MapLayout& layout, std::uint32_t seed, std::vector<WorldPose> gates,
                             const std::function<void(float)>& progress);
// Four walls `inset` metres in from the map's edges.
std::vector<engine::Bounds> edgeWalls(float size, float inset);

}  // namespace game
