/*
 * Turns quality presets and stored settings into values the renderer can use, and takes the fog
 * colour from the sky. The preset functions are pure lookups that keep no state, so a change of
 * quality shows wherever they are next called. QualitySettings stores nothing itself: it forwards
 * to the active renderer and is registered for access by name.
 */
#include "engine/render/render_settings.h"

#include "engine/core/registry.h"
#include "engine/platform/settings.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace engine {

void matchFogToSky(RenderSettings& settings) {
  if (settings.skybox) settings.fogColor = settings.skybox->getColor("horizonColor", settings.fogColor);
}

void declareRenderSettings(SettingsSchema& schema) {
  schema.declareChoice("render", "quality", "low", {"low", "medium", "high"},
                       "low fits software rendering (fewer particles, coarse terrain, shorter view); high a desktop GPU");
  schema.declare("render", "vsync", true, "wait for the display's refresh");
  schema.declare("render", "fullscreen", false, "start in fullscreen");
  schema.declareInt("render", "target_fps", 60, 0, 1000, "frame-rate cap when vsync is off (0: none)");
}

int QualitySettings::pixelLightCount() {
  const Renderer* r = Renderer::active();
  return r ? r->pixelLightCount() : 0;
}

void QualitySettings::setPixelLightCount(int count) {
  if (Renderer* r = Renderer::active()) r->setPixelLightCount(count);
}

// The match is exact and case-sensitive, so "High" gives Low.
RenderQuality parseRenderQuality(std::string_view name) {
  if (name == "high") return RenderQuality::High;
  return name == "medium" ? RenderQuality::Medium : RenderQuality::Low;
}

// High leaves the switch and returns 0, which Renderer::fillLighting() takes as no limit on the
// fog.
float drawDistance(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::Low: return 420;
    case RenderQuality::Medium: return 650;
    case RenderQuality::High: break;
  }
  return 0;
}

float lodDistanceScale(RenderQuality quality) { return quality == RenderQuality::Low ? 0.5f : 1.0f; }

float renderScale(RenderQuality quality) { return quality == RenderQuality::Low ? 0.6f : 1.0f; }

VELKARO_REGISTER(QualitySettings) {
  r.value("pixelLightCount", &QualitySettings::pixelLightCount, &QualitySettings::setPixelLightCount);
}

}  // namespace engine
