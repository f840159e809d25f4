/*
 * Searches the loaded scenes for game objects by tag, name or path and returns plain pointers. The
 * visitors cannot stop the walk, so the single-result searches guard on the match already found,
 * and the first one wins.
 */
#include "engine/core/queries.h"

namespace engine {

GameObject* findWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  Engine::current().forEachLoadedScene([&](const Scene& scene) {
    scene.forEachObject([&](GameObject& o) {
      if (!found && !o.destroyPending() && o.activeInHierarchy() && o.compareTag(tag)) found = &o;
    });
  });
  return found;
}

std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  Engine::current().forEachLoadedScene([&](const Scene& scene) {
    scene.forEachObject([&](GameObject& o) {
      if (!o.destroyPending() && o.activeInHierarchy() && o.compareTag(tag)) out.push_back(&o);
    });
  });
  return out;
}

GameObject* findGameObject(std::string_view nameOrPath) {
  GameObject* found = nullptr;
  // One slash anywhere selects the path lookup: "Canvas/HUD" goes to Scene::find, while "Canvas"
  // is compared with the name of each object.
  bool isPath = nameOrPath.find('/') != std::string_view::npos;
  Engine::current().forEachLoadedScene([&](const Scene& scene) {
    if (found) return;
    if (isPath) {
      GameObject* o = scene.find(nameOrPath);
      // An inactive object at the path leaves the result null, so the next scene is still tried.
      if (o && o->activeInHierarchy()) found = o;
      return;
    }
    scene.forEachObject([&](GameObject& o) {
      if (!found && !o.destroyPending() && o.activeInHierarchy() && o.name() == nameOrPath) found = &o;
    });
  });
  return found;
}

}  // namespace engine
