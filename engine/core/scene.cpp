/*
 * Keeps a scene's objects in creation order, each object remembering its own slot so that it can
 * be taken out without a search, and keeps the parentless transforms in a second list. Taking an
 * object out leaves a null slot, so the slots of the others stay valid until compact() closes the
 * gaps. A move between scenes is a release() from one followed by an adopt() into the other.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

Scene::Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
  // Objects still here were never live (a built scene dropped before activation) or the engine is
  // going down; their lifecycle has run. Children go before their parents.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) it->reset();
}

void Scene::adopt(std::unique_ptr<GameObject> object) {
  object->scene_ = this;
  object->sceneSlot_ = objects_.size();
  if (!object->transform()->parent()) roots_.push_back(object->transform());
  objects_.push_back(std::move(object));
}

std::unique_ptr<GameObject> Scene::release(GameObject* object) {
  // The slot is checked against the scene and the slot's content, so an object held elsewhere
  // gives null.
  std::size_t slot = object->sceneSlot_;
  if (object->scene_ != this || slot >= objects_.size() || objects_[slot].get() != object) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
  ++emptySlots_;
  if (!owned->transform()->parent()) removeRoot(owned->transform());
  owned->scene_ = nullptr;
  return owned;
}

void Scene::addRoot(Transform* t) { roots_.push_back(t); }

void Scene::removeRoot(Transform* t) { roots_.erase(std::remove(roots_.begin(), roots_.end(), t), roots_.end()); }

void Scene::compact() {
  if (emptySlots_ == 0) return;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  // With slots A, null, B, B moves from 2 to 1. Without the new number release() would find slot 2
  // out of range and return null.
  for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->sceneSlot_ = i;
  emptySlots_ = 0;
}

std::vector<GameObject*> Scene::rootObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (Transform* t : roots_) out.push_back(t->gameObject());
  return out;
}

GameObject* Scene::find(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (Transform* t : roots_) {
    if (t->gameObject()->name() != rootName) continue;
    if (slash == std::string_view::npos) return t->gameObject();
    // Root names may repeat: when this root has no such descendant, the next root of that name is
    // tried.
    if (Transform* found = t->find(path.substr(slash + 1))) return found->gameObject();
  }
  return nullptr;
}

void Scene::moveSubtree(GameObject& root, Scene& to) {
  Scene* from = root.scene();
  if (!from || from == &to) return;
  std::vector<GameObject*> subtree;
  root.visitSubtree(true, [&](const GameObject& o) {
    subtree.push_back(const_cast<GameObject*>(&o));
    return true;
  });
  for (GameObject* o : subtree) to.adopt(from->release(o));
}

std::size_t Scene::objectCount() const { return objects_.size() - emptySlots_; }

}  // namespace engine
