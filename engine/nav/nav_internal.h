// Internals of engine/nav shared by the tile builder, the build job, the cache and the service.
// Only engine/nav includes the Recast/Detour headers.
#pragma once

#include <DetourNavMesh.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/navigation.h"

namespace engine::nav_internal {

struct Mesh {
  std::vector<float> vertices;  // x, y, z
  std::vector<int> triangles;   // three indices each
  unsigned char area = 0;
};

// A terrain kept as its grid: tiles take only the cells they cover.
struct Grid {
  float origin[3] = {0, 0, 0};
  float stepX = 1, stepZ = 1;
  int resolution = 0;          // vertices per side
  std::vector<float> heights;  // world metres above origin, z rows of x columns
  unsigned char area = 0;
};

// No floor inside the footprint at or below `top` is walkable.
struct Volume {
  std::vector<float> footprint;  // x, y, z corners of a convex outline (y unused)
  float top = 0;
};

struct BuildInput {
  std::vector<Mesh> meshes;
  std::vector<Grid> grids;
  std::vector<Volume> volumes;
  NavBuildSettings settings;
};

struct NavMeshDeleter {
  void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// Every walkable polygon carries this flag; the query filters include it.
inline constexpr unsigned short walkableFlag = 1;

// The tile grid over the input's bounds; `error` set when the input cannot be tiled.
struct TileLayout {
  float origin[3] = {0, 0, 0};  // world corner of tile (0, 0), lowest y of the geometry
  float top = 0;                // highest y of the geometry
  float tileWorldSize = 0;
  int tilesX = 0, tilesZ = 0;
  int maxPolysPerTile = 0;
  std::string error;

  int tileCount() const { return tilesX * tilesZ; }
  dtNavMeshParams meshParams() const;
};
TileLayout layoutTiles(const BuildInput& input);

// One tile, packed for Detour: data is dtAlloc'ed and null when the tile holds nothing walkable.
struct TileData {
  unsigned char* data = nullptr;
  int size = 0;
  int polygons = 0;
  double seconds = 0;
  std::string error;  // set when the tile could not be built

  TileData() = default;
  TileData(TileData&& other) noexcept;
  TileData& operator=(TileData&& other) noexcept;
  ~TileData();
};
TileData buildTile(const BuildInput& input, const TileLayout& layout, int tileX, int tileZ);

// Slope test of one triangle, in either winding.
unsigned char triangleArea(const float* a, const float* b, const float* c, float minUpY, unsigned char area);

// 64-bit FNV-1a, continued from `seed`.
std::uint64_t hashBytes(const void* bytes, std::size_t size, std::uint64_t seed = 14695981039346656037ull);
// Everything the mesh depends on: a cache file of another input is stale.
std::uint64_t fingerprint(const BuildInput& input);

// The cache file: the layout's mesh parameters and each non-empty tile, validated whole on load.
struct CachedMesh {
  dtNavMeshParams params{};
  std::vector<TileData> tiles;
};
bool writeCache(const std::string& path, std::uint64_t fingerprint, const dtNavMeshParams& params,
                const std::vector<TileData>& tiles, std::string& error);
// False with `error` when the file is missing, damaged or made from other input.
bool readCache(const std::string& path, std::uint64_t fingerprint, CachedMesh& out, std::string& error);

}  // namespace engine::nav_internal
