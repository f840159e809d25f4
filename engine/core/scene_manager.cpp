/*
 * Holds at most one requested switch and carries it out in endOfFrame(). loadScene() and
 * loadSceneAsync() only record the request; then build() fills a scene that is not yet live, and
 * activate() destroys the old scene, installs the new one and wakes its roots. A plain load does
 * both in one call of endOfFrame(), a background load needs at least two. The persistent scene
 * stands beside the active one and is not unloaded by a switch.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/lifecycle_internal.h"

namespace engine {

namespace {
// Handles, because the lifecycle handlers that run meanwhile may destroy roots.
std::vector<Handle> rootHandles(const Scene& scene) {
  std::vector<Handle> out;
  for (GameObject* root : scene.rootObjects()) out.push_back(root->handle());
  return out;
}
}  // namespace

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>(-1, "DontDestroyOnLoad")) {
  // This scene does not pass through activate(), so it is marked live here.
  persistent_->live_ = true;
}

SceneManager::~SceneManager() {
  // The active objects go first, while the persistent ones still exist. A background scene that
  // was built but not activated is simply dropped, as its objects never woke.
  unloadActive();
  if (pending_) pending_.reset();
  for (Handle h : rootHandles(*persistent_))
    if (auto* root = static_cast<GameObject*>(resolveHandle(h))) Lifecycle::destroyObjectNow(*root);
}

void SceneManager::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
  // Both lookups return the first match, so a second entry with the same key could not be reached
  // by it.
  VELKARO_ASSERT(!entry(buildIndex) && !entry(name), "registerScene(): build index and name must be unique");
  table_.push_back({buildIndex, std::move(name), std::move(builder)});
}

// The result points into table_ and holds only until the next registerScene(), which may move the
// entries.
const SceneManager::Entry* SceneManager::entry(int buildIndex) const {
  for (const Entry& e : table_)
    if (e.buildIndex == buildIndex) return &e;
  return nullptr;
}

const SceneManager::Entry* SceneManager::entry(std::string_view name) const {
  for (const Entry& e : table_)
    if (e.name == name) return &e;
  return nullptr;
}

bool SceneManager::hasScene(int buildIndex) const { return entry(buildIndex) != nullptr; }
bool SceneManager::hasScene(std::string_view name) const { return entry(name) != nullptr; }
std::optional<int> SceneManager::buildIndexOf(std::string_view name) const {
  if (const Entry* e = entry(name)) return e->buildIndex;
  return std::nullopt;
}

std::string SceneManager::tableText() const {
  std::vector<const Entry*> sorted;
  for (const Entry& e : table_) sorted.push_back(&e);
  std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->buildIndex < b->buildIndex; });
  std::string text;
  for (const Entry* e : sorted) text += (text.empty() ? "" : ", ") + std::to_string(e->buildIndex) + " " + e->name;
  return text.empty() ? "none" : text;
}

void SceneManager::loadScene(int buildIndex) {
  if (!entry(buildIndex)) {
    spdlog::error("scene {} is not in the scene table; nothing loaded", buildIndex);
    return;
  }
  // This replaces any earlier request, including a background scene that is already built: the
  // last request before the switch wins.
  pending_ = Pending{buildIndex, nullptr, nullptr};
}

void SceneManager::loadScene(std::string_view name) {
  if (const Entry* e = entry(name))
    loadScene(e->buildIndex);
  else
    spdlog::error("scene '{}' is not in the scene table; nothing loaded", name);
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  if (!entry(buildIndex)) {
    spdlog::error("scene {} is not in the scene table; nothing loaded", buildIndex);
    // The operation comes back finished, so code that waits for isDone() does not wait forever on
    // an unknown scene.
    op->done_ = true;
    op->progress_ = 1.0f;
    return op;
  }
  pending_ = Pending{buildIndex, op, nullptr};
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
  if (const Entry* e = entry(name)) return loadSceneAsync(e->buildIndex);
  spdlog::error("scene '{}' is not in the scene table; nothing loaded", name);
  auto op = std::make_shared<AsyncOperation>();
  op->done_ = true;
  op->progress_ = 1.0f;
  return op;
}

void SceneManager::loadSceneNow(int buildIndex) {
  Engine::Scope current(engine_);
  loadScene(buildIndex);
  if (pending_) {
    activate(build(*entry(buildIndex)));
    pending_.reset();
  }
}

void SceneManager::loadSceneNow(std::string_view name) {
  if (const Entry* e = entry(name))
    loadSceneNow(e->buildIndex);
  else
    spdlog::error("scene '{}' is not in the scene table; nothing loaded", name);
}

Scene& SceneManager::targetScene() {
  if (building_) return *building_;
  if (!active_) {
    // Objects made before any scene loaded go to an untitled scene.
    active_ = std::make_unique<Scene>(-1, "");
    active_->live_ = true;
  }
  return *active_;
}

void SceneManager::dontDestroyOnLoad(GameObject* object) {
  // The whole tree moves, starting from its root, even when a deep child is passed. Null is
  // ignored.
  if (object) Scene::moveSubtree(*object->transform()->root()->gameObject(), *persistent_);
}

std::unique_ptr<Scene> SceneManager::build(const Entry& e) {
  auto scene = std::make_unique<Scene>(e.buildIndex, e.name);
  // While this is set, targetScene() sends new objects to the scene being built, although the old
  // one is still active.
  building_ = scene.get();
  e.builder(*scene);
  building_ = nullptr;
  return scene;
}

void SceneManager::unloadActive() {
  if (!active_) return;
  // A root already destroyed by an earlier root's handler no longer resolves and is skipped.
  // active_ stays set until all roots are done, so handlers still see the old scene.
  for (Handle h : rootHandles(*active_))
    if (auto* root = static_cast<GameObject*>(resolveHandle(h))) Lifecycle::destroyObjectNow(*root);
  active_.reset();
}

void SceneManager::activate(std::unique_ptr<Scene> scene) {
  unloadActive();
  // Set before anything wakes, so handlers that create objects or ask for the active scene get the
  // new one.
  active_ = std::move(scene);
  active_->live_ = true;
  // Awake and enable in creation order, root by root.
  for (Handle h : rootHandles(*active_))
    if (auto* root = static_cast<GameObject*>(resolveHandle(h)); root && root->activeInHierarchy())
      Lifecycle::activateSubtree(*root);
  engine_.notifySceneSwitched();
}

void SceneManager::endOfFrame() {
  if (!pending_) return;
  if (!pending_->operation) {
    int index = pending_->buildIndex;
    // Cleared first, so a load requested by the builder or by a waking object is kept for the next
    // call.
    pending_.reset();
    // The builder runs before activate() is entered, so the old scene still exists while the new
    // one is made.
    activate(build(*entry(index)));
    return;
  }
  // A background load: built this frame, active at a later frame's end once allowed.
  Pending& p = *pending_;
  if (!p.built) {
    p.built = build(*entry(p.buildIndex));
    p.operation->progress_ = 0.9f;
    // Activation waits for a later call even if it is already allowed: built at the end of frame
    // 10, active at the end of frame 11 at the earliest.
    return;
  }
  if (!p.operation->allowSceneActivation) return;
  // The operation and the scene are taken out before the reset, since p refers into pending_.
  // Handlers run by activate() may then store a new request there.
  auto op = p.operation;
  auto built = std::move(p.built);
  pending_.reset();
  activate(std::move(built));
  op->progress_ = 1.0f;
  op->done_ = true;
}

int activeSceneIndex() { return Engine::current().scenes().activeBuildIndex(); }
std::string activeSceneName() { return Engine::current().scenes().activeName(); }

}  // namespace engine
