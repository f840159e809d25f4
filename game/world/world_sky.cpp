/*
 * Keeps sun, ambient light and fog in step with the scene's sky material. SkyLight::follow
 * compares the current skybox with the last one it handled, looks a changed one up by skyIndexOf
 * and passes the index to apply, which writes the matching look. An index out of range falls back
 * to sky 0.
 */
#include "game/world/world_sky.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

namespace game {

using engine::Color;

const SkyLook& skyLook(int index) {
  static const SkyLook looks[kSkies] = {
      {engine::SkyPreset::ClearDay, {48, 140, 0}, {1, 0.96f, 0.88f, 1}, 1.1f, {0.42f, 0.46f, 0.52f, 1}, 120, 900},
      {engine::SkyPreset::Sunset, {12, 250, 0}, {1, 0.66f, 0.4f, 1}, 1.0f, {0.42f, 0.36f, 0.42f, 1}, 90, 780},
      {engine::SkyPreset::Overcast, {65, 110, 0}, {0.82f, 0.84f, 0.88f, 1}, 0.55f, {0.55f, 0.57f, 0.6f, 1}, 50, 560},
  };
  return looks[index < 0 || index >= kSkies ? 0 : index];
}

// Built on the first call and shared afterwards, so skyIndexOf can recognise a sky by its address.
const std::array<std::shared_ptr<engine::Material>, kSkies>& raceSkies() {
  static const std::array<std::shared_ptr<engine::Material>, kSkies> skies{
      engine::Material::sky(engine::SkyPreset::ClearDay), engine::Material::sky(engine::SkyPreset::Sunset),
      engine::Material::sky(engine::SkyPreset::Overcast)};
  return skies;
}

int skyIndexOf(const engine::Material* sky) {
  if (!sky) return -1;
  for (int i = 0; i < kSkies; ++i)
    if (raceSkies()[std::size_t(i)].get() == sky || raceSkies()[std::size_t(i)]->name() == sky->name()) return i;
  return -1;
}

void SkyLight::apply(engine::RenderSettings& settings, int index) {
  const SkyLook& look = skyLook(index);
  settings.skybox = raceSkies()[std::size_t(index < 0 || index >= kSkies ? 0 : index)];
  settings.ambientLight = look.ambient;
  settings.fog = true;
  settings.fogMode = engine::FogMode::Linear;
  settings.fogStartDistance = look.fogStart;
  settings.fogEndDistance = look.fogEnd;
  engine::matchFogToSky(settings);
  transform()->setEulerAngles(look.sunEuler);
  // Without a Light on this object, sky, ambient light and fog still change, and settings.sun
  // keeps its previous value.
  if (auto* light = gameObject()->getComponent<engine::Light>()) {
    light->setColor(look.sunColor);
    light->setIntensity(look.sunIntensity);
    settings.sun = light;
  }
  // Remembered so that the next follow() sees no change and returns early.
  shown_ = settings.skybox.get();
}

void SkyLight::follow() {
  engine::Renderer* renderer = engine::Renderer::active();
  if (!renderer) return;
  engine::RenderSettings& settings = renderer->settings();
  if (settings.skybox.get() == shown_) return;
  const int index = skyIndexOf(settings.skybox.get());
  // An unknown sky keeps the current light and fog. Recording it avoids repeating the lookup every
  // frame.
  if (index < 0) {
    shown_ = settings.skybox.get();
    return;
  }
  apply(settings, index);
}

VELKARO_REGISTER(SkyLight) {}

}  // namespace game
