/*
 * Renders a planar reflection from inside the render hook of the mirrored object. The hook gets a
 * texture and a helper camera from CreateMirrorObjects, copies the viewer's settings to that
 * camera, gives it a mirrored view matrix and a projection clipped at the mirror plane, renders,
 * and passes the texture to the materials. Pixel light count, culling direction and
 * s_InsideRendering are shared state that the hook changes and puts back before it returns.
 * onDisable releases the texture and cameras, and the next render makes them again.
 */
#include "game/effects/mirror_reflection.h"

#include <spdlog/spdlog.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/lens_flare.h"
#include "engine/render/renderer.h"
#include "engine/render/skybox.h"
#include "engine/render/texture.h"

namespace game {

using engine::Camera;
using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;

// The texture, the camera table and the old size keep their defaults in the copy. Sharing them
// would let one mirror's onDisable destroy cameras the other still uses.
MirrorReflection::MirrorReflection(const MirrorReflection& other)
    : Behaviour(other),
      m_DisablePixelLights(other.m_DisablePixelLights),
      m_TextureSize(other.m_TextureSize),
      m_ClipPlaneOffset(other.m_ClipPlaneOffset),
      m_ReflectLayers(other.m_ReflectLayers) {}

bool MirrorReflection::textureSizeUsable() const {
  if (m_TextureSize >= 1 && m_TextureSize <= kMaxTextureSize) return true;
  // The instance id in the key gives each mirror its own single warning.
  engine::logOnce("mirror.size." + std::to_string(instanceId()), spdlog::level::warn,
                  "mirror '" + gameObject()->name() + "' has a texture size of " + std::to_string(m_TextureSize) +
                      ", outside 1.." + std::to_string(kMaxTextureSize) + ": it shows no new reflection");
  return false;
}

void MirrorReflection::onWillRenderObject() {
  auto* rend = getComponent<engine::Drawable>();
  if (!enabled() || !rend || !rend->sharedMaterial() || !rend->enabled()) return;
  Camera* cam = Camera::current();
  engine::Renderer* renderer = engine::Renderer::active();
  if (!cam || !renderer) return;
  // The low preset draws no second pass: the mirror shows its own tint.
  if (renderer->quality() == engine::RenderQuality::Low) return;
  // The flag is shared by all mirrors, so a mirror seen by a reflection camera stops here, and two
  // facing mirrors can't recurse without end.
  if (s_InsideRendering) return;
  if (!textureSizeUsable()) return;
  // Set only after the checks above have passed. A return added between here and the end must
  // clear the flag and undo the light count and culling changes, or no mirror would render again.
  s_InsideRendering = true;

  Camera* reflectionCamera = CreateMirrorObjects(cam);
  const Vector3 pos = transform()->position();
  const Vector3 normal = transform()->up();
  const int oldPixelLightCount = engine::QualitySettings::pixelLightCount();
  if (m_DisablePixelLights) engine::QualitySettings::setPixelLightCount(0);
  UpdateCameraModes(cam, reflectionCamera);

  // The plane satisfies dot(normal, p) + d = 0. Subtracting the offset shifts it along the normal:
  // a floor at height 2 with an offset of 0.07 gives d = -2.07, so the plane lies at height 2.07.
  const float d = -Vector3::dot(normal, pos) - m_ClipPlaneOffset;
  const Vector4 reflectionPlane{normal.x, normal.y, normal.z, d};
  Matrix4x4 reflection;  // the zero matrix, filled next
  CalculateReflectionMatrix(reflection, reflectionPlane);
  const Vector3 oldpos = cam->transform()->position();
  const Vector3 newpos = reflection.multiplyPoint(oldpos);
  // World points are mirrored first and then taken into the viewer's view space. This must come
  // before CameraSpacePlane, which reads the matrix back from the reflection camera.
  reflectionCamera->setWorldToCameraMatrix(cam->worldToCameraMatrix() * reflection);
  const Vector4 clipPlane = CameraSpacePlane(reflectionCamera, pos, normal, 1.0f);
  // The near plane is replaced by the mirror plane, so things behind the mirror don't get into the
  // reflection.
  reflectionCamera->setProjectionMatrix(cam->calculateObliqueMatrix(clipPlane));
  // Clears bit 4 of the mask: the default -1 becomes 0xFFFFFFEF.
  reflectionCamera->setCullingMask(std::uint32_t(m_ReflectLayers) & ~(1u << 4));
  reflectionCamera->setTargetTexture(m_ReflectionTexture);

  // A reflection turns every triangle's winding round.
  renderer->setInvertCulling(true);
  reflectionCamera->transform()->setPosition(newpos);
  const Vector3 euler = cam->transform()->eulerAngles();
  reflectionCamera->transform()->setEulerAngles({0, euler.y, euler.z});
  reflectionCamera->render();
  reflectionCamera->transform()->setPosition(oldpos);
  renderer->setInvertCulling(false);

  // Materials without the property are left alone, and empty material slots are skipped.
  for (const auto& material : rend->sharedMaterials())
    if (material && material->hasProperty("_ReflectionTex")) material->setTexture("_ReflectionTex", m_ReflectionTexture);
  if (m_DisablePixelLights) engine::QualitySettings::setPixelLightCount(oldPixelLightCount);
  s_InsideRendering = false;
}

void MirrorReflection::onDisable() {
  // A material is cleared only if it still holds this mirror's texture, so one that another mirror
  // has set on a shared material stays.
  if (m_ReflectionTexture) {
    // The materials let go of it too, so the texture is gone now, not when they are.
    if (auto* rend = getComponent<engine::Drawable>())
      for (const auto& material : rend->sharedMaterials())
        if (material && material->getTexture("_ReflectionTex") == m_ReflectionTexture) material->setTexture("_ReflectionTex", nullptr);
    m_ReflectionTexture.reset();
  }
  // A scene load may already have destroyed some of these cameras; their refs give null and are
  // passed over.
  for (const ReflectionCameraEntry& entry : m_ReflectionCameras)
    if (Camera* camera = entry.reflection.get()) engine::destroyImmediate(camera->gameObject());
  m_ReflectionCameras.clear();
}

Camera* MirrorReflection::CreateMirrorObjects(Camera* currentCamera) {
  // The size is checked here too because this method can also be called by name. With an unusable
  // size the old texture stays in place.
  if ((!m_ReflectionTexture || m_OldReflectionTextureSize != m_TextureSize) && textureSizeUsable()) {
    m_ReflectionTexture.reset();
    auto texture = std::make_shared<engine::RenderTexture>(m_TextureSize, m_TextureSize, 16);
    texture->setName("__MirrorReflection" + std::to_string(instanceId()));
    texture->setWrapMode(engine::WrapMode::Clamp);
    texture->setFilterMode(engine::FilterMode::Bilinear);
    m_ReflectionTexture = std::move(texture);
    m_OldReflectionTextureSize = m_TextureSize;
  }
  if (!currentCamera) return nullptr;
  // Reflection cameras a scene load took away are made again.
  std::erase_if(m_ReflectionCameras, [](const ReflectionCameraEntry& e) { return !e.reflection; });
  // One reflection camera is kept per viewer, so a second view of the same mirror doesn't
  // overwrite the first one's settings.
  for (const ReflectionCameraEntry& entry : m_ReflectionCameras)
    if (entry.viewer.get() == currentCamera) return entry.reflection.get();

  engine::GameObject* go = engine::GameObject::create("Mirror Refl Camera id" + std::to_string(instanceId()) + " for " +
                                                      std::to_string(currentCamera->instanceId()));
  auto* reflectionCamera = go->addComponent<Camera>();
  go->addComponent<engine::Skybox>();
  // Disabled so that the engine doesn't draw it as an ordinary camera; the hook calls render()
  // itself.
  reflectionCamera->setEnabled(false);
  go->transform()->setPositionAndRotation(transform()->position(), transform()->rotation());
  go->addComponent<engine::FlareLayer>();
  go->setHideFlags(engine::HideFlags::HideInHierarchy | engine::HideFlags::DontSave);
  m_ReflectionCameras.push_back({currentCamera, reflectionCamera});
  return reflectionCamera;
}

void MirrorReflection::UpdateCameraModes(Camera* src, Camera* dest) {
  if (!dest || !src) return;
  dest->setClearFlags(src->clearFlags());
  dest->setBackgroundColor(src->backgroundColor());
  if (src->clearFlags() == engine::CameraClearFlags::Skybox) {
    const auto* sky = src->getComponent<engine::Skybox>();
    auto* mysky = dest->getComponent<engine::Skybox>();
    if (mysky) {
      // The sky component is switched off when the viewer has no sky material of its own, so one
      // copied earlier doesn't linger.
      const bool copy = sky && sky->material;
      mysky->setEnabled(copy);
      if (copy) mysky->material = sky->material;
    }
  }
  dest->setFarClipPlane(src->farClipPlane());
  dest->setNearClipPlane(src->nearClipPlane());
  dest->setOrthographic(src->orthographic());
  dest->setFieldOfView(src->fieldOfView());
  dest->setAspect(src->aspect());
  dest->setOrthographicSize(src->orthographicSize());
}

// Builds I - 2nnᵀ with the translation -2dn in the last column. For the plane (0, 1, 0, -2.07),
// row 1 becomes (0, -1, 0, 4.14), so a point at height 5 lands at -0.86, as far below the plane as
// it was above. A normal that isn't of unit length would also scale the result.
void MirrorReflection::CalculateReflectionMatrix(Matrix4x4& reflectionMat, Vector4 plane) {
  const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
  reflectionMat(0, 0) = 1 - 2 * a * a;
  reflectionMat(0, 1) = -2 * a * b;
  reflectionMat(0, 2) = -2 * a * c;
  reflectionMat(0, 3) = -2 * d * a;
  reflectionMat(1, 0) = -2 * b * a;
  reflectionMat(1, 1) = 1 - 2 * b * b;
  reflectionMat(1, 2) = -2 * b * c;
  reflectionMat(1, 3) = -2 * d * b;
  reflectionMat(2, 0) = -2 * c * a;
  reflectionMat(2, 1) = -2 * c * b;
  reflectionMat(2, 2) = 1 - 2 * c * c;
  reflectionMat(2, 3) = -2 * d * c;
  reflectionMat(3, 0) = 0;
  reflectionMat(3, 1) = 0;
  reflectionMat(3, 2) = 0;
  reflectionMat(3, 3) = 1;
}

// Takes a point on the plane and the normal into view space and rebuilds the plane from them, with
// w = -dot(point, normal). The offset matches the one in the reflection plane, so both describe
// the same surface. sideSign -1 would flip which side is kept; a null camera gives the zero
// vector.
Vector4 MirrorReflection::CameraSpacePlane(Camera* cam, Vector3 pos, Vector3 normal, float sideSign) const {
  if (!cam) return {};
  const Vector3 offsetPos = pos + normal * m_ClipPlaneOffset;
  const Matrix4x4 m = cam->worldToCameraMatrix();
  const Vector3 cpos = m.multiplyPoint(offsetPos);
  const Vector3 cnormal = m.multiplyVector(normal).normalized() * sideSign;
  return {cnormal.x, cnormal.y, cnormal.z, -Vector3::dot(cpos, cnormal)};
}

namespace {
// By name the matrix goes in and comes back filled.
Matrix4x4 calculateReflectionMatrixByName(Matrix4x4 reflectionMat, Vector4 plane) {
  MirrorReflection::CalculateReflectionMatrix(reflectionMat, plane);
  return reflectionMat;
}
}  // namespace

VELKARO_REGISTER(MirrorReflection) {
  r.field("m_DisablePixelLights", &MirrorReflection::m_DisablePixelLights);
  r.field("m_TextureSize", &MirrorReflection::m_TextureSize);
  r.field("m_ClipPlaneOffset", &MirrorReflection::m_ClipPlaneOffset);
  r.field("m_ReflectLayers", &MirrorReflection::m_ReflectLayers);
  r.field("m_ReflectionCameras", &MirrorReflection::m_ReflectionCameras);
  r.field("m_ReflectionTexture", &MirrorReflection::m_ReflectionTexture);
  r.field("m_OldReflectionTextureSize", &MirrorReflection::m_OldReflectionTextureSize);
  r.op("OnWillRenderObject", &MirrorReflection::onWillRenderObject);
  r.op("OnDisable", &MirrorReflection::onDisable);
  r.op("CreateMirrorObjects", &MirrorReflection::CreateMirrorObjects);
  r.op("UpdateCameraModes", &MirrorReflection::UpdateCameraModes);
  r.op("CalculateReflectionMatrix", &calculateReflectionMatrixByName);
  r.op("CameraSpacePlane", &MirrorReflection::CameraSpacePlane);
}

}  // namespace game
