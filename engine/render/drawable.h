// Drawable: the base of every component a camera draws (MeshRenderer, TerrainRenderer,
// ParticleSystem, LensFlare). It holds the material list, the enabled flag and the world
// bounds cameras cull with; its object's layer decides which cameras see it.
//
// Materials are shared: sharedMaterial() is the one other renderers may hold too. material()
// gives this renderer its own copy the first time it is called, so tinting one car never
// tints another. A copied renderer (an instantiated template) starts sharing again.
//
// MeshFilter holds the mesh a MeshRenderer on the same object draws, with the same rule:
// sharedMesh() is shared, mesh() is this holder's own copy (made on first call). It may also hold
// a far mesh: a cheaper one with the same sub-meshes, drawn when the mesh's centre is farther
// from the camera than the far distance (scaled by the preset: lodDistanceScale, half on low).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

struct DrawContext;

class Drawable : public Behaviour {
public:
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // The first material (null when there is none).
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void setSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own copy of the first material (a default lit one when there is none).
  std::shared_ptr<Material> material();
  // This renderer's own copies of every material.
  const std::vector<std::shared_ptr<Material>>& materials();

  virtual Bounds worldBounds() const = 0;
  // Some camera drew it last frame.
  bool isVisible() const { return visibleFrame_ >= 0 && visibleFrame_ + 1 >= currentFrame(); }

  // For the renderer: adds this drawable's draws for one camera.
  virtual void collect(DrawContext& context) = 0;
  void markVisible();
  // The enabled behaviours of this object hear that a camera is about to draw it.
  void runRenderHooks();

protected:
  Drawable() = default;
  Drawable(const Drawable& other);
  void onEnable() override;
  void onDisable() override;

private:
  static std::int64_t currentFrame();
  std::shared_ptr<Material> ownCopy(std::size_t index);

  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> own_;
  std::int64_t visibleFrame_ = -1;
  // The object's behaviours, found again when its component list changes.
  std::vector<Handle> hookTargets_;
  const Component* hookListLast_ = nullptr;
  std::size_t hookListSize_ = 0;
};

class MeshFilter final : public Component {
  VELKARO_COMPONENT(MeshFilter)
public:
  MeshFilter() = default;
  explicit MeshFilter(std::shared_ptr<Mesh> mesh) : mesh_(std::move(mesh)) {}
  MeshFilter(const MeshFilter& other) : Component(other), mesh_(other.mesh_), far_(other.far_), farDistance_(other.farDistance_) {}

  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void setSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh), own_ = false; }
  // This holder's own copy, made on the first call (null when there is no mesh).
  const std::shared_ptr<Mesh>& mesh();
  // Takes `mesh` as this holder's own.
  void setMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh), own_ = true; }

  const std::shared_ptr<Mesh>& farMesh() const { return far_; }
  float farDistance() const { return farDistance_; }
  // Null: the mesh at every distance.
  void setFarMesh(std::shared_ptr<Mesh> mesh, float distance) { far_ = std::move(mesh), farDistance_ = distance; }

private:
  std::shared_ptr<Mesh> mesh_, far_;
  float farDistance_ = 0;
  bool own_ = false;
};

class MeshRenderer final : public Drawable {
  VELKARO_COMPONENT(MeshRenderer)
public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Material> material) { setSharedMaterial(std::move(material)); }
  MeshRenderer(const MeshRenderer&) = default;

  Bounds worldBounds() const override;
  void collect(DrawContext& context) override;

private:
  const MeshFilter* filter() const;
  mutable Handle filter_;
};

}  // namespace engine
