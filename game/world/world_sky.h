// The race skies: sky index 0 clear day, 1 sunset, 2 overcast (the renderer's sky presets), each
// with its sun (direction, colour, strength), ambient light and fog distances. The race setup only
// swaps the scene's sky material; a SkyLight on the sun sees the swap and brings the light and fog
// along with it, so the three always match.
#pragma once

#include <array>
#include <memory>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"

namespace engine {
struct RenderSettings;
}

namespace game {

struct SkyLook {
  engine::SkyPreset preset;
  engine::Vector3 sunEuler;  // degrees: the sun shines along the rotated forward
  engine::Color sunColor;
  float sunIntensity;
  engine::Color ambient;
  float fogStart, fogEnd;
};

inline constexpr int kSkies = 3;
const SkyLook& skyLook(int index);
// The three sky materials, made once (a race scene's `Skybox` list).
const std::array<std::shared_ptr<engine::Material>, kSkies>& raceSkies();
// The index of a sky material among raceSkies() (or by its name), -1 for another sky.
int skyIndexOf(const engine::Material* sky);

class SkyLight : public engine::Behaviour {
  VELKARO_COMPONENT(SkyLight)
public:
  SkyLight() = default;
  SkyLight(const SkyLight&) = default;

  // Sets the sky, and the light and fog to match, on `settings` and the Light on this object.
  void apply(engine::RenderSettings& settings, int index);

protected:
  void awake() override { follow(); }
  void lateUpdate() override { follow(); }

private:
  void follow();
  const engine::Material* shown_ = nullptr;
};

}  // namespace game
