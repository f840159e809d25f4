// Finding objects in the loaded scenes (the active scene, then the persistent one), in creation
// order. Active objects only unless asked otherwise.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"

namespace engine {

template <class Visitor>
void Engine::forEachLoadedScene(Visitor&& visit) const {
  if (Scene* s = scenes_->activeScene()) visit(*s);
  visit(static_cast<const SceneManager&>(*scenes_).persistentScene());
}

// The first active object with the tag, or null.
GameObject* findWithTag(std::string_view tag);
std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);
// An active object by name, or by a path from a root ("Canvas/HUD/Coins").
GameObject* findGameObject(std::string_view nameOrPath);

template <class T>
void forEachComponentOfType(bool includeInactive, auto&& visit) {
  bool go = true;
  Engine::current().forEachLoadedScene([&](const Scene& scene) {
    scene.forEachObject([&](GameObject& o) {
      if (!go || o.destroyPending() || (!includeInactive && !o.activeInHierarchy())) return;
      for (auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && go && !t->destroyPending()) go = visit(t);
    });
  });
}

template <class T>
T* findObjectOfType(bool includeInactive = false) {
  T* found = nullptr;
  forEachComponentOfType<T>(includeInactive, [&](T* t) {
    found = t;
    return false;
  });
  return found;
}

template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  forEachComponentOfType<T>(includeInactive, [&](T* t) {
    out.push_back(t);
    return true;
  });
  return out;
}

}  // namespace engine
