// TerrainData: the plain data of a terrain, shared by its collider (engine/physics) and its
// renderer (engine/render): a square grid of heights and, per ground texture, a weight map.
//
// The terrain spans `size` (x width, y height range, z length) from its object's position; heights
// are 0..1 of size.y, row-major with z rows and x columns (heights[z * resolution + x]).
// Weight maps are alphamapResolution x alphamapResolution cells, one layer per ground texture,
// weights of a cell summing to about 1.
#pragma once

#include <vector>

#include "engine/math/vector.h"

namespace engine {

struct TerrainData {
  int heightmapResolution = 0;      // vertices per side, e.g. 513
  std::vector<float> heights;       // 0..1, resolution^2 values
  Vector3 size{500, 50, 500};
  int alphamapResolution = 0;       // cells per side of each weight map
  int alphamapLayers = 0;           // ground textures
  std::vector<float> alphamaps;     // [(z * res + x) * layers + layer]

  // Sizes the heightmap and fills it from height01(x, z), the height as 0..1 of size.y at a local
  // position (0..size.x, 0..size.z).
  template <class HeightAt>
  void fillHeights(int resolution, Vector3 terrainSize, HeightAt&& height01) {
    heightmapResolution = resolution;
    size = terrainSize;
    heights.resize(std::size_t(resolution) * std::size_t(resolution));
    const float last = float(resolution - 1);
    for (int z = 0; z < resolution; ++z)
      for (int x = 0; x < resolution; ++x)
        heights[std::size_t(z) * std::size_t(resolution) + std::size_t(x)] =
            height01(float(x) / last * size.x, float(z) / last * size.z);
  }

  float heightAt(int x, int z) const { return heights[std::size_t(z) * std::size_t(heightmapResolution) + std::size_t(x)]; }
  float weightAt(int x, int z, int layer) const {
    return alphamaps[(std::size_t(z) * std::size_t(alphamapResolution) + std::size_t(x)) * std::size_t(alphamapLayers) +
                     std::size_t(layer)];
  }
};

}  // namespace engine
