/*
 * Holds the materials and meshes of drawn objects and turns them into draw calls. Materials and
 * meshes are shared until a caller asks for a changeable one, which replaces the shared object
 * with a private copy once. Enabled drawables are registered with the active renderer; collect()
 * then adds one draw per sub-mesh and material pair to the given context. The mesh filter and the
 * hook targets are cached as handles, so a destroyed component is noticed when its handle is
 * resolved.
 */
#include "engine/render/drawable.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/render_internal.h"
#include "engine/render/renderer.h"
#include "engine/core/time.h"

namespace engine {

// The copy shares the other's materials but owns none, so its first material() call clones instead
// of editing the original's.
Drawable::Drawable(const Drawable& other) : Behaviour(other), materials_(other.materials_), own_(other.materials_.size(), false) {}

void Drawable::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  // own_ runs parallel to materials_ and must keep the same length, since ownCopy() indexes both.
  own_.assign(materials_.size(), false);
}

void Drawable::setSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    own_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    own_[0] = false;
  }
}

std::shared_ptr<Material> Drawable::ownCopy(std::size_t index) {
  if (!own_[index]) {
    // An empty slot gets a default material, so the result is never null.
    materials_[index] = materials_[index] ? std::make_shared<Material>(*materials_[index]) : std::make_shared<Material>();
    own_[index] = true;
  }
  return materials_[index];
}

std::shared_ptr<Material> Drawable::material() {
  if (materials_.empty()) {
    materials_.push_back(nullptr);
    own_.push_back(false);
  }
  return ownCopy(0);
}

// Gives every slot its own copy; code that only reads should use sharedMaterials().
const std::vector<std::shared_ptr<Material>>& Drawable::materials() {
  for (std::size_t i = 0; i < materials_.size(); ++i) ownCopy(i);
  return materials_;
}

std::int64_t Drawable::currentFrame() {
  Engine* e = Engine::currentOrNull();
  return e ? e->frameIndex() : 0;
}

void Drawable::markVisible() { visibleFrame_ = currentFrame(); }

void Drawable::runRenderHooks() {
  const auto& components = gameObject()->components();
  const Component* last = components.empty() ? nullptr : components.back().get();
  // A changed count or last component triggers a rebuild; otherwise the cached handles save a
  // dynamic_cast per component.
  if (components.size() != hookListSize_ || last != hookListLast_) {
    hookTargets_.clear();
    for (const auto& c : components)
      if (dynamic_cast<Behaviour*>(c.get())) hookTargets_.push_back(c->handle());
    hookListSize_ = components.size();
    hookListLast_ = last;
  }
  for (std::size_t i = 0; i < hookTargets_.size(); ++i) {
    // Read through the handle each time: a hook may destroy its neighbours.
    auto* b = static_cast<Behaviour*>(resolveHandle(hookTargets_[i]));
    // The static_cast holds because only Behaviours were put in the list.
    if (b && !b->destroyPending() && b->isActiveAndEnabled()) b->onWillRenderObject();
  }
}

void Drawable::onEnable() {
  if (Renderer* r = Renderer::active()) r->addDrawable(*this);
}

void Drawable::onDisable() {
  if (Renderer* r = Renderer::active()) r->removeDrawable(*this);
}

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
  // Copies once, so edits do not reach other users of the shared mesh. A null mesh stays null and
  // unowned.
  if (mesh_ && !own_) {
    mesh_ = std::make_shared<Mesh>(*mesh_);
    own_ = true;
  }
  return mesh_;
}

const MeshFilter* MeshRenderer::filter() const {
  auto* cached = static_cast<const MeshFilter*>(resolveHandle(filter_));
  // The cached filter must still exist, sit on this same object and not be about to be destroyed;
  // otherwise it is looked up again.
  if (cached && cached->gameObject() == gameObject() && !cached->destroyPending()) return cached;
  const MeshFilter* found = getComponent<MeshFilter>();
  filter_ = found ? found->handle() : Handle{};
  return found;
}

Bounds MeshRenderer::worldBounds() const {
  const MeshFilter* filter = this->filter();
  // Without a mesh the bounds shrink to a point at the object's position.
  if (!filter || !filter->sharedMesh()) return {transform()->position(), Vector3::zero()};
  return transformBounds(transform()->localToWorldMatrix(), filter->sharedMesh()->bounds());
}

void MeshRenderer::collect(DrawContext& context) {
  const MeshFilter* filter = this->filter();
  if (!filter || !filter->sharedMesh() || sharedMaterials().empty()) return;
  const Matrix4x4& model = transform()->localToWorldMatrix();
  const Vector3 centre = model.multiplyPoint3x4(filter->sharedMesh()->bounds().center);
  const float reach = filter->farDistance() * lodDistanceScale(context.quality);
  // Compares squares to avoid a root: a far distance of 20 with a scale of 1.5 gives a reach of
  // 30, tested against 900. Orthographic views keep the full mesh, as distance does not change its
  // size there.
  const bool far = filter->farMesh() && !context.view.orthographic &&
                   (centre - context.view.position).sqrMagnitude() > reach * reach;
  const std::shared_ptr<Mesh>& mesh = far ? filter->farMesh() : filter->sharedMesh();
  const int subMeshes = mesh->subMeshCount();
  // Reads the shared list, since materials() would clone every material just by drawing.
  const auto& mats = sharedMaterials();
  // Extra materials draw the last sub-mesh again (an outline pass); extra sub-meshes take
  // the last material.
  const int draws = std::max(subMeshes, int(mats.size()));
  // Two sub-meshes with three materials draw as (0, 0), (1, 1), (1, 2); three sub-meshes with one
  // material all use material 0.
  for (int i = 0; i < draws; ++i) {
    const auto& m = mats[std::size_t(std::min(i, int(mats.size()) - 1))];
    // A null material skips only its own draw.
    if (m) context.add(mesh, std::min(i, subMeshes - 1), m, model, centre);
  }
}

}  // namespace engine
