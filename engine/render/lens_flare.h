// LensFlare: a glow and a few ghosts along the line through the screen centre where a bright
// light is seen. On an object with the sun Light it follows the sun's direction (at infinity);
// elsewhere it sits at its object's position. brightness 1 is a normal sun; the scene's
// RenderSettings::flareStrength scales every flare. Flares are not occluded by geometry.
//
// FlareLayer: a camera shows lens flares only while its object carries an enabled FlareLayer, so
// a main camera has one and a minimap or monitor camera usually none.
#pragma once

#include "engine/render/drawable.h"

namespace engine {

class LensFlare final : public Drawable {
  VELKARO_COMPONENT(LensFlare)
public:
  LensFlare() = default;
  LensFlare(const LensFlare&) = default;

  float brightness() const { return brightness_; }
  void setBrightness(float b) { brightness_ = b; }
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }

  Bounds worldBounds() const override;
  void collect(DrawContext& context) override;

private:
  bool directional() const;
  float brightness_ = 1.0f;
  Color color_{1, 0.92f, 0.75f, 1};
};

class FlareLayer final : public Behaviour {
  VELKARO_COMPONENT(FlareLayer)
public:
  FlareLayer() = default;
  FlareLayer(const FlareLayer&) = default;
};

}  // namespace engine
