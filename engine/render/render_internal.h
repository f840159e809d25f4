// Inside the renderer: what a camera pass hands its backend (plain data), the narrow backend
// interface (gl/ and null/ implement it) and what drawables fill while a pass is collected.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

class Window;

struct CameraView {
  Matrix4x4 view, projection, viewProjection;
  Vector3 position, right, up, forward;  // world space
  bool orthographic = false;
};

// The six planes of a view-projection matrix, for culling world boxes.
struct Frustum {
  Vector4 planes[6];

  explicit Frustum(const Matrix4x4& m) {
    const Vector4 r0 = m.getRow(0), r1 = m.getRow(1), r2 = m.getRow(2), r3 = m.getRow(3);
    planes[0] = r3 + r0, planes[1] = r3 - r0;
    planes[2] = r3 + r1, planes[3] = r3 - r1;
    planes[4] = r3 + r2, planes[5] = r3 - r2;
  }
  bool intersects(const Bounds& b) const {
    for (const Vector4& p : planes) {
      const float reach = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
      if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + reach < 0) return false;
    }
    return true;
  }
};

struct DrawItem {
  std::shared_ptr<const Mesh> mesh;
  std::shared_ptr<const Material> material;
  Matrix4x4 model;
  int subMesh = 0;
  float distance = 0;  // from the camera, for sorting
  Handle drawable;     // who asked for it
  int group = 0;       // timed frames: the share of the frame time it counts to
};

// A screen-space sprite of a lens flare, in normalized device coordinates.
struct FlareSprite {
  Vector2 center;
  float radius;  // in units of the viewport height
  Color color;
};

struct DrawContext {
  const CameraView& view;
  const Frustum& frustum;
  RenderQuality quality;
  float farCull;  // metres; boxes wholly farther away are hidden by the fog (0: none)
  std::vector<DrawItem>& items;
  std::vector<FlareSprite>& flares;
  Handle drawable;

  // In the view and nearer than the fog's end.
  bool sees(const Bounds& world) const {
    return (farCull <= 0 || world.sqrDistance(view.position) <= farCull * farCull) && frustum.intersects(world);
  }

  void add(std::shared_ptr<const Mesh> mesh, int subMesh, std::shared_ptr<const Material> material, const Matrix4x4& model,
           Vector3 worldCenter) {
    items.push_back({std::move(mesh), std::move(material), model, subMesh, Vector3::distance(view.position, worldCenter), drawable});
  }
};

struct PassLighting {
  Vector3 toSun{0, 1, 0};  // unit vector towards the sun
  Color sunColor{1, 1, 1, 1};
  Color ambient{0.4f, 0.4f, 0.4f, 1};
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor;
  float fogDensity = 0, fogStart = 0, fogEnd = 1;
  // For reflections on paint and glass: the sky's colours.
  Color zenith{0.3f, 0.5f, 0.8f, 1}, horizon{0.75f, 0.85f, 0.92f, 1}, ground{0.4f, 0.42f, 0.4f, 1};
  float flareStrength = 1;
};

struct CameraPass {
  const RenderTexture* target = nullptr;  // null: the window
  int targetWidth = 0, targetHeight = 0;
  Rect viewport;  // pixels, bottom-left origin
  CameraClearFlags clear = CameraClearFlags::Skybox;
  Color background;
  std::shared_ptr<const Material> sky;
  CameraView view;
  PassLighting lighting;
  bool invertCulling = false;
  bool timed = false;  // finish each group's draws before the next and time them
  RenderQuality quality = RenderQuality::Low;
  int pixelLights = 4;  // 0: the sun lights surfaces per vertex
  std::vector<DrawItem> opaque;       // by queue, then material, then mesh (the nearest batches first)
  std::vector<DrawItem> transparent;  // sorted back to front
  std::vector<FlareSprite> flares;
};

// Widget commands that continue the previous one's indices with the same texture and clip
// are drawn with it in one call.
inline bool continuesDraw(const UiDrawCommand& previous, const UiDrawCommand& next) {
  return next.texture == previous.texture && next.clip == previous.clip &&
         next.indexOffset == previous.indexOffset + previous.indexCount;
}

inline constexpr int kTimedGroups = 8;

struct BackendCounts {
  int drawCalls = 0;
  int materialChanges = 0;
  // Timed passes: per DrawItem::group (0 also the clear and the sky), the wall time and the
  // processor time of all threads.
  double seconds[kTimedGroups] = {}, cpuSeconds[kTimedGroups] = {};
  long triangles[kTimedGroups] = {};  // instances counted, by DrawItem::group
};

class RenderBackend {
public:
  virtual ~RenderBackend() = default;
  virtual bool isNull() const = 0;
  // Whether it takes camera passes and widget lists at all: false for the null backend, for which
  // the renderer then culls, sorts and builds nothing.
  virtual bool drawsFrames() const { return true; }
  // The window's size in pixels now.
  virtual void surfaceSize(int& width, int& height) const = 0;
  virtual void beginFrame(int width, int height, RenderQuality quality) = 0;
  virtual BackendCounts drawPass(const CameraPass& pass) = 0;
  // Lists in window pixels, top-left origin.
  // timed: the time of the widgets in seconds[0].
  virtual BackendCounts drawUi(const std::vector<UiDrawList>& lists, int width, int height, bool timed) = 0;
  // Puts the frame on the window's back buffer (the caller swaps).
  virtual void endFrame() = 0;
  virtual std::optional<PixelImage> readFramebuffer() = 0;
};

// recording: takes every pass and list and counts what a GPU backend would issue; else takes none.
std::unique_ptr<RenderBackend> makeNullBackend(int width, int height, bool recording);
// Null when the window's context is not OpenGL 3.3 core or a program fails to build.
std::unique_ptr<RenderBackend> makeGlBackend(Window& window);

}  // namespace engine
