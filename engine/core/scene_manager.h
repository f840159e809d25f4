// SceneManager: the scene table (build index -> name and builder function), loading and reloading.
// A load replaces the active scene at the end of the frame: every object of the old scene is
// destroyed, the builder makes the new one, then its objects awake and enable (starts follow before
// their first step). Objects kept with dontDestroyOnLoad live in a persistent scene meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.h"

namespace engine {

class Engine;
class GameObject;

using SceneBuilder = std::function<void(Scene&)>;

// A background load: the old scene runs on until the new one is built and activated.
class AsyncOperation {
public:
  float progress() const { return progress_; }  // 0 until built, 0.9 built, 1 active
  bool isDone() const { return done_; }
  // When false, the built scene waits at 0.9 until it is set true.
  bool allowSceneActivation = true;

private:
  friend class SceneManager;
  float progress_ = 0.0f;
  bool done_ = false;
};

class SceneManager {
public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  void registerScene(int buildIndex, std::string name, SceneBuilder builder);
  bool hasScene(int buildIndex) const;
  bool hasScene(std::string_view name) const;
  std::optional<int> buildIndexOf(std::string_view name) const;
  int sceneCountInBuildSettings() const { return int(table_.size()); }
  // The table by build index, for messages: "0 startup, 1 menu, 2 race, 3 duel".
  std::string tableText() const;

  // Switches at the end of the current frame. Unknown scenes log an error and load nothing.
  void loadScene(int buildIndex);
  void loadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
  std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
  // Switches now; for runners and tests, never from inside a frame.
  void loadSceneNow(int buildIndex);
  void loadSceneNow(std::string_view name);

  Scene* activeScene() const { return active_.get(); }
  int activeBuildIndex() const { return active_ ? active_->buildIndex() : -1; }
  std::string activeName() const { return active_ ? active_->name() : std::string(); }
  Scene& persistentScene() { return *persistent_; }
  const Scene& persistentScene() const { return *persistent_; }
  // Where GameObject::create puts new objects: the scene a builder is making, else the active one.
  Scene& targetScene();

  void dontDestroyOnLoad(GameObject* object);

  // Called by the engine at the end of a frame.
  void endOfFrame();
  bool switchPending() const { return pending_.has_value(); }

private:
  struct Entry {
    int buildIndex;
    std::string name;
    SceneBuilder builder;
  };
  const Entry* entry(int buildIndex) const;
  const Entry* entry(std::string_view name) const;
  std::unique_ptr<Scene> build(const Entry& e);
  void activate(std::unique_ptr<Scene> scene);
  void unloadActive();

  Engine& engine_;
  std::vector<Entry> table_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  Scene* building_ = nullptr;
  struct Pending {
    int buildIndex;
    std::shared_ptr<AsyncOperation> operation;  // null for a plain load
    std::unique_ptr<Scene> built;
  };
  std::optional<Pending> pending_;
};

// The active scene's build index and name, through the current engine.
int activeSceneIndex();
std::string activeSceneName();

}  // namespace engine
