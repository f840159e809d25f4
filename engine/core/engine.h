// Engine: the one owner of every service of a running game (time, scheduler, scenes, random
// numbers, and the services later modules add: prefs, physics, renderer, audio, input, ui).
// Game code reaches it through small facades that read Engine::current(); every test makes its own.
//
// One frame: poll input -> fixed steps (each: fixedUpdate of every behaviour, physics step and its
// contact events, routines waiting for the fixed step) -> update -> due delayed calls and routines
// -> lateUpdate -> render (render hooks) -> widgets -> end of frame (end-of-frame routines,
// deferred destruction, scene switch).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scheduler.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/time/time_state.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Object;
class Scene;
class SceneManager;
class Scheduler;
class TimeState;
class Transform;

// A service that takes part in the frame. Each hook runs in the order services were added.
class EngineSystem {
public:
  virtual ~EngineSystem() = default;
  virtual void pollInput() {}
  virtual void physicsStep(float /*stepSeconds*/) {}
  virtual void render() {}
  virtual void drawWidgets() {}
  virtual void endOfFrame() {}
  virtual void sceneSwitched() {}       // after a new scene became active
  virtual void applicationPause(bool /*paused*/) {}
  virtual void applicationQuit() {}     // after every behaviour had its quit event
  virtual void objectDestroyed(Object&) {}
};

namespace detail {
// Each service type's slot in every engine's table of services, handed out on the type's first use.
int nextServiceSlot();
template <class T>
std::size_t serviceSlot() {
  static const int slot = nextServiceSlot();
  return std::size_t(slot);
}
}  // namespace detail

struct EngineConfig {
  std::int64_t fixedStepMicros = 20000;     // 0.02 s
  int maxFixedStepsPerFrame = 8;
  std::int64_t maximumDeltaMicros = 333333;  // a longer frame counts as this long
  std::uint32_t seed = 0;
  bool editor = false;
};

class Engine {
public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread; asserts when there is none.
  static Engine& current();
  static Engine* currentOrNull();
  // Makes an engine current while it lives: its frames, scene loads and application events run
  // in it even when other engines are alive (the last one made is current otherwise).
  class Scope {
  public:
    explicit Scope(Engine& engine);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Engine* saved_;
  };

  const EngineConfig& config() const { return config_; }
  TimeState& time() { return *time_; }
  Scheduler& scheduler() { return *scheduler_; }
  SceneManager& scenes() { return *scenes_; }
  Random& random() { return random_; }

  // Services: owned here, one of a type (a second of the same type is kept but not handed out);
  // service<T>() reads the type's slot, no search.
  template <class T>
  T& addService(std::unique_ptr<T> service) {
    T& ref = *service;
    EngineSystem* system = nullptr;
    if constexpr (std::is_base_of_v<EngineSystem, T>) system = &ref;
    const std::size_t slot = detail::serviceSlot<T>();
    if (slots_.size() <= slot) slots_.resize(slot + 1, nullptr);
    const bool first = !slots_[slot];
    if (first) slots_[slot] = &ref;
    services_.push_back({std::shared_ptr<void>(std::move(service)), system, first ? slot : kNoSlot});
    if (system) systems_.push_back(system);
    return ref;
  }
  template <class T>
  T* service() const {
    const std::size_t slot = detail::serviceSlot<T>();
    return slot < slots_.size() ? static_cast<T*>(slots_[slot]) : nullptr;
  }

  // Runs one frame that took `seconds` of real time.
  void frame(double seconds);
  void frameMicros(std::int64_t micros);

  // Application events reach every active behaviour, then the services.
  void applicationPause(bool paused);
  void applicationFocus(bool focused);
  void applicationQuit();
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  bool paused() const { return paused_; }
  bool focused() const { return focused_; }

  // Objects.
  void destroy(Object* object, float delaySeconds = 0.0f);
  void destroyImmediate(Object* object);
  GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);

  // Every behaviour the frame visits (live ones; destroyed slots are null until swept).
  const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
  std::int64_t frameIndex() const;

  // Scenes whose objects queries see: the active scene, then the persistent one.
  template <class Visitor>
  void forEachLoadedScene(Visitor&& visit) const;

private:
  friend class Lifecycle;
  friend class SceneManager;
  friend class Behaviour;
  static constexpr std::size_t kNoSlot = ~std::size_t(0);
  struct ServiceEntry {
    std::shared_ptr<void> object;
    EngineSystem* system;
    std::size_t slot;  // kNoSlot for a second service of a type
  };
  void runPendingStarts();
  void runStep(void (Behaviour::*step)());
  void sweepDestroyed();
  void finishDestroy(Object* object);
  void registerBehaviour(Behaviour* b);
  void notifySceneSwitched() {
    for (EngineSystem* s : systems_) s->sceneSwitched();
  }
  void unregisterBehaviour(Behaviour* b);

  EngineConfig config_;
  Engine* previous_ = nullptr;
  std::unique_ptr<TimeState> time_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<SceneManager> scenes_;
  Random random_;
  std::vector<ServiceEntry> services_;  // in the order added
  std::vector<void*> slots_;           // by service type's slot
  std::vector<EngineSystem*> systems_;

  std::vector<Behaviour*> behaviours_;
  std::vector<Handle> pendingStarts_;
  std::size_t behaviourHoles_ = 0;
  int walking_ = 0;
  std::vector<Handle> destroyQueue_;
  struct DelayedDestroy {
    Handle object;
    std::int64_t dueMicros;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  bool quitRequested_ = false;
  bool paused_ = false;
  bool focused_ = true;
  bool quitDispatched_ = false;
};

// Facades over the current engine.
void destroy(Object* object, float delaySeconds = 0.0f);
void destroyImmediate(Object* object);
GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// Keeps a root object (and its subtree) alive across scene loads.
void dontDestroyOnLoad(GameObject* object);

}  // namespace engine
