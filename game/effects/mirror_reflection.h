// MirrorReflection: turns a flat object into a planar mirror (a showroom floor, a puddle). Each
// time a camera is about to draw the object, it renders the scene a second time from that
// camera's mirror image through the object's plane (through its origin, normal its local up),
// with the plane as the oblique near clip plane, into one texture that it hands the object's
// materials as "_ReflectionTex" (Material::mirror shows it).
//
// - One reflection camera per viewing camera ("Mirror Refl Camera id<mirror> for <camera>"),
//   hidden and never saved, disabled: it draws only from here. The one texture ("__MirrorReflection"
//   and the mirror's id, 256 x 256 by default) is drawn again for each viewing camera, just
//   before that camera draws the mirror. Both are made when first needed and destroyed when the
//   mirror is disabled; a new m_TextureSize replaces the texture at the next render.
// - Layer 4 is never reflected, whatever m_ReflectLayers says. With m_DisablePixelLights the
//   reflection is lit per vertex (no per-pixel lights), and the count is put back afterwards.
// - A mirror met while any mirror renders its reflection is not rendered again: it shows the
//   texture it already has (s_InsideRendering).
// - A texture size outside 1..4096 is logged once and renders nothing; the mirror keeps the
//   texture it had.
// Headless runs draw no camera, so no render hook runs and the mirror does nothing; on the low
// quality preset (software rendering) the mirror renders no reflection either.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/value.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "game/state/process_values.h"

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

namespace game {

// One entry of the mirror's camera table: a viewing camera and the reflection camera made for it.
struct ReflectionCameraEntry {
  engine::Ref<engine::Camera> viewer;
  engine::Ref<engine::Camera> reflection;
};

class MirrorReflection : public engine::Behaviour {
  VELKARO_COMPONENT(MirrorReflection)
public:
  MirrorReflection() = default;
  // A copy (an instantiated template) takes the settings; it makes its own cameras and texture.
  MirrorReflection(const MirrorReflection& other);

  static constexpr int kMaxTextureSize = 4096;

  bool m_DisablePixelLights = true;
  int m_TextureSize = 256;
  float m_ClipPlaneOffset = 0.07f;
  int m_ReflectLayers = -1;  // a layer mask: all layers

  // What the mirror makes and keeps for itself (readable by name).
  std::vector<ReflectionCameraEntry> m_ReflectionCameras;
  std::shared_ptr<engine::RenderTexture> m_ReflectionTexture;
  int m_OldReflectionTextureSize = 0;
  VELKARO_PROCESS_VALUE(MirrorReflection, bool, s_InsideRendering, false);  // while any mirror renders

  // The render hook and the clean-up, also by name.
  void onWillRenderObject() override;
  void onDisable() override;

  // The texture, made or remade for m_TextureSize, and the reflection camera for a viewing camera.
  engine::Camera* CreateMirrorObjects(engine::Camera* currentCamera);
  // Clear mode, background, sky, clip distances and projection of src, copied to dest.
  static void UpdateCameraModes(engine::Camera* src, engine::Camera* dest);
  // The reflection through the plane a·x + b·y + c·z + d = 0 ((a, b, c) of unit length).
  static void CalculateReflectionMatrix(engine::Matrix4x4& reflectionMat, engine::Vector4 plane);
  // The plane through pos (moved by m_ClipPlaneOffset along normal) in the camera's view space.
  engine::Vector4 CameraSpacePlane(engine::Camera* cam, engine::Vector3 pos, engine::Vector3 normal, float sideSign) const;

private:
  // False (logged once) for a size no render texture is made with.
  bool textureSizeUsable() const;
};

}  // namespace game

template <> struct engine::ValueTraits<game::ReflectionCameraEntry> : engine::RecordTraits<game::ReflectionCameraEntry> {
  static constexpr auto members = std::tuple{recordMember("viewer", &game::ReflectionCameraEntry::viewer),
                                             recordMember("reflection", &game::ReflectionCameraEntry::reflection)};
};
