// Component and Behaviour: what game objects are made of. A Component belongs to one GameObject
// and hears its lifecycle; a Behaviour can be enabled and disabled and takes part in the frame.
//
// Lifecycle, in this order: awake (created on an active object, or its object becomes active for
// the first time) -> onEnable -> start (before its first step, after every awake of its scene) ->
// fixedUpdate / update / lateUpdate each frame -> onDisable -> onDestroy.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Routine;
struct RoutineId;

// Every component class puts this in its body: it names the class for the by-name registry and
// gives the copy used when a template is instantiated (the class's copy constructor).
#define VELKARO_COMPONENT(ClassName)                                                       \
public:                                                                                    \
  std::string_view typeName() const override { return #ClassName; }                        \
  std::unique_ptr<::engine::Component> clone() const override {                            \
    return std::make_unique<ClassName>(*this);                                             \
  }                                                                                        \
                                                                                           \
private:

class Component : public Object {
public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  virtual std::string_view typeName() const = 0;
  virtual std::unique_ptr<Component> clone() const = 0;

  // A Transform or another always-on component counts as enabled.
  virtual bool isEnabledSelf() const { return true; }
  bool isActiveAndEnabled() const;

  // Shorthands that ask the owning object.
  template <class T> T* getComponent() const;
  template <class T> T* getComponentInParent(bool includeInactive = false) const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  bool compareTag(std::string_view tag) const;

protected:
  Component() : Object("") {}
  Component(const Component& other) : Object(other) {}

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

private:
  friend class GameObject;
  friend class Lifecycle;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
  bool enabledNotified_ = false;  // onEnable was the last of onEnable/onDisable it heard
};

class Behaviour : public Component {
public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isEnabledSelf() const override { return enabled_; }

  // Delayed calls of a registered operation of this class, in game time (see engine/core/scheduler.h).
  void invoke(std::string_view operation, float delaySeconds);
  void invokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds);
  void cancelInvoke();
  void cancelInvoke(std::string_view operation);
  bool isInvoking(std::string_view operation) const;

  // Stepwise routines owned by this behaviour (see engine/core/routine.h). The routine runs at once
  // up to its first wait; it ends when it returns, when stopped, or when this behaviour is destroyed
  // or its object deactivated.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Frame steps, called while active and enabled.
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}

  // Contacts (engine/physics). Collider is the other collider of the pair.
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}

  // Application events: pause (true when going to the background), focus, quit.
  virtual void onApplicationPause(bool) {}
  virtual void onApplicationFocus(bool) {}
  virtual void onApplicationQuit() {}

  // A camera is about to draw this object's renderer.
  virtual void onWillRenderObject() {}

  ~Behaviour() override;

protected:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

private:
  friend class Lifecycle;
  friend class Engine;
  int engineSlot_ = -1;  // index in the engine's behaviour list while registered
  bool enabled_ = true;
  bool started_ = false;
  bool startQueued_ = false;
};

}  // namespace engine
