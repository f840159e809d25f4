/*
 * Collects registered cameras, drawables and lights and turns them into one backend pass per
 * camera. render() orders the cameras, renderCamera() guards nesting, and drawCamera() culls, runs
 * hooks, collects draw items, sorts them and hands the pass over. The first drawing call opens the
 * backend frame and endOfFrame() closes it after the widgets, then publishes the statistics and
 * camera records gathered meanwhile. Hooks can destroy objects or start another camera midway, so
 * handles rather than pointers are carried across them.
 */
#include "engine/render/renderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/lens_flare.h"
#include "engine/render/light.h"
#include "engine/render/render_internal.h"
#include "engine/render/skybox.h"

namespace engine {

namespace {

// Registering twice has no effect, so an object is never drawn twice for it. The list keeps
// registration order, which settles ties between cameras of equal depth and the choice of a
// fallback sun.
template <class T>
void addUnique(std::vector<Ref<T>>& list, T& item) {
  for (const Ref<T>& r : list)
    if (r.get() == &item) return;
  list.emplace_back(&item);
}

// Also sweeps out references whose object is gone. Until such a sweep they stay in the list, which
// is why the loops over these lists test for null.
template <class T>
void removeItem(std::vector<Ref<T>>& list, T& item) {
  std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}

}  // namespace

Renderer::Renderer(std::unique_ptr<RenderBackend> backend, RenderQuality quality)
    : backend_(std::move(backend)), quality_(quality) {}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::createNull(int width, int height, RenderQuality quality) {
  return std::unique_ptr<Renderer>(new Renderer(makeNullBackend(width, height, false), quality));
}

std::unique_ptr<Renderer> Renderer::createRecording(int width, int height, RenderQuality quality) {
  return std::unique_ptr<Renderer>(new Renderer(makeNullBackend(width, height, true), quality));
}

std::unique_ptr<Renderer> Renderer::createGl(Window& window, RenderQuality quality) {
  std::unique_ptr<RenderBackend> backend = makeGlBackend(window);
  if (!backend) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(backend), quality));
}

Renderer* Renderer::active() {
  Engine* e = Engine::currentOrNull();
  return e ? e->service<Renderer>() : nullptr;
}

bool Renderer::isNull() const { return backend_->isNull(); }
bool Renderer::drawsFrames() const { return backend_->drawsFrames(); }

int Renderer::width() const {
  int w = 0, h = 0;
  backend_->surfaceSize(w, h);
  return w;
}

int Renderer::height() const {
  int w = 0, h = 0;
  backend_->surfaceSize(w, h);
  return h;
}

// Dropped when no frames are drawn: endOfFrame() then returns before it clears ui_, so the lists
// would pile up.
void Renderer::submitUi(UiDrawList list) {
  if (backend_->drawsFrames()) ui_.push_back(std::move(list));
}

void Renderer::addCamera(Camera& camera) { addUnique(cameras_, camera); }
void Renderer::removeCamera(Camera& camera) { removeItem(cameras_, camera); }
void Renderer::addDrawable(Drawable& drawable) { addUnique(drawables_, drawable); }
void Renderer::removeDrawable(Drawable& drawable) { removeItem(drawables_, drawable); }
void Renderer::addLight(Light& light) { addUnique(lights_, light); }
void Renderer::removeLight(Light& light) { removeItem(lights_, light); }

// Called from render(), renderCamera() and endOfFrame(), so a camera drawn by hand before render()
// joins the same frame. The backend gets the size and quality as they are at that first call.
void Renderer::beginFrameIfNeeded() {
  if (frameOpen_) return;
  frameOpen_ = true;
  int w = 0, h = 0;
  backend_->surfaceSize(w, h);
  backend_->beginFrame(w, h, quality_);
}

void Renderer::render() {
  if (!backend_->drawsFrames()) return;
  beginFrameIfNeeded();
  std::vector<Camera*> order;
  for (const Ref<Camera>& c : cameras_)
    if (Camera* cam = c.get(); cam && cam->isActiveAndEnabled()) order.push_back(cam);
  // Stable, so cameras of equal depth draw in registration order: A(1), B(0), C(1) gives B, A, C.
  std::stable_sort(order.begin(), order.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
  std::vector<Handle> handles;
  for (Camera* c : order) handles.push_back(c->handle());
  // A camera destroyed by another's render hook drops out.
  for (Handle h : handles)
    if (auto* cam = static_cast<Camera*>(resolveHandle(h))) renderCamera(*cam);
}

// Unlike render(), does not ask whether the camera is enabled. It can be entered again from a
// render hook, so what belongs to the outer camera is saved here and put back.
void Renderer::renderCamera(Camera& camera) {
  if (!backend_->drawsFrames()) return;
  beginFrameIfNeeded();
  // The outermost camera enters at 0 and nested ones at 1 to 4; the next is refused, which ends
  // the recursion of two mirrors that see each other.
  if (depth_ > 4) {
    logOnce("render.nested", spdlog::level::warn, "cameras rendering cameras more than four deep: the innermost is skipped");
    return;
  }
  ++depth_;
  // Kept on the call stack, so that after a mirror's camera has drawn, currentCamera() names the
  // viewer again for the hooks still to run.
  const Handle outer = current_;
  current_ = camera.handle();
  drawCamera(camera, stats_, cameraRecords_);
  current_ = outer;
  --depth_;
}

Camera* Renderer::currentCamera() const { return static_cast<Camera*>(resolveHandle(current_)); }

// Finds the look by scene address and adds one with the defaults on first use. The reference
// points into looks_, so fetch it again rather than keep it: adding another scene's look or a
// scene switch can invalidate it.
RenderSettings& Renderer::settings() {
  const Scene* scene = &Engine::current().scenes().targetScene();
  for (SceneLook& look : looks_)
    if (look.scene == scene) return look.settings;
  looks_.push_back({scene, RenderSettings{}});
  return looks_.back().settings;
}

// Expects pass.background to be filled already, as it stands in for the sky colours when the scene
// has no skybox.
void Renderer::fillLighting(CameraPass& pass) {
  PassLighting& l = pass.lighting;
  const RenderSettings& look = settings();
  Light* sun = look.sun.get();
  // A chosen sun counts only while active; otherwise the first active light in registration order
  // takes its place.
  if (!sun || !sun->isActiveAndEnabled()) {
    sun = nullptr;
    for (const Ref<Light>& r : lights_)
      if (Light* light = r.get(); light && light->isActiveAndEnabled()) {
        sun = light;
        break;
      }
  }
  if (sun) {
    // A light shines along its forward axis, so the direction towards it is the reverse.
    l.toSun = (-sun->transform()->forward()).normalized();
    l.sunColor = sun->color() * sun->intensity();
  } else {
    // No active light: black sunlight leaves the ambient term alone to light the scene.
    l.sunColor = Color{0, 0, 0, 1};
  }
  l.ambient = look.ambientLight * look.ambientIntensity;
  l.fog = look.fog;
  l.fogMode = look.fogMode;
  l.fogColor = look.fogColor;
  l.fogDensity = look.fogDensity;
  l.fogStart = look.fogStartDistance;
  // Keeps the end at least 0.01 past the start, so the fog range never has zero or negative width.
  l.fogEnd = std::max(look.fogEndDistance, look.fogStartDistance + 0.01f);
  // A preset's draw distance pulls a farther fog in, keeping its start at the same share of it.
  if (const float reach = drawDistance(quality_); l.fog && l.fogMode == FogMode::Linear && reach > 0 && l.fogEnd > reach) {
    // The start must be scaled first, while fogEnd still holds the old end. On low, the default
    // fog of 60 to 450 becomes 56 to 420 (60 * 420 / 450); on medium, 450 is within 650 and stays.
    l.fogStart *= reach / l.fogEnd;
    l.fogEnd = reach;
  }
  l.flareStrength = look.flareStrength;
  if (const Material* sky = look.skybox.get()) {
    l.zenith = sky->getColor("zenithColor", l.zenith);
    l.horizon = sky->getColor("horizonColor", l.horizon);
    l.ground = sky->getColor("groundColor", l.ground);
  } else {
    l.zenith = l.horizon = pass.background;
    l.ground = pass.background * 0.6f;
  }
}

void Renderer::drawCamera(Camera& camera, FrameStats& stats, std::vector<CameraRecord>& records) {
  CameraPass pass;
  pass.target = camera.targetTexture().get();
  pass.targetWidth = camera.targetWidth();
  pass.targetHeight = camera.targetHeight();
  pass.viewport = camera.pixelRect();
  pass.clear = camera.clearFlags();
  pass.background = camera.backgroundColor();
  if (pass.clear == CameraClearFlags::Skybox) {
    const Skybox* own = camera.getComponent<Skybox>();
    pass.sky = own && own->enabled() && own->material ? own->material : settings().skybox;
  }
  pass.quality = quality_;
  pass.pixelLights = pixelLightCount_;

  CameraView& view = pass.view;
  view.view = camera.worldToCameraMatrix();
  view.projection = camera.projectionMatrix();
  view.viewProjection = view.projection * view.view;
  // Position and axes come from the inverse of the view matrix, so they agree with the matrix the
  // pass draws with.
  const Matrix4x4 cameraToWorld = view.view.inverse();
  view.position = cameraToWorld.getPosition();
  view.right = cameraToWorld.multiplyVector(Vector3::right()).normalized();
  view.up = cameraToWorld.multiplyVector(Vector3::up()).normalized();
  view.forward = cameraToWorld.multiplyVector(Vector3::back()).normalized();  // view space looks down -z
  view.orthographic = camera.orthographic();
  // Must come after the background is set and before farCull, which needs the fog end already cut
  // to the preset's draw distance.
  fillLighting(pass);

  CameraRecord record;
  record.camera = camera.handle();
  const Frustum frustum(view.viewProjection);
  const std::uint32_t mask = camera.cullingMask();
  // Past a linear fog's end all is fog colour: nothing there is drawn.
  const float farCull = pass.lighting.fog && pass.lighting.fogMode == FogMode::Linear && !view.orthographic ? pass.lighting.fogEnd : 0;
  std::vector<DrawItem> items;
  std::vector<Handle> visible;
  std::vector<FlareSprite> flares;
  // Used only for visibility tests, hence the empty handle; each visible drawable gets its own
  // context for collecting below.
  const DrawContext sight{view, frustum, quality_, farCull, items, flares, {}};
  for (const Ref<Drawable>& d : drawables_) {
    Drawable* drawable = d.get();
    if (!drawable || !drawable->isActiveAndEnabled()) continue;
    const int layer = drawable->gameObject()->layer();
    // Layer 5 tests bit 32 of the mask. A drawable on a masked-out layer counts as culled just
    // like one out of sight.
    if (!(mask & (1u << layer)) || !sight.sees(drawable->worldBounds())) {
      ++record.culled;
      continue;
    }
    // Handles are gathered before a hook runs, because hooks may enable, disable or destroy
    // objects and so change drawables_ during a walk over it.
    visible.push_back(drawable->handle());
  }
  // Hooks first, for all of them: a hook may render another camera (a mirror) or change
  // what its object draws.
  for (Handle h : visible)
    if (auto* drawable = static_cast<Drawable*>(resolveHandle(h))) drawable->runRenderHooks();
  for (Handle h : visible) {
    auto* drawable = static_cast<Drawable*>(resolveHandle(h));
    // Asked again, since a hook may have disabled or destroyed the object after it passed culling.
    if (!drawable || !drawable->isActiveAndEnabled()) continue;
    // Marks where this drawable's items begin, so that the group below is written to its own items
    // and no others.
    const std::size_t first = items.size();
    DrawContext context{view, frustum, quality_, farCull, items, flares, h};
    drawable->collect(context);
    drawable->markVisible();
    if (groupOf_) {
      // Out-of-range answers go to the nearest valid group, which keeps the per-group arrays
      // within bounds: -3 counts as group 0.
      const int group = std::clamp(groupOf_(*drawable), 0, kTimedGroups - 1);
      for (std::size_t i = first; i < items.size(); ++i) items[i].group = group;
    }
  }
  // Only a camera with a flare layer shows lens flares.
  if (const FlareLayer* layer = camera.getComponent<FlareLayer>(); layer && layer->enabled()) pass.flares = std::move(flares);
  pass.invertCulling = invertCulling_;
  pass.timed = bool(groupOf_);

  // Sort plain keys, then move the items once. Opaque batches (a material, within it a mesh) go
  // nearest first, so that the depth test spares the shading of what they hide.
  struct Key {
    int group;  // 0 unless timed
    int queue;
    float materialNear, meshNear;
    std::uintptr_t material, mesh;
    float distance;
    std::uint32_t index;
  };
  // The nearest distance of each material and each mesh over all items. One map serves both, as
  // live objects do not share an address.
  std::unordered_map<const void*, float> nearest;
  for (const DrawItem& d : items)
    for (const void* batch : {static_cast<const void*>(d.material.get()), static_cast<const void*>(d.mesh.get())}) {
      auto [at, fresh] = nearest.try_emplace(batch, d.distance);
      if (!fresh) at->second = std::min(at->second, d.distance);
    }
  std::vector<Key> opaque, transparent;
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const DrawItem& d = items[i];
    // Every item must carry a material by now: its queue and transparency are read without a null
    // test.
    const Key k{d.group, d.material->renderQueue(), nearest[d.material.get()], nearest[d.mesh.get()],
                std::uintptr_t(d.material.get()), std::uintptr_t(d.mesh.get()), d.distance, i};
    (d.material->isTransparent() ? transparent : opaque).push_back(k);
  }
  // With material A at 30 and 5 and B at 12, both A items go first (nearest 5), then B. A's far
  // item is drawn ahead of B to save a material change.
  std::sort(opaque.begin(), opaque.end(), [](const Key& a, const Key& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.materialNear != b.materialNear) return a.materialNear < b.materialNear;
    // Two materials with the same nearest distance would interleave without the address test. The
    // index at the end makes the order complete, so equal keys keep the order of collection.
    if (a.material != b.material) return a.material < b.material;
    if (a.meshNear != b.meshNear) return a.meshNear < b.meshNear;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.index < b.index;
  });
  // Blending depends on what is already drawn, so within a queue distance decides, farthest first,
  // and materials are not batched.
  std::sort(transparent.begin(), transparent.end(), [](const Key& a, const Key& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.index < b.index;
  });
  pass.opaque.reserve(opaque.size());
  pass.transparent.reserve(transparent.size());
  // Each index is in exactly one of the two lists, so no item is moved twice. From here on items
  // holds emptied entries; read pass.opaque and pass.transparent instead.
  for (const Key& k : opaque) pass.opaque.push_back(std::move(items[k.index]));
  for (const Key& k : transparent) pass.transparent.push_back(std::move(items[k.index]));

  const BackendCounts counts = backend_->drawPass(pass);
  for (const DrawItem& i : pass.opaque) record.drawables.push_back(i.drawable);
  for (const DrawItem& i : pass.transparent) {
    record.drawables.push_back(i.drawable);
    record.transparent.push_back(i.drawable);
  }
  stats.cameras += 1;
  stats.draws += int(pass.opaque.size() + pass.transparent.size());
  stats.drawCalls += counts.drawCalls;
  stats.materialChanges += counts.materialChanges;
  stats.culled += record.culled;
  // The backend reports seconds; the statistics hold milliseconds, summed over all cameras of the
  // frame.
  for (int g = 0; g < kTimedGroups; ++g) {
    stats.groupMs[g] += counts.seconds[g] * 1000;
    stats.groupCpuMs[g] += counts.cpuSeconds[g] * 1000;
    stats.groupTriangles[g] += counts.triangles[g];
  }
  // Added once the pass is done, so a mirror camera drawn from a hook is recorded before the
  // camera that saw it.
  records.push_back(std::move(record));
}

void Renderer::endOfFrame() {
  if (!backend_->drawsFrames()) return;
  // With no camera drawn, the frame is still opened here, so that widgets appear and endFrame()
  // has its beginFrame().
  beginFrameIfNeeded();
  const BackendCounts ui = backend_->drawUi(ui_, width(), height(), bool(groupOf_));
  for (const UiDrawList& l : ui_) stats_.uiCommands += int(l.commands.size());
  stats_.drawCalls += ui.drawCalls;
  stats_.uiMs += ui.seconds[0] * 1000;
  stats_.uiCpuMs += ui.cpuSeconds[0] * 1000;
  ui_.clear();
  backend_->endFrame();
  frameOpen_ = false;
  // Readers see the finished frame through the last* members while the next one accumulates from
  // zero.
  lastStats_ = stats_;
  stats_ = {};
  lastCameras_ = std::move(cameraRecords_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  cameraRecords_.clear();
}

void Renderer::sceneSwitched() {
  // Only the new scene's look stays (scenes that are gone may leave their address to new ones).
  const Scene* active = Engine::current().scenes().activeScene();
  std::erase_if(looks_, [&](const SceneLook& l) { return l.scene != active; });
  // Drops what the old scene may have left set or queued. The camera, drawable and light lists are
  // not touched here; components leave those through the remove calls.
  invertCulling_ = false;
  current_ = {};
  ui_.clear();
}

std::optional<PixelImage> Renderer::readFramebuffer() { return backend_->readFramebuffer(); }

bool Renderer::saveScreenshot(const std::filesystem::path& path) {
  std::optional<PixelImage> image = readFramebuffer();
  if (!image) {
    spdlog::error("cannot save a screenshot to {}: the {} renderer draws no pixels", path.string(),
                  isNull() ? "null" : "current");
    return false;
  }
  return writePng(path, *image);
}

}  // namespace engine
