// The garage's pictures, drawn when the scene is built (the game ships no picture files), each
// once in a process: every shop item's tile, 96 x 96, owned (plain) and for sale (dimmed, with a
// padlock); the selection frame (a white rounded ring the frame image tints); the coin. Paint
// tiles show the colour's code, wheel tiles the style's rim, window tiles the tint over a sky,
// spoiler tiles the wing on a car's tail, decal tiles the pattern on a car's side.
#pragma once

#include <memory>
#include <string_view>

namespace engine {
class Texture;
}

namespace game {

struct TilePictures {
  std::shared_ptr<engine::Texture> owned, forSale;
};

// By item name ("blue", "wheel3", "window1", "spoiler5", "decal2").
TilePictures tilePictures(std::string_view item);
std::shared_ptr<engine::Texture> selectionFrame();
std::shared_ptr<engine::Texture> coinPicture();

}  // namespace game
