// RenderSettings: the scene-wide look the Renderer holds: ambient light, distance fog, the
// sky material and the sun. Each scene has its own, starting from these defaults when it is
// built; its builder sets it through Renderer::active()->settings(). Typical values: ambient (0.42, 0.45, 0.5), linear fog from 60 m to
// 450 m in the sky's horizon colour.
//
// The [render] settings section (declareRenderSettings): quality = "low" (low: software
// rendering, half the particles, coarse terrain, per-vertex light, a cheap ground and sky, no
// mirror reflections, far meshes at half the distance, 0.6 of the window, a 420 m draw distance;
// medium: full ground detail to 650 m; high: a desktop GPU, the scene's own fog and filtering),
// vsync = true, fullscreen = false, target_fps = 60 (0..1000, 0: no cap).
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/math/color.h"

namespace engine {

class Light;
class Material;
class SettingsSchema;

enum class FogMode { Linear, Exponential, ExponentialSquared };
enum class RenderQuality { Low, Medium, High };

// How far a preset draws: the fog ends there at the latest, and whatever lies wholly past the
// fog's end is not drawn (it would show as plain fog colour). 0: the scene's own fog.
float drawDistance(RenderQuality quality);
// The share of the window's width and height the scene is drawn at (then stretched to it; the
// widgets stay sharp): 0.6 on low, where a software rasteriser pays by the pixel (768 x 432 of
// a 1280 x 720 window).
float renderScale(RenderQuality quality);

// What far-mesh distances are multiplied by (MeshFilter::setFarMesh): 0.5 on low, else 1.
float lodDistanceScale(RenderQuality quality);

struct RenderSettings {
  Color ambientLight{0.42f, 0.45f, 0.5f, 1};
  float ambientIntensity = 1.0f;
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.73f, 0.84f, 0.92f, 1};
  float fogDensity = 0.01f;        // exponential modes
  float fogStartDistance = 60.0f;  // linear mode
  float fogEndDistance = 450.0f;
  std::shared_ptr<Material> skybox;  // null: cameras that clear to the sky use their background colour
  Ref<Light> sun;                    // null: the first enabled directional light
  float flareStrength = 1.0f;
};

// Makes fog match the sky: its horizon colour.
void matchFogToSky(RenderSettings& settings);

// QualitySettings: the active renderer's quality values, also by name
// ("QualitySettings.pixelLightCount"; see Renderer::pixelLightCount, 4 by default). Without a
// renderer the count reads 0 and writes are dropped.
struct QualitySettings {
  static int pixelLightCount();
  static void setPixelLightCount(int count);
};

void declareRenderSettings(SettingsSchema& schema);
// "low" / "medium" / "high"; anything else reads as low.
RenderQuality parseRenderQuality(std::string_view name);

}  // namespace engine
