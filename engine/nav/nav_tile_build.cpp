// One tile of the Recast pipeline: rasterise the geometry under the tile and its border into
// voxels, keep what an agent can stand on, take out excluded volumes, carve regions (by layers:
// near the speed of monotone regions on open terrain, with better shaped polygons), trace
// contours, make polygons with height detail, and pack them for Detour. Tiles share nothing but
// the read-only input, so any number build at once.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/nav/nav_internal.h"

namespace engine::nav_internal {

namespace {

// One deleter for the Recast types held here, so every early return in buildTile frees what it has
// allocated so far.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

// Detour's own limit of vertices per polygon, so merged polygons can be packed as they are.
constexpr int maxVertsPerPoly = 6;
constexpr float regionMinSizeCells = 8.0f;  // islands smaller than 8 x 8 cells go
constexpr float edgeMaxLength = 12.0f;        // metres
constexpr float edgeMaxError = 1.3f;          // cells
constexpr float detailSampleDistance = 6.0f;  // cells
constexpr float detailSampleMaxError = 1.0f;  // cells
// Detour packs a polygon reference into 32 bits and wants 10 of them for its salt.
constexpr int tileAndPolyBits = 22;
constexpr int maxTileBits = 14;  // leaves 256 polygons per tile
// Recast keeps span heights in 13 bits, so a column holds at most 8191 voxels. With 0.2 m cells
// that is about 1638 m from bottom to top.
constexpr int maxSpanHeight = (1 << 13) - 1;

// Turns metres into the voxel units Recast works in. With the default settings: height 2 / 0.2 =
// 10 cells, climb 0.4 / 0.2 = 2, radius 0.5 / 0.25 = 2, longest edge 12 / 0.25 = 48. The bounds
// stay unset; buildTile fills them in for each tile.
rcConfig configFor(const NavBuildSettings& s) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so rounding never lets an agent under a
  // ceiling too low for it or up a step too high. A climb of 0.4 with 0.25 m cells gives 1 cell,
  // not 2.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = edgeMaxError;
  cfg.minRegionArea = int(regionMinSizeCells * regionMinSizeCells);
  cfg.maxVertsPerPoly = maxVertsPerPoly;
  cfg.detailSampleDist = detailSampleDistance * cfg.cs;
  cfg.detailSampleMaxError = detailSampleMaxError * cfg.ch;
  cfg.tileSize = s.tileSize;
  // Erosion also eats walkableRadius cells inwards from the edge of the voxel grid, so the border
  // must be wider than that or the tile itself would shrink. The defaults give 2 + 3 = 5 cells,
  // and a grid 128 + 2 * 5 = 138 cells wide.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
  return cfg;
}

// Touching counts as overlapping. Height is left out, since a tile spans the whole height of the
// layout.
bool overlapsXZ(const float* lo, const float* hi, const float* bmin, const float* bmax) {
  return lo[0] <= bmax[0] && hi[0] >= bmin[0] && lo[2] <= bmax[2] && hi[2] >= bmin[2];
}

// One mesh's triangles under a tile, with their areas.
struct Triangles {
  // Three indices for each entry of areas, pointing into the vertices of the mesh they came from.
  // The two vectors must grow together.
  std::vector<int> indices;
  std::vector<unsigned char> areas;
};

// A terrain straight into voxel columns: each column takes the span from the lowest to the highest
// ground over its cell (at the cell's corners and the terrain's vertices inside it), walkable
// when a terrain triangle under its centre or a corner is. That is what rasterising the
// terrain's triangles gives, at a fraction of the cost; it needs no triangles at all.
class GridColumns {
public:
  // Keeps a reference to the grid, which must outlive this object. last_ is the index of the last
  // vertex on a side, and so also the number of squares along it; it must be at least 1.
  GridColumns(const Grid& g, float minUpY) : g_(g), last_(g.resolution - 1), minUpY_(minUpY) {}

  // Works in passes over the cells shared by terrain and heightfield: sample the cell corners,
  // take each cell's lowest and highest corner, widen that by the terrain's vertices, then add one
  // span per cell. A terrain that misses the heightfield is a success with nothing added; false
  // comes only from a failed rcAddSpan.
  bool rasterise(rcContext& ctx, rcHeightfield& hf, int flagMergeThr) {
    const float cs = hf.cs, ich = 1.0f / hf.ch;
    const float extentX = g_.stepX * float(last_), extentZ = g_.stepZ * float(last_);
    // Cells of the heightfield that the terrain reaches.
    const auto cells = [&](int k, float extent, int count, int& c0, int& c1) {
      // First and last cell touched, both inclusive. With the heightfield at 8.75, cells of 0.25
      // and a terrain from 10 to 12, c0 = 1.25 / 0.25 = 5 and c1 = 13 - 1 = 12: eight cells that
      // cover the 2 m.
      c0 = std::max(0, int(std::floor((g_.origin[k] - hf.bmin[k]) / cs)));
      c1 = std::min(count - 1, int(std::ceil((g_.origin[k] + extent - hf.bmin[k]) / cs)) - 1);
      return c0 <= c1;
    };
    int cx0, cx1, cz0, cz1;
    if (!cells(0, extentX, hf.width, cx0, cx1) || !cells(2, extentZ, hf.height, cz0, cz1)) return true;
    // One more corner than cells on each side, as neighbouring cells share theirs: cells 5 to 12
    // need 9 corners.
    const int cornersX = cx1 - cx0 + 2, cornersZ = cz1 - cz0 + 2;
    // Corners of cells that stick out past the terrain are pulled back to its edge, because
    // height() can only sample inside it.
    const auto cornerX = [&](int i) { return std::clamp(hf.bmin[0] + float(cx0 + i) * cs - g_.origin[0], 0.0f, extentX); };
    const auto cornerZ = [&](int j) { return std::clamp(hf.bmin[2] + float(cz0 + j) * cs - g_.origin[2], 0.0f, extentZ); };

    corner_.resize(std::size_t(cornersX) * std::size_t(cornersZ));
    cornerWalkable_.resize(corner_.size());
    for (int j = 0; j < cornersZ; ++j)
      for (int i = 0; i < cornersX; ++i) {
        const std::size_t at = std::size_t(j) * std::size_t(cornersX) + std::size_t(i);
        // Sampling each shared corner once, up front, spares up to three repeats per corner and
        // gives neighbouring cells the same height along their common edge.
        corner_[at] = height(cornerX(i), cornerZ(j), cornerWalkable_[at]);
      }
    const int cellsX = cornersX - 1, cellsZ = cornersZ - 1;
    low_.resize(std::size_t(cellsX) * std::size_t(cellsZ));
    high_.resize(low_.size());
    for (int j = 0; j < cellsZ; ++j)
      for (int i = 0; i < cellsX; ++i) {
        const std::size_t c = std::size_t(j) * std::size_t(cornersX) + std::size_t(i);
        const float h[4] = {corner_[c], corner_[c + 1], corner_[c + std::size_t(cornersX)],
                            corner_[c + std::size_t(cornersX) + 1]};
        low_[std::size_t(j) * std::size_t(cellsX) + std::size_t(i)] = std::min({h[0], h[1], h[2], h[3]});
        high_[std::size_t(j) * std::size_t(cellsX) + std::size_t(i)] = std::max({h[0], h[1], h[2], h[3]});
      }
    // The terrain's own vertices inside a cell can reach above or below its corners.
    const auto vertices = [&](int k, float step, float extent, int cellFrom, int cellCount, int& v0, int& v1) {
      // Range of terrain vertices over the covered cells, rounded inwards so that none outside is
      // read. When cells are finer than the terrain the range may be empty, and the loops below
      // then do nothing.
      const float lo = std::max(0.0f, hf.bmin[k] + float(cellFrom) * cs - g_.origin[k]);
      const float hi = std::min(extent, hf.bmin[k] + float(cellFrom + cellCount) * cs - g_.origin[k]);
      v0 = int(std::ceil(lo / step));
      v1 = std::min(last_, int(std::floor(hi / step)));
    };
    int vx0, vx1, vz0, vz1;
    vertices(0, g_.stepX, extentX, cx0, cellsX, vx0, vx1);
    vertices(2, g_.stepZ, extentZ, cz0, cellsZ, vz0, vz1);
    for (int vz = vz0; vz <= vz1; ++vz)
      for (int vx = vx0; vx <= vx1; ++vx) {
        // A vertex on the far edge divides to one cell past the end, so it is clamped into the
        // last one. In the example above x = 12 gives 13 - 5 = 8, which becomes 7.
        const int i = std::clamp(int((g_.origin[0] + float(vx) * g_.stepX - hf.bmin[0]) / cs) - cx0, 0, cellsX - 1);
        const int j = std::clamp(int((g_.origin[2] + float(vz) * g_.stepZ - hf.bmin[2]) / cs) - cz0, 0, cellsZ - 1);
        const float h = at(vx, vz);
        const std::size_t cell = std::size_t(j) * std::size_t(cellsX) + std::size_t(i);
        low_[cell] = std::min(low_[cell], h);
        high_[cell] = std::max(high_[cell], h);
      }
    for (int j = 0; j < cellsZ; ++j)
      for (int i = 0; i < cellsX; ++i) {
        const std::size_t c = std::size_t(j) * std::size_t(cornersX) + std::size_t(i);
        unsigned char centre = 0;
        // Only the walkable flag is wanted from this sample; the height at the centre is dropped,
        // since a flat triangle cannot rise above or fall below the points already taken.
        height(std::clamp((cornerX(i) + cornerX(i + 1)) * 0.5f, 0.0f, extentX),
               std::clamp((cornerZ(j) + cornerZ(j + 1)) * 0.5f, 0.0f, extentZ), centre);
        const bool walkable = centre || cornerWalkable_[c] || cornerWalkable_[c + 1] ||
                              cornerWalkable_[c + std::size_t(cornersX)] || cornerWalkable_[c + std::size_t(cornersX) + 1];
        const std::size_t cell = std::size_t(j) * std::size_t(cellsX) + std::size_t(i);
        const float bottom = g_.origin[1] + low_[cell] - hf.bmin[1], top = g_.origin[1] + high_[cell] - hf.bmin[1];
        // Ground wholly below or above the heightfield adds no span. Clamping it instead would put
        // a false floor at the bottom or the top.
        if (top < 0.0f || bottom > hf.bmax[1] - hf.bmin[1]) continue;
        const int smin = std::clamp(int(std::floor(bottom * ich)), 0, RC_SPAN_MAX_HEIGHT);
        // A span is at least one voxel thick. Flat ground 0.5 above the bottom with 0.25 m cells
        // gives floor 2 and ceil 2, so the top becomes 3.
        const int smax = std::clamp(int(std::ceil(top * ich)), smin + 1, RC_SPAN_MAX_HEIGHT);
        // Steep ground still goes in, with the null area: it is solid and blocks what lies
        // beneath, but carries no floor. The merge threshold is the one the meshes are rasterised
        // with, so terrain and mesh spans in one column merge by the same rule.
        if (!rcAddSpan(&ctx, hf, cx0 + i, cz0 + j, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                       walkable ? g_.area : RC_NULL_AREA, flagMergeThr))
          return false;
      }
    return true;
  }

private:
  float at(int x, int z) const { return g_.heights[std::size_t(z) * std::size_t(g_.resolution) + std::size_t(x)]; }

  // Ground height at a terrain position (metres from its corner), on the triangle there, and
  // whether that triangle is walkable. Triangles split each square from (x + 1, z) to (x, z + 1).
  float height(float px, float pz, unsigned char& walkable) const {
    const float fx = px / g_.stepX, fz = pz / g_.stepZ;
    // On the far edge int(fx) equals last_, which has no square beyond it. The last square is used
    // with u = 1 instead, so x + 1 stays inside the height array.
    const int x = std::min(int(fx), last_ - 1), z = std::min(int(fz), last_ - 1);
    const float u = fx - float(x), v = fz - float(z);
    const float h00 = at(x, z), h10 = at(x + 1, z), h01 = at(x, z + 1), h11 = at(x + 1, z + 1);
    // The triangle's rise per metre along x and z gives its normal (-dx, 1, -dz).
    float dx, dz, h;
    // The diagonal is where u + v = 1. Below it the height is built up from corner (x, z), above
    // it down from (x + 1, z + 1); on the line both give the same height.
    if (u + v <= 1.0f) {
      dx = (h10 - h00) / g_.stepX;
      dz = (h01 - h00) / g_.stepZ;
      h = h00 + (h10 - h00) * u + (h01 - h00) * v;
    } else {
      dx = (h11 - h01) / g_.stepX;
      dz = (h11 - h10) / g_.stepZ;
      h = h11 - (h11 - h01) * (1.0f - u) - (h11 - h10) * (1.0f - v);
    }
    // The y part of the unit normal against the cosine of the steepest slope. At 30 degrees minUpY
    // is 0.866: a rise of 0.5 per metre gives 0.894 and is walkable, 0.6 gives 0.857 and is not.
    walkable = 1.0f / std::sqrt(1.0f + dx * dx + dz * dz) >= minUpY_ ? 1 : 0;
    return h;
  }

  const Grid& g_;
  int last_;
  float minUpY_;
  std::vector<float> corner_, low_, high_;
  std::vector<unsigned char> cornerWalkable_;
};

// The mesh's triangles that reach into [bmin, bmax]; the vertices stay the mesh's own.
void meshTriangles(const Mesh& m, const float* bmin, const float* bmax, float minUpY, Triangles& out) {
  // The caller reuses one Triangles for all meshes, so this empties it but keeps its memory. Both
  // vectors stay empty when no triangle reaches the tile.
  out.indices.clear();
  out.areas.clear();
  const float* v = m.vertices.data();
  for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    const float* a = &v[m.triangles[t] * 3];
    const float* b = &v[m.triangles[t + 1] * 3];
    const float* c = &v[m.triangles[t + 2] * 3];
    const float lo[3] = {std::min({a[0], b[0], c[0]}), 0, std::min({a[2], b[2], c[2]})};
    const float hi[3] = {std::max({a[0], b[0], c[0]}), 0, std::max({a[2], b[2], c[2]})};
    if (!overlapsXZ(lo, hi, bmin, bmax)) continue;
    out.indices.insert(out.indices.end(), {m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]});
    // Triangles that are too steep are kept with the null area, since they must still block as
    // solid voxels.
    out.areas.push_back(triangleArea(a, b, c, minUpY, m.area));
  }
}

}  // namespace

// The normal is the cross product of two edges. Its y part over its length is the cosine of the
// slope, compared with minUpY without calling acos.
unsigned char triangleArea(const float* a, const float* b, const float* c, float minUpY, unsigned char area) {
  const float e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A triangle without area has no normal to judge and would divide by zero below.
  if (len <= 0.0f) return RC_NULL_AREA;
  // The absolute value makes both windings count the same, so an underside passes as well as a
  // top.
  return std::fabs(n[1]) / len >= minUpY ? area : RC_NULL_AREA;
}

dtNavMeshParams TileLayout::meshParams() const {
  dtNavMeshParams p{};
  rcVcopy(p.orig, origin);
  p.tileWidth = p.tileHeight = tileWorldSize;
  // Detour finds its tile bits from this count, so it is rounded up to a power of two, as in
  // layoutTiles. 24 x 24 = 576 tiles become 1024.
  p.maxTiles = int(std::bit_ceil(unsigned(tileCount())));
  p.maxPolys = maxPolysPerTile;
  return p;
}

// Fits a grid of tiles around all the geometry and shares out the bits of a polygon reference. On
// failure error is set and the other fields must not be used.
TileLayout layoutTiles(const BuildInput& input) {
  TileLayout layout;
  const NavBuildSettings& s = input.settings;
  // Written as !(x > 0) rather than x <= 0 so that a NaN is refused as well.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || s.tileSize < 16 || !(s.agentHeight > 0) || s.agentRadius < 0) {
    layout.error = "the build settings are out of range (cells and height above 0, tiles of 16 cells or more)";
    return layout;
  }
  float bmin[3], bmax[3];
  for (int k = 0; k < 3; ++k) {
    // The bounds start inside out, so the first point sets both. If they are still inside out
    // afterwards, nothing was added.
    bmin[k] = std::numeric_limits<float>::max();
    bmax[k] = std::numeric_limits<float>::lowest();
  }
  const auto extend = [&](float x, float y, float z) {
    rcVmin(bmin, std::array{x, y, z}.data());
    rcVmax(bmax, std::array{x, y, z}.data());
  };
  for (const Mesh& m : input.meshes)
    for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3) extend(m.vertices[i], m.vertices[i + 1], m.vertices[i + 2]);
  for (const Grid& g : input.grids) {
    const auto [lo, hi] = std::minmax_element(g.heights.begin(), g.heights.end());
    extend(g.origin[0], g.origin[1] + *lo, g.origin[2]);
    extend(g.origin[0] + g.stepX * float(g.resolution - 1), g.origin[1] + *hi, g.origin[2] + g.stepZ * float(g.resolution - 1));
  }
  if (bmin[0] > bmax[0]) {
    layout.error = "no geometry was added";
    return layout;
  }
  // A margin keeps geometry at the edge from being cut by the outermost tiles.
  const float margin = s.agentRadius + 2.0f * s.cellSize;
  layout.origin[0] = bmin[0] - margin;
  // One cell of room below the lowest ground, so its spans do not start right at the bottom of the
  // grid.
  layout.origin[1] = bmin[1] - s.cellHeight;
  layout.origin[2] = bmin[2] - margin;
  layout.top = bmax[1] + s.agentHeight;  // room above the highest floor
  if ((layout.top - layout.origin[1]) / s.cellHeight > float(maxSpanHeight)) {
    layout.error = "the geometry is too tall for the cell height: use taller cells";
    return layout;
  }
  layout.tileWorldSize = float(s.tileSize) * s.cellSize;
  const auto tiles = [&](int k) { return std::max(1.0f, std::ceil((bmax[k] + margin - layout.origin[k]) / layout.tileWorldSize)); };
  const float tilesX = tiles(0), tilesZ = tiles(2);
  // The count is compared as a float before it is converted, because a huge area could overflow an
  // unsigned. 576 tiles round up to 1024, whose bit width is 11, so they take 10 bits.
  const int tileBits = tilesX * tilesZ > float(1 << maxTileBits)
                           ? maxTileBits + 1
                           : std::bit_width(std::bit_ceil(unsigned(tilesX * tilesZ))) - 1;
  if (tileBits > maxTileBits) {
    layout.error = "the area needs too many tiles: use larger tiles or cells";
    return layout;
  }
  layout.tilesX = int(tilesX);
  layout.tilesZ = int(tilesZ);
  // Bits the tiles do not need go to polygons: 10 tile bits leave 12, so 4096 polygons per tile.
  layout.maxPolysPerTile = 1 << (tileAndPolyBits - tileBits);
  return layout;
}

// Hands over to the assignment, which frees data first; data must therefore already be null from
// its member initialiser.
TileData::TileData(TileData&& other) noexcept { *this = std::move(other); }

TileData& TileData::operator=(TileData&& other) noexcept {
  if (this != &other) {
    dtFree(data);
    // The source is left with null, so that only one of the two frees the buffer.
    data = std::exchange(other.data, nullptr);
    size = std::exchange(other.size, 0);
    polygons = other.polygons;
    seconds = other.seconds;
    error = std::move(other.error);
  }
  return *this;
}

TileData::~TileData() { dtFree(data); }

// Builds one tile from start to finish, reading only its arguments. There are three outcomes: data
// set, error set, or neither, which means the tile has nothing to walk on and is no failure.
TileData buildTile(const BuildInput& input, const TileLayout& layout, int tileX, int tileZ) {
  TileData tile;
  const auto fail = [&](const char* what) {
    tile.error = what;
    return std::move(tile);
  };
  const NavBuildSettings& s = input.settings;
  rcConfig cfg = configFor(s);
  cfg.bmin[0] = layout.origin[0] + float(tileX) * layout.tileWorldSize;
  cfg.bmin[1] = layout.origin[1];
  cfg.bmin[2] = layout.origin[2] + float(tileZ) * layout.tileWorldSize;
  cfg.bmax[0] = cfg.bmin[0] + layout.tileWorldSize;
  cfg.bmax[1] = layout.top;
  cfg.bmax[2] = cfg.bmin[2] + layout.tileWorldSize;
  // The border: cells outside the tile that shape its edge, so neighbours meet.
  for (int k : {0, 2}) {
    cfg.bmin[k] -= float(cfg.borderSize) * cfg.cs;
    cfg.bmax[k] += float(cfg.borderSize) * cfg.cs;
  }

  rcContext ctx(false);
  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("out of memory for the voxel grid");
  // The slope limit as the smallest y a unit normal may have: 45 degrees gives about 0.707.
  const float minUpY = std::cos(cfg.walkableSlopeAngle * 3.14159265f / 180.0f);
  Triangles tris;
  bool any = false;
  const auto rasterise = [&](const float* vertices, std::size_t floats) {
    // No triangle of this mesh reaches the tile. That is a success, and it must not set any.
    if (tris.areas.empty()) return true;
    any = true;
    return rcRasterizeTriangles(&ctx, vertices, int(floats / 3), tris.indices.data(), tris.areas.data(),
                                int(tris.areas.size()), *solid, cfg.walkableClimb);
  };
  for (const Grid& g : input.grids) {
    const float extent[3] = {g.origin[0] + g.stepX * float(g.resolution - 1), 0, g.origin[2] + g.stepZ * float(g.resolution - 1)};
    if (!overlapsXZ(g.origin, extent, cfg.bmin, cfg.bmax)) continue;
    any = true;
    if (!GridColumns(g, minUpY).rasterise(ctx, *solid, cfg.walkableClimb)) return fail("rasterising failed");
  }
  for (const Mesh& m : input.meshes) {
    meshTriangles(m, cfg.bmin, cfg.bmax, minUpY, tris);
    if (!rasterise(m.vertices.data(), m.vertices.size())) return fail("rasterising failed");
  }
  // Nothing reaches this tile, so it stays empty without an error and the costly steps are
  // skipped.
  if (!any) return tile;
  // The order matters: this filter is the one that makes spans walkable, such as a kerb within
  // climbing height of the floor below. The two after it take walkability away, at ledges and
  // under low ceilings, and must have the last word.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("out of memory for the open spans");
  // The open spans hold all that the later steps need, so the large voxel grid is given back
  // early. Many tiles may be in memory at once.
  solid.reset();
  // Before erosion, so agents keep their radius from the water's edge too.
  for (const Volume& v : input.volumes) {
    float lo[3], hi[3];
    rcVcopy(lo, v.footprint.data());
    rcVcopy(hi, v.footprint.data());
    for (std::size_t i = 3; i < v.footprint.size(); i += 3) {
      rcVmin(lo, &v.footprint[i]);
      rcVmax(hi, &v.footprint[i]);
    }
    if (overlapsXZ(lo, hi, cfg.bmin, cfg.bmax))
      rcMarkConvexPolyArea(&ctx, v.footprint.data(), int(v.footprint.size() / 3), cfg.bmin[1] - 1.0f, v.top,
                           RC_NULL_AREA, *chf);
  }
  // Regions are carved from what erosion leaves, so it has to come first. Regions by layers need
  // no distance field, which is why none is built.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) ||
      !rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea))
    return fail("building regions failed");

  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return fail("tracing contours failed");
  // Everything here was too small, too steep or eroded away: an empty tile, not a failure.
  if (contours->nconts == 0) return tile;
  RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return fail("building polygons failed");
  RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("building height detail failed");
  if (pmesh->npolys == 0) return tile;
  // Detour keeps vertex indices in 16 bits with 0xffff reserved, and polygon indices in the bits
  // layoutTiles left over. Beyond either limit references would run into each other.
  if (pmesh->nverts >= 0xffff || pmesh->npolys > layout.maxPolysPerTile)
    return fail("a tile holds too many polygons: use smaller tiles or larger cells");
  // Recast leaves the flags at zero, and the query filter accepts only polygons that carry
  // walkableFlag. Without this the mesh would load but no query would find it.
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
  // These three are in metres, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  params.tileX = tileX;
  // Detour calls the second tile axis y; here it runs along world z.
  params.tileY = tileZ;
  // Recast took the border off these bounds while tracing contours, so they are the tile's own and
  // line up with Detour's tile grid. Those in cfg still include the border.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  // Detour allocates the buffer and tile owns it from here on; its destructor releases it with
  // dtFree.
  if (!dtCreateNavMeshData(&params, &tile.data, &tile.size)) return fail("packing the tile failed");
  tile.polygons = pmesh->npolys;
  return tile;
}

}  // namespace engine::nav_internal
