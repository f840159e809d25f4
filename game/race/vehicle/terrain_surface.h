// TerrainSurface: which ground textures lie under a world position on the active terrain: one
// weight per texture (about 1 in sum), read from the terrain's weight map at the single cell under
// the point. Nothing when the scene has no active terrain or the point lies outside it; the far
// edge of the terrain reads its last cell.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/terrain_data.h"
#include "engine/math/vector.h"

namespace game {

struct TerrainSurface {
  static std::optional<std::vector<float>> GetTextureMix(engine::Vector3 position);
  // The same lookup on a terrain placed at `origin`.
  static std::optional<std::vector<float>> textureMixOn(const engine::TerrainData& data, engine::Vector3 origin,
                                                        engine::Vector3 position);
};

}  // namespace game
