// TerrainRenderer: draws a TerrainData (engine/core/terrain_data.h) from its object's
// position: the height grid as chunks of 64 x 64 cells (culled one by one), ground textures
// blended by the first four weight maps, and a fine detail texture over everything.
// Typical layers: grass, dirt, sand, rock, each repeating every 8 to 15 m; detail every 2 m.
// On the low quality setting terrains finer than 257 x 257 draw every other vertex.
// Call refresh() after changing the heights or weights.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/terrain_data.h"
#include "engine/render/drawable.h"

namespace engine {

struct TerrainLayer {
  std::shared_ptr<Texture> texture;
  float tileSize = 8.0f;  // metres per repeat
};

class TerrainRenderer final : public Drawable {
  VELKARO_COMPONENT(TerrainRenderer)
public:
  TerrainRenderer() = default;
  explicit TerrainRenderer(std::shared_ptr<const TerrainData> data) : data_(std::move(data)) {}
  TerrainRenderer(const TerrainRenderer& other);

  const std::shared_ptr<const TerrainData>& terrainData() const { return data_; }
  void setTerrainData(std::shared_ptr<const TerrainData> data);
  // Layer i is blended by weight map i; past four the weights are ignored.
  const std::vector<TerrainLayer>& layers() const { return layers_; }
  void setLayers(std::vector<TerrainLayer> layers);
  void setDetail(std::shared_ptr<Texture> texture, float tileSize = 2.0f);
  void refresh() { dirty_ = true; }

  Bounds worldBounds() const override;
  void collect(DrawContext& context) override;

private:
  struct Chunk {
    std::shared_ptr<Mesh> mesh;
    Bounds local;
  };
  void build(bool coarse);
  std::shared_ptr<Material> terrainMaterial();

  std::shared_ptr<const TerrainData> data_;
  std::vector<TerrainLayer> layers_;
  std::shared_ptr<Texture> detail_;
  float detailTile_ = 2.0f;
  std::vector<Chunk> chunks_;
  std::shared_ptr<Texture> splat_;
  bool dirty_ = true;
  bool builtCoarse_ = false;
};

}  // namespace engine
