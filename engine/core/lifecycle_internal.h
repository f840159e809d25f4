// Internal: the lifecycle transitions shared by objects, scenes and the engine.
#pragma once

#include <vector>

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Engine;
class Scene;
class Object;

class Lifecycle {
public:
  // A component joined an object: it awakes and enables now when its object is live and active.
  static void componentAttached(Component& c);
  // The object's subtree became active (or a built scene went live): awake what has not, enable.
  static void activateSubtree(GameObject& root);
  // The object's subtree became inactive: disable what was enabled, end its routines.
  static void deactivateSubtree(GameObject& root);
  static void behaviourEnabledChanged(Behaviour& b);
  // Disable, then destroy, every component of the subtree (children before their parents, an
  // object's components last-added first), and delete it.
  static void destroyObjectNow(GameObject& o);
  static void destroyComponentNow(Component& c);
  // Objects whose components wait for their awake until the whole tree exists.
  static bool suspended();
  struct Suspend {
    Suspend();
    ~Suspend();
  };

private:
  static void awakeAndEnable(Component& c);
  static void disable(Component& c);
  static void collectSubtree(GameObject& o, std::vector<GameObject*>& out);
};

// Private state the lifecycle sets on objects.
class ObjectAccess {
public:
  static void markDestroyPending(Object& o);
  static void setActiveSelfQuiet(GameObject& o, bool active);
  static void refreshActive(GameObject& o);
};

// True while the scene's objects hear their lifecycle (false while a builder is making it).
bool sceneIsLive(const Scene* scene);

namespace detail {
void beginRefCopyRecording(std::vector<struct Handle*>& sink);
void endRefCopyRecording();
}  // namespace detail

}  // namespace engine
