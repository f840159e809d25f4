/*
 * Turns a world position into the terrain's texture weights at that spot. GetTextureMix takes the
 * terrain from a cached scene lookup and passes its data and position to textureMixOn, which needs
 * no scene: it goes from position to fraction of the terrain, then to a cell, then to one weight
 * per layer. A failed step gives nullopt, not an empty vector.
 */
#include "game/race/vehicle/terrain_surface.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"

namespace game {

std::optional<std::vector<float>> TerrainSurface::textureMixOn(const engine::TerrainData& data, engine::Vector3 origin,
                                                               engine::Vector3 position) {
  const int res = data.alphamapResolution, layers = data.alphamapLayers;
  if (res <= 0 || layers <= 0 || !(data.size.x > 0) || !(data.size.z > 0)) return std::nullopt;
  // Formed in size_t, so a large map cannot overflow int before the size is compared.
  if (data.alphamaps.size() < std::size_t(res) * std::size_t(res) * std::size_t(layers)) return std::nullopt;
  const float u = (position.x - origin.x) / data.size.x;
  const float v = (position.z - origin.z) / data.size.z;
  // The negated range test also refuses a NaN coordinate, which fails every comparison.
  if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return std::nullopt;
  // The far edge maps to one past the last cell: read the last one.
  const int column = std::min(int(u * float(res)), res - 1);
  const int row = std::min(int(v * float(res)), res - 1);
  std::vector<float> weights(static_cast<std::size_t>(layers));
  for (int l = 0; l < layers; ++l) weights[std::size_t(l)] = data.weightAt(column, row, l);
  return weights;
}

namespace {

// Every wheel asks every step: remember the terrain, and a search that found none this step.
engine::TerrainCollider* activeTerrain() {
  static engine::Ref<engine::TerrainCollider> cached;
  static std::int64_t searchedStep = -1;
  if (engine::TerrainCollider* t = cached.get(); t && t->isActiveAndEnabled()) return t;
  engine::Engine& engine = engine::Engine::current();
  // Folds both counters into one key, so a failed search is tried again once either moves: step 2
  // in frame 5 gives 2000011.
  const std::int64_t step = engine.time().fixedStepIndex() * 1000003 + engine.time().frameIndex();
  if (step == searchedStep) return nullptr;
  searchedStep = step;
  cached = engine::findObjectOfType<engine::TerrainCollider>();
  return cached.get();
}

}  // namespace

std::optional<std::vector<float>> TerrainSurface::GetTextureMix(engine::Vector3 position) {
  auto* terrain = activeTerrain();
  if (!terrain || !terrain->terrainData()) return std::nullopt;
  return textureMixOn(*terrain->terrainData(), terrain->transform()->position(), position);
}

VELKARO_REGISTER(TerrainSurface) {
  r.op("GetTextureMix", &TerrainSurface::GetTextureMix);
}

}  // namespace game
