/*
 * Draws a height grid as a set of mesh chunks that share one material blending up to four ground
 * textures. The setters only store their input and mark it dirty; collect() rebuilds when
 * something is dirty or the detail level changes, then adds the chunks in sight. build() makes the
 * chunks, packs the layer weights into one texture and writes all of it to the material.
 */
#include "engine/render/terrain_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/render/render_internal.h"

namespace engine {

namespace {
// Cells along a chunk's side. A full chunk has 65 x 65 = 4225 vertices, or 33 x 33 = 1089 when
// coarse; a grid of 513 samples gives 8 x 8 chunks.
constexpr int kChunkCells = 64;
}

// Copies the inputs, sharing the height data and textures, but not the built chunks or the weight
// texture.
TerrainRenderer::TerrainRenderer(const TerrainRenderer& other)
    : Drawable(other), data_(other.data_), layers_(other.layers_), detail_(other.detail_), detailTile_(other.detailTile_) {}

// Changes made inside the data are not noticed. Setting it again, even the same pointer, forces
// the rebuild.
void TerrainRenderer::setTerrainData(std::shared_ptr<const TerrainData> data) {
  data_ = std::move(data);
  dirty_ = true;
}

void TerrainRenderer::setLayers(std::vector<TerrainLayer> layers) {
  layers_ = std::move(layers);
  if (layers_.size() > 4) logOnce("terrain.layers", spdlog::level::warn, "a terrain blends at most four ground textures; the rest are not drawn");
  dirty_ = true;
}

void TerrainRenderer::setDetail(std::shared_ptr<Texture> texture, float tileSize) {
  detail_ = std::move(texture);
  detailTile_ = tileSize;
  dirty_ = true;
}

// The terrain starts at its corner, not its centre, and heights are fractions of size.y. The box
// therefore holds the ground as long as they stay within 0 to 1.
Bounds TerrainRenderer::worldBounds() const {
  if (!data_) return {transform()->position(), Vector3::zero()};
  const Vector3 size = data_->size;
  return transformBounds(transform()->localToWorldMatrix(), Bounds::fromMinMax(Vector3::zero(), size));
}

// Reuses a material that already has the Terrain shader, and replaces any other with a new one.
// build() writes its textures and values into the result.
std::shared_ptr<Material> TerrainRenderer::terrainMaterial() {
  std::shared_ptr<Material> m = sharedMaterial();
  if (!m || m->shader() != ShaderKind::Terrain) {
    m = std::make_shared<Material>(ShaderKind::Terrain);
    m->setName("Terrain");
    setSharedMaterial(m);
  }
  return m;
}

void TerrainRenderer::build(bool coarse) {
  // Cleared before the checks, so unusable data leaves the terrain empty instead of being tried
  // again every frame.
  dirty_ = false;
  builtCoarse_ = coarse;
  chunks_.clear();
  const TerrainData& d = *data_;
  const int res = d.heightmapResolution;
  if (res < 2 || d.heights.size() < std::size_t(res) * std::size_t(res)) {
    logOnce("terrain.data", spdlog::level::warn, "a terrain's height grid is smaller than its resolution says; nothing is drawn");
    return;
  }
  const int step = coarse ? 2 : 1;
  // res samples span res - 1 cells: 513 samples over 1000 m make cells of about 1.95 m.
  const float cellX = d.size.x / float(res - 1), cellZ = d.size.z / float(res - 1);
  auto height = [&](int x, int z) {
    // Border vertices ask for neighbours outside the grid when their slope is taken.
    x = std::clamp(x, 0, res - 1), z = std::clamp(z, 0, res - 1);
    return d.heightAt(x, z) * d.size.y;
  };
  for (int z0 = 0; z0 < res - 1; z0 += kChunkCells) {
    for (int x0 = 0; x0 < res - 1; x0 += kChunkCells) {
      // Neighbouring chunks both include the samples on their common edge, so no gap opens between
      // them.
      const int x1 = std::min(x0 + kChunkCells, res - 1), z1 = std::min(z0 + kChunkCells, res - 1);
      std::vector<int> xs, zs;
      for (int x = x0; x < x1; x += step) xs.push_back(x);
      // The end is added apart because the step may jump over it: a coarse chunk from 64 to 67
      // gets 64, 66, 67.
      xs.push_back(x1);
      for (int z = z0; z < z1; z += step) zs.push_back(z);
      zs.push_back(z1);
      std::vector<Vector3> v, n;
      std::vector<Vector2> uv;
      for (int z : zs) {
        for (int x : xs) {
          v.push_back({float(x) * cellX, height(x, z), float(z) * cellZ});
          // Slope from the neighbours on both sides: heights 12 and 8 with 2 m cells and step 1
          // give 4 / 4 = 1. Neighbours come from the whole grid, so shading runs on across chunk
          // edges.
          const float dx = (height(x + step, z) - height(x - step, z)) / (2 * cellX * float(step));
          const float dz = (height(x, z + step) - height(x, z - step)) / (2 * cellZ * float(step));
          n.push_back(Vector3{-dx, 1, -dz}.normalized());
          // Runs from 0 to 1 over the whole terrain, not per chunk, to match the single weight
          // texture.
          uv.push_back({float(x) / float(res - 1), float(z) / float(res - 1)});
        }
      }
      std::vector<std::uint32_t> t;
      const auto w = std::uint32_t(xs.size());
      for (std::uint32_t j = 0; j + 1 < zs.size(); ++j) {
        for (std::uint32_t i = 0; i + 1 < w; ++i) {
          const std::uint32_t a = j * w + i, up = a + w;
          // Splits the cell along the diagonal from a to up + 1, both halves wound the same way.
          // With w = 65 the first cell gives 0, 65, 66 and 0, 66, 1.
          t.insert(t.end(), {a, up, up + 1, a, up + 1, a + 1});
        }
      }
      auto mesh = std::make_shared<Mesh>();
      mesh->setName("Terrain chunk");
      mesh->setVertices(std::move(v));
      mesh->setNormals(std::move(n));
      mesh->setUv(std::move(uv));
      mesh->setTriangles(std::move(t));
      chunks_.push_back({mesh, mesh->bounds()});
    }
  }

  // Weight maps 0..3 become the RGBA of one splat texture.
  const int ares = d.alphamapResolution;
  std::vector<std::uint8_t> px;
  int sw = 1;
  if (ares > 0 && d.alphamapLayers > 0 && d.alphamaps.size() >= std::size_t(ares) * std::size_t(ares) * std::size_t(d.alphamapLayers)) {
    sw = ares;
    // Zeroed first, so channels without a layer weigh nothing. A weight of 0.5 is stored as 128.
    px.assign(std::size_t(ares) * std::size_t(ares) * 4, 0);
    for (int z = 0; z < ares; ++z)
      for (int x = 0; x < ares; ++x)
        for (int l = 0; l < std::min(4, d.alphamapLayers); ++l)
          px[(std::size_t(z) * std::size_t(ares) + std::size_t(x)) * 4 + std::size_t(l)] =
              std::uint8_t(std::lround(Mathf::clamp01(d.weightAt(x, z, l)) * 255));
  } else {
    px = {255, 0, 0, 0};  // no weights: the first layer everywhere
  }
  splat_ = std::make_shared<Texture>(sw, sw, std::move(px));
  splat_->setName("Terrain weights");
  // Repeating would let filtering blend the opposite border into the terrain's edge.
  splat_->setWrapMode(WrapMode::Clamp);
  splat_->setFilterMode(FilterMode::Bilinear);
  splat_->setMipmaps(false);

  std::shared_ptr<Material> m = terrainMaterial();
  m->setTexture("splatMap", splat_);
  for (int i = 0; i < 4; ++i) {
    // Unused slots are set to null as well, so a rebuild with fewer layers leaves no old texture
    // in the material.
    const bool has = i < int(layers_.size());
    m->setTexture("layer" + std::to_string(i), has ? layers_[std::size_t(i)].texture : nullptr);
    m->setFloat("tile" + std::to_string(i), has ? std::max(0.01f, layers_[std::size_t(i)].tileSize) : 8.0f);
  }
  m->setTexture("detail", detail_);
  m->setFloat("detailTile", std::max(0.01f, detailTile_));
}

void TerrainRenderer::collect(DrawContext& context) {
  if (!data_) return;
  // At 257 samples low still draws full detail; at 513 it takes every second sample, which gives
  // 256 x 256 cells.
  const bool coarse = context.quality == RenderQuality::Low && data_->heightmapResolution > 257;
  // Must run before the material is fetched, as build() may be what creates it.
  if (dirty_ || coarse != builtCoarse_) build(coarse);
  const std::shared_ptr<Material> material = sharedMaterial();
  if (!material) return;
  const Matrix4x4& model = transform()->localToWorldMatrix();
  for (const Chunk& c : chunks_) {
    const Bounds world = transformBounds(model, c.local);
    // The terrain as a whole has passed culling already; testing each chunk spares those outside
    // the view or past the fog.
    if (context.sees(world)) context.add(c.mesh, 0, material, model, world.center);
  }
}

}  // namespace engine
