// Scene: the objects of one loaded scene, in creation order, with its ordered root objects.
// Scenes are made by builder functions registered in the scene table (scene_manager.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;

class Scene {
public:
  Scene(int buildIndex, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }

  std::vector<GameObject*> rootObjects() const;
  // A root by name, or a path from a root ("Canvas/HUD/Coins").
  GameObject* find(std::string_view path) const;
  // Every live object, in creation order.
  template <class Visitor>
  void forEachObject(Visitor&& visit) const {
    for (const auto& o : objects_)
      if (o) visit(*o);
  }
  std::size_t objectCount() const;

private:
  friend class GameObject;
  friend class Transform;
  friend class Lifecycle;
  friend class Engine;
  friend class SceneManager;
  void adopt(std::unique_ptr<GameObject> object);
  std::unique_ptr<GameObject> release(GameObject* object);
  void addRoot(Transform* t);
  void removeRoot(Transform* t);
  void compact();
  // Moves an object and its subtree into another scene.
  static void moveSubtree(GameObject& root, Scene& to);

  int buildIndex_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // null slots are swept by compact()
  std::vector<Transform*> roots_;
  bool live_ = false;
  std::size_t emptySlots_ = 0;
  friend bool sceneIsLive(const Scene* scene);
};

}  // namespace engine
