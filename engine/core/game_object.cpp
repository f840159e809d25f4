/*
 * Builds game objects and moves their components through awake, enable, disable and destroy.
 * Changes to the active or enabled flags, attaching and destruction all end up in Lifecycle, which
 * acts on a scene only while it is live, except for destruction. Per-component flags record what a
 * component has already been told, so onEnable and onDisable alternate and awake runs once.
 * Because handlers can change the tree, activation and destruction work on lists gathered
 * beforehand. Behaviours are registered with the engine just before awake, and their start() is
 * queued for the engine to run later.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/lifecycle_internal.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scheduler.h"

namespace engine {

namespace {
// A depth instead of a flag, so an inner Suspend that ends does not release an outer one.
int suspendDepth = 0;
}

// ---- Component and Behaviour ----

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
  return gameObject_ && gameObject_->activeInHierarchy() && isEnabledSelf() && !destroyPending();
}

bool Component::compareTag(std::string_view tag) const { return gameObject_ && gameObject_->compareTag(tag); }

// Tolerates having no engine, since a behaviour can be deleted after its engine or without one.
// After an explicit destruction the slot is already -1 and the unregister call does nothing.
Behaviour::~Behaviour() {
  if (Engine* engine = Engine::currentOrNull()) {
    engine->scheduler().dropOwner(*this);
    engine->unregisterBehaviour(this);
  }
}

// Setting the same value fires no handler. A real change needs an owning object, because the
// lifecycle reads its scene.
void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Lifecycle::behaviourEnabledChanged(*this);
}

void Behaviour::invoke(std::string_view operation, float delaySeconds) {
  Engine::current().scheduler().invoke(*this, operation, delaySeconds);
}
void Behaviour::invokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds) {
  Engine::current().scheduler().invoke(*this, operation, delaySeconds, repeatSeconds);
}
void Behaviour::cancelInvoke() { Engine::current().scheduler().cancelInvoke(*this); }
void Behaviour::cancelInvoke(std::string_view operation) {
  Engine::current().scheduler().cancelInvoke(*this, operation);
}
bool Behaviour::isInvoking(std::string_view operation) const {
  return Engine::current().scheduler().isInvoking(*this, operation);
}
// The behaviour is the routine's owner: deactivating its object or destroying it ends the routine,
// whereas setEnabled(false) makes no call to stop it.
RoutineId Behaviour::startRoutine(Routine routine) {
  return Engine::current().scheduler().startRoutine(*this, std::move(routine));
}
void Behaviour::stopRoutine(RoutineId id) { Engine::current().scheduler().stopRoutine(id); }
void Behaviour::stopAllRoutines() { Engine::current().scheduler().stopRoutines(*this); }

// ---- GameObject ----

GameObject::GameObject(std::string name) : Object(std::move(name)) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Components go in reverse order of addition; the transform last.
  while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::create(std::string name) { return create(std::move(name), nullptr); }

// The scene owns the result; the returned pointer does not. The object is adopted before it is
// parented, so it already has a scene when setParent runs.
GameObject* GameObject::create(std::string name, Transform* parent) {
  Scene& scene = parent ? *parent->gameObject()->scene() : Engine::current().scenes().targetScene();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* object = owned.get();
  scene.adopt(std::move(owned));
  if (parent) object->transform_->setParent(parent, false);
  return object;
}

void GameObject::setLayer(int layer) {
  VELKARO_ASSERT(layer >= 0 && layer < 32, "layers run 0 to 31");
  layer_ = layer;
}

GameObject* GameObject::parentObject() const {
  Transform* p = transform_->parent();
  return p ? p->gameObject() : nullptr;
}

// Sets flags only and calls no handler. The parent's value must already be right; going downwards,
// each child then reads its parent's fresh value.
void GameObject::refreshActiveInHierarchy() {
  GameObject* parent = parentObject();
  activeInHierarchy_ = activeSelf_ && (!parent || parent->activeInHierarchy_);
  for (Transform* child : transform_->children_) child->gameObject()->refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  bool wasActive = activeInHierarchy_;
  activeSelf_ = active;
  refreshActiveInHierarchy();
  // Under an inactive parent, setActive(true) changes activeSelf_ but leaves activeInHierarchy_
  // false, so nothing is notified. The object wakes later, when the parent is activated.
  if (wasActive == activeInHierarchy_) return;
  if (activeInHierarchy_)
    Lifecycle::activateSubtree(*this);
  else
    Lifecycle::deactivateSubtree(*this);
}

// Takes ownership. The component is linked and listed before the lifecycle hears of it, so its
// awake() can already use the object and find itself there.
Component* GameObject::attach(std::unique_ptr<Component> component) {
  VELKARO_ASSERT(component && !component->gameObject_, "attach(): a new component that belongs to no object");
  VELKARO_ASSERT(!dynamic_cast<Transform*>(component.get()), "an object has exactly one Transform");
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  Lifecycle::componentAttached(*c);
  return c;
}

// ---- Lifecycle ----

void ObjectAccess::markDestroyPending(Object& o) { o.destroyPending_ = true; }
// Leaves activeInHierarchy_ stale until refreshActive is called on the object or an ancestor.
void ObjectAccess::setActiveSelfQuiet(GameObject& o, bool active) { o.activeSelf_ = active; }
void ObjectAccess::refreshActive(GameObject& o) { o.refreshActiveInHierarchy(); }

bool sceneIsLive(const Scene* scene) { return scene && scene->live_; }

Lifecycle::Suspend::Suspend() { ++suspendDepth; }
Lifecycle::Suspend::~Suspend() { --suspendDepth; }
bool Lifecycle::suspended() { return suspendDepth > 0; }

// Awakes a component at most once, even a disabled one, then enables it if its own flag allows.
// Does nothing while the object is inactive; a later activation comes back here.
void Lifecycle::awakeAndEnable(Component& c) {
  GameObject* o = c.gameObject_;
  if (c.destroyPending() || !o->activeInHierarchy()) return;
  Engine& engine = Engine::current();
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!c.awoken_) {
    // Set before awake(), so an awake() that toggles its object off and on does not run a second
    // time.
    c.awoken_ = true;
    if (b) engine.registerBehaviour(b);
    c.awake();
    // awake may have deactivated the object or destroyed the component.
    if (c.destroyPending() || !o->activeInHierarchy()) return;
  }
  // If awake() itself led to a nested enable, enabledNotified_ is already set and onEnable is not
  // repeated.
  if (c.isEnabledSelf() && !c.enabledNotified_) {
    c.enabledNotified_ = true;
    c.onEnable();
    // start() is left to the engine's next runPendingStarts, and startQueued_ keeps a disable and
    // re-enable before then from queuing it twice.
    if (b && !b->started_ && !b->startQueued_) {
      b->startQueued_ = true;
      engine.pendingStarts_.push_back(b->handle());
    }
  }
}

// A component that never heard onEnable hears no onDisable. The flag drops first, so a nested
// disable stops here.
void Lifecycle::disable(Component& c) {
  if (!c.enabledNotified_) return;
  c.enabledNotified_ = false;
  c.onDisable();
}

// When suspended or in a scene still being built, the component waits for a later activateSubtree.
void Lifecycle::componentAttached(Component& c) {
  if (suspended() || !sceneIsLive(c.gameObject_->scene())) return;
  awakeAndEnable(c);
}

// Parents come before their children; destroyObjectNow reverses this list.
void Lifecycle::collectSubtree(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (int i = 0; i < o.transform()->childCount(); ++i) collectSubtree(*o.transform()->getChild(i)->gameObject(), out);
}

void Lifecycle::activateSubtree(GameObject& root) {
  if (suspended() || !sceneIsLive(root.scene())) return;
  std::vector<GameObject*> objects;
  collectSubtree(root, objects);
  // Handles, because an awake can destroy objects later in the list. The active check below is
  // repeated for each object since an earlier awake can also deactivate it.
  std::vector<Handle> handles;
  for (GameObject* o : objects) handles.push_back(o->handle());
  for (Handle h : handles) {
    auto* o = static_cast<GameObject*>(resolveHandle(h));
    if (!o || !o->activeInHierarchy()) continue;
    // Components added by an awake are handled by their own attach.
    std::vector<Handle> components;
    for (auto& c : o->components_) components.push_back(c->handle());
    for (Handle ch : components)
      if (auto* c = static_cast<Component*>(resolveHandle(ch))) awakeAndEnable(*c);
  }
}

void Lifecycle::deactivateSubtree(GameObject& root) {
  if (!sceneIsLive(root.scene())) return;
  std::vector<GameObject*> objects;
  collectSubtree(root, objects);
  Scheduler& scheduler = Engine::current().scheduler();
  for (GameObject* o : objects)
    for (auto& c : o->components_) {
      disable(*c);
      // Done for disabled behaviours too, as they may still own routines.
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) scheduler.stopRoutines(*b);
    }
}

// Under an inactive object only the flag changes, and the next activation reads it.
void Lifecycle::behaviourEnabledChanged(Behaviour& b) {
  if (!sceneIsLive(b.gameObject_->scene()) || !b.gameObject_->activeInHierarchy()) return;
  if (b.enabled_)
    awakeAndEnable(b);
  else
    disable(b);
}

void Lifecycle::destroyComponentNow(Component& c) {
  VELKARO_ASSERT(!dynamic_cast<Transform*>(&c), "a Transform goes with its object: destroy the GameObject");
  Engine& engine = Engine::current();
  disable(c);
  // A component that never awoke gets no onDestroy.
  if (c.awoken_) c.onDestroy();
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    // Comes after onDestroy, so anything that handler schedules on this behaviour is dropped as
    // well.
    engine.scheduler().dropOwner(*b);
    engine.unregisterBehaviour(b);
  }
  engine.finishDestroy(&c);
  GameObject* o = c.gameObject_;
  // Looked up only now because the handlers may have changed the list. The erase deletes c, so it
  // must be last.
  auto it = std::find_if(o->components_.begin(), o->components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != o->components_.end()) o->components_.erase(it);
}

// With a parent holding a transform, a body and a collider, and one child, the order is the
// child's components, then collider, body, transform. The root must belong to a scene, which hands
// over each object for deletion.
void Lifecycle::destroyObjectNow(GameObject& root) {
  Engine& engine = Engine::current();
  std::vector<GameObject*> objects;
  collectSubtree(root, objects);
  // Teardown runs the build backwards: children before their parents, an object's components
  // last-added first, so what hangs on a thing (colliders and wheels on a body) goes before it.
  // Nothing is deleted until every handler has run.
  std::reverse(objects.begin(), objects.end());
  // A snapshot: handlers may add components while we walk.
  std::vector<Component*> components;
  for (GameObject* o : objects)
    for (auto it = o->components_.rbegin(); it != o->components_.rend(); ++it) components.push_back(it->get());
  // The whole subtree is disabled before the first onDestroy, so those handlers find no component
  // still enabled unless another handler enables it.
  for (Component* c : components) disable(*c);
  for (Component* c : components) {
    if (c->awoken_) {
      // Cleared first, so a nested destruction of the same component does not call onDestroy
      // again.
      c->awoken_ = false;
      c->onDestroy();
    }
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      engine.scheduler().dropOwner(*b);
      engine.unregisterBehaviour(b);
    }
    engine.finishDestroy(c);
  }
  for (GameObject* o : objects) engine.finishDestroy(o);
  Scene* scene = root.scene();
  // The list is reversed, so children are deleted before their parents and root itself goes last.
  for (GameObject* o : objects) scene->release(o).reset();
}

}  // namespace engine
