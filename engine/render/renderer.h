// Renderer: the drawing service. Each frame (render hook) it draws every enabled camera in
// ascending depth into its target: for each camera it culls the enabled drawables by layer
// and by their world bounds, calls onWillRenderObject() on the enabled behaviours of each
// visible drawable's object (the mirror renders its own camera there), then draws opaque
// geometry grouped by material and transparent geometry back to front. The widget lists
// handed to submitUi() are drawn on top at the end of the frame, then the frame goes to the
// window's back buffer: the runner calls Window::swap() after Engine::frame().
//
// Backends, chosen when the renderer is made: OpenGL 3.3 (createGl, needs a Window); null
// (createNull, for headless runs: no GPU, no pixels, and nothing prepared for it: no culling,
// render hooks, sorting, draw or widget lists, particle meshes or texture pixels); and the
// recording null (createRecording, for tests and benchmarks of what cameras see: no GPU and no
// pixels, but the same culling, hooks, sorting and frame records as OpenGL). Objects that draw
// find the renderer through Renderer::active().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/render/image.h"
#include "engine/render/render_settings.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

class Camera;
class Drawable;
class Light;
class RenderBackend;
class Scene;
class Window;
struct CameraPass;

// What one camera drew in the last frame, in draw order.
struct CameraRecord {
  Handle camera;
  std::vector<Handle> drawables;  // one entry per draw (a renderer with two materials appears twice)
  std::vector<Handle> transparent;
  int culled = 0;
};

struct FrameStats {
  int cameras = 0;
  int draws = 0;            // meshes handed to the backend
  int drawCalls = 0;        // what the backend issued (instanced draws count once)
  int materialChanges = 0;  // batches: consecutive draws sharing a material bind once
  int culled = 0;
  int uiCommands = 0;
  // Timed frames only: milliseconds per draw group (group 0 also holds the clears and the sky)
  // and of the widgets, in wall time and in the processor time of all threads (a software
  // rasteriser's work, steadier on a busy machine).
  double groupMs[8] = {}, groupCpuMs[8] = {};
  long groupTriangles[8] = {};  // triangles handed to the backend per group (all in group 0 unless timed)
  double uiMs = 0, uiCpuMs = 0;
};

// For timed frames: the group (0 … 7) a drawable's draws count to.
using DrawGroupOf = std::function<int(const Drawable&)>;

class Renderer final : public EngineSystem {
public:
  static std::unique_ptr<Renderer> createNull(int width = 1280, int height = 720, RenderQuality quality = RenderQuality::Low);
  static std::unique_ptr<Renderer> createRecording(int width = 1280, int height = 720,
                                                   RenderQuality quality = RenderQuality::Low);
  // Null with a logged reason when the window has no usable OpenGL 3.3 context.
  static std::unique_ptr<Renderer> createGl(Window& window, RenderQuality quality = RenderQuality::Low);
  // The current engine's renderer, or null (headless runs without one).
  static Renderer* active();

  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool isNull() const;
  // Whether frames are drawn (or recorded): false for the null renderer, so nothing is built for it.
  bool drawsFrames() const;
  // The window's (or the null surface's) size in pixels.
  int width() const;
  int height() const;
  RenderQuality quality() const { return quality_; }
  void setQuality(RenderQuality q) { quality_ = q; }

  // The look of the scene being built (inside a scene builder) or else the active scene's;
  // each scene starts from the defaults.
  RenderSettings& settings();

  // Mirrors flip the winding of what they draw; set around a reflection camera's render().
  bool invertCulling() const { return invertCulling_; }
  void setInvertCulling(bool on) { invertCulling_ = on; }

  // How many lights light surfaces per pixel (QualitySettings::pixelLightCount): at 0 the sun
  // lights them per vertex, without highlights, as a cheap reflection render does. Only the sun
  // lights the scene, so any count from 1 up looks the same. 4 by default.
  int pixelLightCount() const { return pixelLightCount_; }
  void setPixelLightCount(int count) { pixelLightCount_ = count < 0 ? 0 : count; }

  // The camera drawing now (its render hooks run inside), null between cameras.
  Camera* currentCamera() const;

  // Widget geometry for this frame, drawn over every camera in the order submitted.
  void submitUi(UiDrawList list);

  // Draws one camera now (Camera::render), also a disabled one.
  void renderCamera(Camera& camera);

  // Frame-time split for benchmarks: with a grouping set, every pass draws group by group and
  // waits for each group to finish (slower frames, but each group's time is its own); null: off.
  void setTimedGroups(DrawGroupOf groupOf) { groupOf_ = std::move(groupOf); }

  const FrameStats& lastFrameStats() const { return lastStats_; }
  const std::vector<CameraRecord>& lastFrameCameras() const { return lastCameras_; }

  // The frame as last drawn (widgets included), top row first; nullopt on the null backend.
  std::optional<PixelImage> readFramebuffer();
  // readFramebuffer() into a PNG; false with a logged reason.
  bool saveScreenshot(const std::filesystem::path& path);

  // Registration, from the components' enable and disable.
  void addCamera(Camera& camera);
  void removeCamera(Camera& camera);
  void addDrawable(Drawable& drawable);
  void removeDrawable(Drawable& drawable);
  void addLight(Light& light);
  void removeLight(Light& light);
  const std::vector<Ref<Camera>>& cameras() const { return cameras_; }

  // EngineSystem
  void render() override;
  void endOfFrame() override;
  void sceneSwitched() override;

private:
  Renderer(std::unique_ptr<RenderBackend> backend, RenderQuality quality);
  void drawCamera(Camera& camera, FrameStats& stats, std::vector<CameraRecord>& records);
  void fillLighting(CameraPass& pass);
  void beginFrameIfNeeded();

  std::unique_ptr<RenderBackend> backend_;
  RenderQuality quality_;
  struct SceneLook {
    const Scene* scene;
    RenderSettings settings;
  };
  std::vector<SceneLook> looks_;
  bool invertCulling_ = false;
  int pixelLightCount_ = 4;
  Handle current_;
  DrawGroupOf groupOf_;
  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<Drawable>> drawables_;
  std::vector<Ref<Light>> lights_;
  std::vector<UiDrawList> ui_;
  bool frameOpen_ = false;
  int depth_ = 0;  // nesting of renderCamera (a mirror renders inside a hook)
  FrameStats stats_, lastStats_;
  std::vector<CameraRecord> cameraRecords_, lastCameras_;
};

}  // namespace engine
