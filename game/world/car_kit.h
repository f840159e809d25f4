// CarKit: what the cars of one scene share, made once per scene build and handed to the car
// builders: the trim and wheel textures and their materials, the dark glass, the ten wheel styles
// (one mesh per style and wheel size, shared by every wheel that shows it, so the four wheels of
// a car draw as one instanced call), the five spoilers of a body, the decal pictures with each
// model's six decal materials (five decals and the plain body, which shows nothing over the paint)
// and the nitro flames, and each body shape's coarse copy for cars seen from afar.
//
// Wheel styles 0-9 are "wheel1" to "wheel10": five-spoke silver, ten-spoke gunmetal, six-spoke
// black, a steel dish in white, twelve-spoke gold, a three-arm turbine, split five-spoke bronze, an
// aero disc, seven curved spokes in red, eight-spoke chrome. Spoilers 0-4 are "spoiler1" to
// "spoiler5": a lip, a ducktail, a low wing, a tall wing and a rally wing with end plates.
#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/particle_system.h"
#include "game/world/car_shape.h"

namespace engine {
class Material;
class Mesh;
class Texture;
}  // namespace engine

namespace game {

inline constexpr int kWheelStyles = 10, kSpoilers = 5, kDecals = 5;
// Metres from the camera beyond which a car's body, decal and glass are drawn at low detail (the
// low preset halves it): there the finer body's triangles are smaller than a pixel or two.
inline constexpr float kCarFarDistance = 30;

// Where a spoiler stands: on the body's top at z, as wide as the body there.
struct SpoilerMount {
  float z = -1.9f, y = 1.0f, halfWidth = 0.8f;
};

class CarKit {
public:
  CarKit();

  const std::shared_ptr<engine::Material>& trim() const { return trim_; }
  const std::shared_ptr<engine::Material>& spoilerPaint() const { return spoiler_; }
  // A car's own glass (the window tint is set on it).
  std::shared_ptr<engine::Material> glass() const;
  std::shared_ptr<engine::Material> paint(engine::Color color) const;

  // The style's tyre and rim for a wheel of this radius and width; the rim faces +x.
  std::shared_ptr<engine::Mesh> wheel(int style, float radius, float width);
  const std::shared_ptr<engine::Material>& wheelMaterial() const { return wheelMaterial_; }

  std::shared_ptr<engine::Mesh> spoiler(int index, const SpoilerMount& mount) const;

  // Six materials: decals 1-5 in `tint` (their white parts take it), then the plain body.
  std::vector<std::shared_ptr<engine::Material>> decals(engine::Color tint) const;

  // An arrow pointing +z, facing up, seen only from above: a car on the minimap.
  const std::shared_ptr<engine::Mesh>& mapMarker() const { return marker_; }
  std::shared_ptr<engine::Material> markerPaint(engine::Color color) const;

  // The shape's body at low detail (made once per shape): what a car farther than
  // kCarFarDistance from the camera draws.
  const CarBody& farBody(const CarShape& shape);

  // Nitro flames blown backwards (-z) from an exhaust.
  const engine::ParticleSettings& flames() const { return flames_; }
  const std::shared_ptr<engine::Material>& flameMaterial() const { return flameMaterial_; }

private:
  std::shared_ptr<engine::Material> trim_, spoiler_, wheelMaterial_, flameMaterial_;
  std::shared_ptr<engine::Texture> decalPictures_[kDecals + 1];
  std::shared_ptr<engine::Mesh> marker_;
  std::map<std::tuple<int, int, int>, std::shared_ptr<engine::Mesh>> wheels_;
  std::map<const CarShape*, CarBody> farBodies_;
  engine::ParticleSettings flames_;
};

}  // namespace game
