// Light: the sun. One directional light lights the scene (RenderSettings::sun, else the first
// enabled one); it shines along its transform's forward. Typical values: a warm white
// (1, 0.95, 0.85), intensity 1.1, rotated (50, -30, 0) degrees.
#pragma once

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

enum class LightType { Directional };

class Light : public Behaviour {
  VELKARO_COMPONENT(Light)
public:
  Light() = default;
  Light(const Light&) = default;

  LightType type() const { return LightType::Directional; }
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  float intensity() const { return intensity_; }
  void setIntensity(float i) { intensity_ = i; }
  bool shadows() const { return shadows_; }
  void setShadows(bool on) { shadows_ = on; }

protected:
  void onEnable() override;
  void onDisable() override;

private:
  Color color_{1, 0.95f, 0.85f, 1};
  float intensity_ = 1.0f;
  bool shadows_ = true;
};

}  // namespace engine
