/*
 * Drives a game's frames and decides when objects start, get copied and die. frameMicros runs the
 * phases in a fixed order; starts and ordinary destruction are queued for it, with pendingStarts_
 * drained before the fixed steps and again before update, and marked objects deleted in the sweep
 * near the frame's end. The queues hold handles instead of pointers, because a handler can delete
 * an object before its turn comes. The current engine is a per-thread pointer that the
 * constructor, destructor and Scope set and restore, and the free functions at the end go through
 * it.
 */
#include "engine/core/engine.h"

#include <atomic>
#include <cmath>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/lifecycle_internal.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scheduler.h"
#include "engine/time/time_state.h"

namespace engine {

namespace {
// One pointer per thread, so engines on different threads do not replace each other as current.
thread_local Engine* currentEngine = nullptr;

// Puts the index in the high half and the generation in the low half: index 3, generation 2 gives
// 0x300000002 with a 64-bit size_t.
struct HandleHash {
  std::size_t operator()(Handle h) const { return (std::size_t(h.index) << 32) ^ h.generation; }
};
}  // namespace

// Numbers are shared by all engines of the process, so an engine's slots_ can hold nulls for types
// that only others have added. The counter is atomic because different types can be first used on
// different threads.
int detail::nextServiceSlot() {
  static std::atomic<int> next{0};
  return next++;
}

Engine::Engine(EngineConfig config)
    : config_(config),
      previous_(currentEngine),
      time_(std::make_unique<TimeState>(config.fixedStepMicros, config.maxFixedStepsPerFrame,
                                        config.maximumDeltaMicros)),
      scheduler_(std::make_unique<Scheduler>(*time_)),
      random_(config.seed) {
  // Set before the SceneManager is built, so anything its constructor does through current()
  // reaches this engine and not the previous one.
  currentEngine = this;
  scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
  // Another engine may be current by now; handlers run during the teardown must reach this one.
  currentEngine = this;
  scenes_.reset();  // every object hears its disable and destroy while the services still exist
  scheduler_->clear();
  while (!services_.empty()) {  // last added goes first; the others are still found meanwhile
    // Cleared before the service dies, so service<T>() returns null while its destructor runs. A
    // second service of a type has no slot to clear.
    if (services_.back().slot != kNoSlot) slots_[services_.back().slot] = nullptr;
    services_.pop_back();
  }
  systems_.clear();
  currentEngine = previous_;
}

Engine& Engine::current() {
  VELKARO_ASSERT(currentEngine, "no engine: create an engine::Engine before using the engine's facades");
  return *currentEngine;
}

Engine* Engine::currentOrNull() { return currentEngine; }

Engine::Scope::Scope(Engine& engine) : saved_(currentEngine) { currentEngine = &engine; }
Engine::Scope::~Scope() { currentEngine = saved_; }

std::int64_t Engine::frameIndex() const { return time_->frameIndex(); }

// Rounds to the nearest microsecond: 0.0166667 s becomes 16667.
void Engine::frame(double seconds) { frameMicros(std::int64_t(std::llround(seconds * 1e6))); }

void Engine::frameMicros(std::int64_t micros) {
  Scope current(*this);
  time_->beginFrame(micros);
  for (EngineSystem* s : systems_) s->pollInput();
  // runStep skips behaviours that have not started, so this pass lets those enabled since the last
  // frame join the first fixed step. The pass before update does the same for those queued
  // meanwhile.
  runPendingStarts();
  while (time_->beginFixedStep()) {
    runStep(&Behaviour::fixedUpdate);
    for (EngineSystem* s : systems_) s->physicsStep(time_->fixedDeltaTime());
    scheduler_->runAfterFixedStep();
    time_->endFixedStep();
  }
  runPendingStarts();
  runStep(&Behaviour::update);
  scheduler_->runDue();
  for (std::size_t i = 0; i < delayedDestroys_.size();) {
    if (delayedDestroys_[i].dueMicros <= time_->timeMicros()) {
      Handle h = delayedDestroys_[i].object;
      // The next entry slides into position i, so i stays put. Without a delay, destroy() only
      // marks and queues, which leaves this list alone and gets the object swept later in the same
      // frame.
      delayedDestroys_.erase(delayedDestroys_.begin() + std::ptrdiff_t(i));
      destroy(resolveHandle(h));
    } else {
      ++i;
    }
  }
  runStep(&Behaviour::lateUpdate);
  for (EngineSystem* s : systems_) s->render();
  for (EngineSystem* s : systems_) s->drawWidgets();
  scheduler_->runEndOfFrame();
  for (EngineSystem* s : systems_) s->endOfFrame();
  sweepDestroyed();
  scenes_->endOfFrame();
}

void Engine::runPendingStarts() {
  // Starts queued by these starts run on the next pass, as objects made in a frame do.
  std::vector<Handle> queue;
  queue.swap(pendingStarts_);
  // Resolved one at a time because an earlier start() can destroy a behaviour further down the
  // queue.
  for (Handle h : queue) {
    auto* b = static_cast<Behaviour*>(resolveHandle(h));
    if (!b) continue;
    // Cleared even when the start is put off, otherwise awakeAndEnable would never queue it again.
    b->startQueued_ = false;
    if (b->started_ || !b->isActiveAndEnabled()) continue;  // queued again when next enabled
    // Set before the call, so a start() that disables and re-enables its own behaviour is not
    // queued a second time.
    b->started_ = true;
    b->start();
  }
}

void Engine::runStep(void (Behaviour::*step)()) {
  // Behaviours added during the walk wait for the next step; removed ones leave holes.
  const std::size_t count = behaviours_.size();
  ++walking_;
  // Goes by index because registering a behaviour can reallocate the vector.
  for (std::size_t i = 0; i < count; ++i) {
    // enabledNotified_ is "active and enabled", kept on the behaviour itself so the walk never
    // touches the object: one cache line per behaviour.
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enabledNotified_ && !b->destroyPending()) (b->*step)();
  }
  --walking_;
  // Entries may move only after the outermost walk, since an outer one still counts by index. Live
  // ones slide down in order: [A, null, C] becomes [A, C], and C's slot goes from 2 to 1.
  if (walking_ == 0 && behaviourHoles_ > 0) {
    std::size_t out = 0;
    for (Behaviour* b : behaviours_)
      if (b) {
        b->engineSlot_ = int(out);
        behaviours_[out++] = b;
      }
    behaviours_.resize(out);
    behaviourHoles_ = 0;
  }
}

void Engine::registerBehaviour(Behaviour* b) {
  if (b->engineSlot_ >= 0) return;
  b->engineSlot_ = int(behaviours_.size());
  behaviours_.push_back(b);
}

// Leaves a null so a walk in progress keeps its positions. Slot -1 turns a repeat call into a
// no-op, which is needed because explicit destruction unregisters first and ~Behaviour then calls
// this again.
void Engine::unregisterBehaviour(Behaviour* b) {
  if (b->engineSlot_ < 0) return;
  behaviours_[std::size_t(b->engineSlot_)] = nullptr;
  b->engineSlot_ = -1;
  ++behaviourHoles_;
}

// Must run while the object still exists, as the services receive a reference to it.
void Engine::finishDestroy(Object* object) {
  for (EngineSystem* s : systems_) s->objectDestroyed(*object);
}

// A delayed request does not mark the object, so an immediate one can still overtake it. Asking
// for 1.5 s at time 2000000 gives a due time of 3500000. An object already marked is not queued
// twice.
void Engine::destroy(Object* object, float delaySeconds) {
  if (!object || object->destroyPending()) return;
  if (delaySeconds > 0.0f) {
    delayedDestroys_.push_back({object->handle(), time_->timeMicros() + std::int64_t(double(delaySeconds) * 1e6)});
    return;
  }
  ObjectAccess::markDestroyPending(*object);
  destroyQueue_.push_back(object->handle());
}

void Engine::destroyImmediate(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object))
    Lifecycle::destroyObjectNow(*go);
  else if (auto* c = dynamic_cast<Component*>(object))
    Lifecycle::destroyComponentNow(*c);
}

void Engine::sweepDestroyed() {
  // onDestroy handlers may destroy more; those go in this same sweep.
  while (!destroyQueue_.empty()) {
    std::vector<Handle> queue;
    queue.swap(destroyQueue_);
    // If a parent and its child are both queued, destroying the parent first leaves the child's
    // handle resolving to null, which destroyImmediate ignores.
    for (Handle h : queue) destroyImmediate(resolveHandle(h));
  }
  if (Scene* s = scenes_->activeScene()) s->compact();
  scenes_->persistentScene().compact();
}

namespace {

// Copies one object, then its children recursively, noting each source handle against its copy.
// The caller must hold a Lifecycle::Suspend, or attach() could awake components before the tree is
// complete.
void copyTree(const GameObject& source, Transform* parent, Scene& scene,
              std::unordered_map<Handle, Object*, HandleHash>& copies, GameObject*& root) {
  GameObject* copy = GameObject::create(source.name(), parent);
  if (!parent && &scene != copy->scene()) {
    // create() put it in the target scene already; nothing else to do.
  }
  if (!root) root = copy;
  copy->setTag(source.tag());
  copy->setLayer(source.layer());
  copy->setHideFlags(source.hideFlags());
  ObjectAccess::setActiveSelfQuiet(*copy, source.activeSelf());
  Transform* t = copy->transform();
  t->setLocalPositionAndRotation(source.transform()->localPosition(), source.transform()->localRotation());
  t->setLocalScale(source.transform()->localScale());
  copies[source.handle()] = copy;
  copies[source.transform()->handle()] = t;
  for (const auto& c : source.components()) {
    // The new object made its own transform already, and attach() refuses a second one.
    if (c.get() == source.transform() || c->destroyPending()) continue;
    Component* cc = copy->attach(c->clone());
    copies[c->handle()] = cc;
  }
  for (int i = 0; i < source.transform()->childCount(); ++i)
    copyTree(*source.transform()->getChild(i)->gameObject(), t, scene, copies, root);
}

}  // namespace

GameObject* Engine::instantiate(const GameObject& original, Transform* parent) {
  Scene& scene = parent ? *parent->gameObject()->scene() : scenes_->targetScene();
  GameObject* root = nullptr;
  {
    Lifecycle::Suspend suspend;
    std::unordered_map<Handle, Object*, HandleHash> copies;
    // Gathers the addresses of handles copied during cloning. A reference to something outside the
    // tree has no entry in copies and keeps its target.
    std::vector<Handle*> refs;
    detail::beginRefCopyRecording(refs);
    copyTree(original, parent, scene, copies, root);
    detail::endRefCopyRecording();
    // References into the copied tree now point at the copies.
    for (Handle* h : refs)
      if (auto it = copies.find(*h); it != copies.end()) *h = it->second->handle();
    root->setName(original.name() + "(Clone)");
    // A copy under a parent keeps the template's local pose; at the root, its world pose.
    if (!parent) {
      root->transform()->setPositionAndRotation(original.transform()->position(), original.transform()->rotation());
    }
    // The active flags were copied without updating the hierarchy state, so it is worked out here
    // for the whole tree in one go.
    ObjectAccess::refreshActive(*root);
  }
  // Has to come after the Suspend has ended; while one is still held, activateSubtree returns at
  // once.
  if (root->activeInHierarchy()) Lifecycle::activateSubtree(*root);
  return root;
}

// The outer Suspend makes the inner call's activation do nothing: the depth goes 1, 2, back to 1.
// Only after it drops to 0 does the activation below awake the copy.
GameObject* Engine::instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  GameObject* root = nullptr;
  {
    // Placed before anything awakes, so awake sees the final pose.
    Lifecycle::Suspend suspend;
    root = instantiate(original, parent);
    root->transform()->setPositionAndRotation(position, rotation);
  }
  if (root->activeInHierarchy()) Lifecycle::activateSubtree(*root);
  return root;
}

// Unlike runStep, this also reaches behaviours whose start() is still waiting. Those registered by
// a handler during the loop lie beyond n and miss the event.
void Engine::applicationPause(bool paused) {
  Scope current(*this);
  paused_ = paused;
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i)
    if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) b->onApplicationPause(paused);
  for (EngineSystem* s : systems_) s->applicationPause(paused);
}

void Engine::applicationFocus(bool focused) {
  Scope current(*this);
  focused_ = focused;
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i)
    if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) b->onApplicationFocus(focused);
}

// Handlers run at most once per engine, however often quit is announced.
void Engine::applicationQuit() {
  Scope current(*this);
  if (quitDispatched_) return;
  quitDispatched_ = true;
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i)
    if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) b->onApplicationQuit();
  for (EngineSystem* s : systems_) s->applicationQuit();
}

void destroy(Object* object, float delaySeconds) { Engine::current().destroy(object, delaySeconds); }
void destroyImmediate(Object* object) { Engine::current().destroyImmediate(object); }
GameObject* instantiate(const GameObject& original, Transform* parent) {
  return Engine::current().instantiate(original, parent);
}
GameObject* instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  return Engine::current().instantiate(original, position, rotation, parent);
}
void dontDestroyOnLoad(GameObject* object) { Engine::current().scenes().dontDestroyOnLoad(object); }

}  // namespace engine
