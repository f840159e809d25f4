/*
 * Checks how scenes are loaded, replaced and survived. Each test starts with a new Engine and two
 * registered scenes, 0 "boot" and 1 "menu", whose functions create the objects when the scene is
 * loaded. loadSceneNow switches at once, while loadScene and loadSceneAsync take effect in
 * engine.frame, so the tests look at the world on both sides of a frame. A Ref turns false when
 * its object is destroyed, which shows what went with the old scene.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/scene_manager.h"

using namespace engine;

namespace {

// Counts the scene switches that the engine reports to its services.
struct Flusher : EngineSystem {
  int switches = 0;
  void sceneSwitched() override { ++switches; }
};

struct SceneTest : ::testing::Test {
  Engine engine;
  // The engine owns the service. It must be declared after engine, since members are initialised
  // in the order of their declaration.
  Flusher& flusher = engine.addService(std::make_unique<Flusher>());
  SceneTest() {
    engine.scenes().registerScene(0, "boot", [](Scene&) { GameObject::create("bootThing"); });
    engine.scenes().registerScene(1, "menu", [](Scene&) {
      GameObject::create("Canvas");
      GameObject::create("HUD", GameObject::create("Panel")->transform());
    });
  }
};

}  // namespace

TEST_F(SceneTest, LoadReplacesTheSceneAtTheEndOfTheFrame) {
  engine.scenes().loadSceneNow(0);
  Ref<GameObject> boot(findGameObject("bootThing"));
  ASSERT_TRUE(boot);
  engine.scenes().loadScene("menu");
  EXPECT_TRUE(boot) << "the old scene runs until the frame ends";
  EXPECT_EQ(activeSceneIndex(), 0);
  engine.frame(0.02);
  EXPECT_FALSE(boot);
  EXPECT_EQ(activeSceneIndex(), 1);
  EXPECT_EQ(activeSceneName(), "menu");
  EXPECT_NE(findGameObject("Panel/HUD"), nullptr);
  // One switch came from loadSceneNow(0), the other from the load that waited for the frame's end.
  EXPECT_EQ(flusher.switches, 2);
}

TEST_F(SceneTest, ReloadByNameBuildsAFreshCopy) {
  engine.scenes().loadSceneNow("menu");
  Ref<GameObject> canvas(findGameObject("Canvas"));
  engine.scenes().loadScene(engine.scenes().activeName());
  engine.frame(0.02);
  EXPECT_FALSE(canvas);
  EXPECT_NE(findGameObject("Canvas"), nullptr);
}

TEST_F(SceneTest, SurvivorsOfLoadsKeepTheirSubtree) {
  engine.scenes().loadSceneNow(0);
  GameObject* keep = GameObject::create("manager");
  GameObject* child = GameObject::create("child", keep->transform());
  dontDestroyOnLoad(child);  // the whole root goes
  Ref<GameObject> k(keep), c(child);
  engine.scenes().loadScene(1);
  engine.frame(0.02);
  EXPECT_TRUE(k);
  EXPECT_TRUE(c);
  EXPECT_EQ(findGameObject("manager/child"), child);
}

TEST_F(SceneTest, BackgroundLoadReportsProgressAndWaitsForActivation) {
  engine.scenes().loadSceneNow(0);
  auto op = engine.scenes().loadSceneAsync("menu");
  op->allowSceneActivation = false;
  EXPECT_FLOAT_EQ(op->progress(), 0.0f);
  engine.frame(0.02);
  // The scene is built but held back, so progress stops at 0.9 until activation is allowed and a
  // further frame runs.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_EQ(activeSceneIndex(), 0);
  EXPECT_EQ(findGameObject("Canvas"), nullptr) << "a scene being loaded is not visible to queries";
  engine.frame(0.02);
  EXPECT_FALSE(op->isDone());
  op->allowSceneActivation = true;
  engine.frame(0.02);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(activeSceneIndex(), 1);
}

TEST_F(SceneTest, UnknownSceneLoadsNothing) {
  engine.scenes().loadSceneNow(0);
  engine.scenes().loadScene(7);
  engine.scenes().loadScene("nowhere");
  engine.frame(0.02);
  EXPECT_EQ(activeSceneIndex(), 0);
}

TEST_F(SceneTest, AChildLivesInItsParentsScene) {
  engine.scenes().loadSceneNow(0);
  GameObject* keeper = GameObject::create("keeper");
  dontDestroyOnLoad(keeper);
  GameObject* child = GameObject::create("child");
  // Parenting moves the child out of the boot scene into the keeper's, so the load that follows
  // spares it.
  child->transform()->setParent(keeper->transform());
  Ref<GameObject> c(child);
  engine.scenes().loadScene(1);
  engine.frame(0.02);
  EXPECT_TRUE(c);
  EXPECT_EQ(child->scene(), &engine.scenes().persistentScene());
}
