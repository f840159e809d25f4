// Procedural textures: the game ships no picture files, so ground, road and effect textures
// are generated here, tileable (they repeat without seams) and deterministic for a seed.
// Sizes are powers of two, 256 by default; each call makes a new texture, so keep the result
// and share it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/texture.h"

namespace engine::ProceduralTextures {

std::shared_ptr<Texture> grass(int size = 256, std::uint32_t seed = 1);
std::shared_ptr<Texture> dirt(int size = 256, std::uint32_t seed = 2);
std::shared_ptr<Texture> sand(int size = 256, std::uint32_t seed = 3);
std::shared_ptr<Texture> rock(int size = 256, std::uint32_t seed = 4);
// A two-lane road across u (v runs along the road): edge lines and a dashed centre line.
std::shared_ptr<Texture> asphalt(int size = 256, std::uint32_t seed = 5);
// Grey fine noise around 0.5 for the terrain's detail layer.
std::shared_ptr<Texture> detailNoise(int size = 256, std::uint32_t seed = 6);
// A soft white dot with alpha falling to 0 at the edge: particles and glows.
std::shared_ptr<Texture> softDot(int size = 64);

}  // namespace engine::ProceduralTextures
