// The Recast pipeline: rasterise the sources into voxels, keep what an agent can stand on, carve
// regions, trace contours, make polygons with height detail, and pack them for Detour.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/nav/nav_internal.h"

namespace engine::nav_internal {

namespace {

// One deleter for every Recast type: the overload is picked by pointer type, so each early return
// below frees what was allocated so far.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

// Detour's own limit for vertices per polygon; packing refuses more.
constexpr int maxVertsPerPoly = 6;
constexpr double maxGridCells = 4096.0 * 4096.0;
constexpr float regionMinSizeCells = 8.0f;    // islands smaller than 8 x 8 cells go
constexpr float regionMergeSizeCells = 20.0f;
constexpr float edgeMaxLength = 12.0f;        // metres
constexpr float edgeMaxError = 1.3f;          // cells
constexpr float detailSampleDistance = 6.0f;  // cells
constexpr float detailSampleMaxError = 1.0f;  // cells

// Walkable when the triangle's slope, in either winding, is within the limit.
unsigned char triangleArea(const float* a, const float* b, const float* c, float minUpY, unsigned char area) {
  // The cross product of two edges is the normal, and its y share of the length is the cosine of
  // the slope. At a 45 degree limit minUpY is about 0.707, so a 30 degree face (0.866) passes.
  // Winding only flips the sign, hence the fabs. A triangle without area has no normal and is not
  // walkable.
  const float e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len <= 0.0f) return RC_NULL_AREA;
  return std::fabs(n[1]) / len >= minUpY ? area : RC_NULL_AREA;
}

}  // namespace

// Builds everything as a single tile. Each failing stage returns null with `error` set. Triangle
// indices must lie within their source's vertices, as they are used unchecked.
NavMeshPtr buildNavMesh(const std::vector<Source>& sources, const NavBuildSettings& s, std::string& error) {
  // Starts inside out, so the first vertex sets both bounds.
  float bmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
  float bmax[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::lowest()};
  bool any = false;
  for (const Source& src : sources)
    for (std::size_t i = 0; i + 2 < src.vertices.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        bmin[k] = std::min(bmin[k], src.vertices[i + std::size_t(k)]);
        bmax[k] = std::max(bmax[k], src.vertices[i + std::size_t(k)]);
        any = true;
      }
  if (!any) {
    error = "no geometry was added";
    return nullptr;
  }

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Rounded against the agent: height and radius up, climb down. With 0.2 cells, height 1.9
  // becomes 10 cells, climb 0.5 becomes 2 and radius 0.5 becomes 3, so the mesh never promises
  // room or steps beyond the settings.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = edgeMaxError;
  cfg.minRegionArea = int(regionMinSizeCells * regionMinSizeCells);
  cfg.mergeRegionArea = int(regionMergeSizeCells * regionMergeSizeCells);
  cfg.maxVertsPerPoly = maxVertsPerPoly;
  // Recast wants these two in world units, unlike the cell counts above: 6 cells of 0.25 m are 1.5
  // m.
  cfg.detailSampleDist = detailSampleDistance * cfg.cs;
  cfg.detailSampleMaxError = detailSampleMaxError * cfg.ch;
  // A margin keeps flat or one-sided geometry from making an empty grid.
  const float margin = s.agentRadius + 2.0f * cfg.cs;
  for (int k : {0, 2}) {
    bmin[k] -= margin;
    bmax[k] += margin;
  }
  bmin[1] -= cfg.ch;
  bmax[1] += s.agentHeight;  // room above the highest floor
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Checked before the grid is allocated, in doubles because the product could overflow an int. A
  // 1250 m square at 0.25 m cells is 5000 x 5000 = 25 million columns, above the limit of about
  // 16.8 million.
  if (double(cfg.width) * double(cfg.height) > maxGridCells) {
    error = "the area is too large for the cell size: use larger cells";
    return nullptr;
  }

  // False turns off Recast's logging and timers; failures are told through `error` alone.
  rcContext ctx(false);
  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "out of memory for the voxel grid";
    return nullptr;
  }
  const float minUpY = std::cos(cfg.walkableSlopeAngle * 3.14159265f / 180.0f);
  std::vector<unsigned char> areas;
  for (const Source& src : sources) {
    const int triangleCount = int(src.triangles.size() / 3);
    // Reset for each source, since every one brings its own area. Triangles left at RC_NULL_AREA
    // are still rasterised: a steep face is solid and blocks, though nobody walks on it.
    areas.assign(std::size_t(triangleCount), RC_NULL_AREA);
    for (int t = 0; t < triangleCount; ++t) {
      const int* tri = &src.triangles[std::size_t(t) * 3];
      const auto corner = [&](int k) { return &src.vertices[std::size_t(tri[k]) * 3]; };
      areas[std::size_t(t)] = triangleArea(corner(0), corner(1), corner(2), minUpY, src.area);
    }
    // The climb also settles merged spans: where two tops lie within it, the higher area id wins.
    if (!rcRasterizeTriangles(&ctx, src.vertices.data(), int(src.vertices.size() / 3), src.triangles.data(),
                              areas.data(), triangleCount, *solid, cfg.walkableClimb)) {
      error = "rasterising failed";
      return nullptr;
    }
  }
  // The order matters: this filter can make spans walkable again, so it runs before the two that
  // take away ledges and low ceilings, or it would bring back what they removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  // Each step needs the one before. Erosion comes first so that the agent's centre can follow the
  // mesh edge without its body entering a wall; the regions then grow from the distance field. The
  // border size is 0 because a single tile has no neighbours.
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "building regions failed";
    return nullptr;
  }
  // The later stages read only the compact field, so the voxel grid's memory is given back early.
  solid.reset();

  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    error = "tracing contours failed";
    return nullptr;
  }
  RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) {
    error = "building polygons failed";
    return nullptr;
  }
  RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    error = "building height detail failed";
    return nullptr;
  }
  if (pmesh->npolys == 0) {
    error = "nothing walkable: check the slope, climb and height limits";
    return nullptr;
  }
  // Detour indexes vertices with 16 bits and refuses this many; testing here gives a message that
  // names the remedy.
  if (pmesh->nverts >= 0xffff) {
    error = "too many vertices for one tile: use a larger cell size";
    return nullptr;
  }
  // Recast leaves the flags at zero, and a Detour filter passes only polygons that share a flag
  // with its include mask, so unflagged ones would never be found.
  for (int i = 0; i < pmesh->npolys; ++i)
    if (pmesh->areas[i] != RC_NULL_AREA) pmesh->flags[i] = walkableFlag;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Agent sizes go in as metres here, while cfg holds them in cells. The vertices stay in cells,
  // and Detour scales them by cs and ch from bmin.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    error = "packing the mesh failed";
    return nullptr;
  }
  NavMeshPtr mesh(dtAllocNavMesh());
  // With DT_TILE_FREE_DATA the mesh owns the block once init succeeds and frees it with itself.
  // Until then it belongs to this function, so the failure path frees it.
  if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    error = "loading the mesh failed";
    return nullptr;
  }
  return mesh;
}

}  // namespace engine::nav_internal
