/*
 * Checks the order in which components hear their lifecycle calls, and how destruction, cloning,
 * lookups and a second engine behave. Recorder components append lines such as "car:awake" to a
 * log that the fixture owns and lends them through a global pointer. The tests build objects
 * directly or by loading a scene, advance the engine one frame at a time and compare the log with
 * the expected order. Many clear the log between steps, so each comparison covers only the calls
 * since then.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

// Points at the log of the running fixture and is null outside one; Recorder drops its notes while
// it is null.
std::vector<std::string>* journal = nullptr;

// Writes each lifecycle call it hears into the journal, prefixed with its object's name.
class Recorder : public Behaviour {
  VELKARO_COMPONENT(Recorder)
public:
  Recorder() = default;
  Recorder(const Recorder&) = default;
  int updates = 0;
  std::string label;  // tells apart two recorders on one object: "name.label:what"

protected:
  void note(const char* what) {
    // The null check matters at the end of each test, when the engine is destroyed after the
    // journal has been taken away and may still send calls to live recorders.
    if (journal) journal->push_back(gameObject()->name() + (label.empty() ? "" : "." + label) + ":" + what);
  }
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixed"); }
  void update() override {
    ++updates;
    note("update");
  }
  void lateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
  // Members are destroyed in reverse order, so the engine goes before the log. The journal is
  // cleared earlier still, in the destructor body.
  LifecycleTest() { journal = &log; }
  ~LifecycleTest() override { journal = nullptr; }
  std::vector<std::string> log;
  Engine engine;
};

// Picks out the calls of one object and strips its name. The colon is part of the match, so "c"
// does not pick up "car:awake", and a labelled "car.engine:awake" is not found under "car" either.
std::vector<std::string> only(const std::vector<std::string>& log, const std::string& name) {
  std::vector<std::string> out;
  for (auto& l : log)
    if (l.rfind(name + ":", 0) == 0) out.push_back(l.substr(name.size() + 1));
  return out;
}

}  // namespace

TEST_F(LifecycleTest, SceneObjectsAllAwakeBeforeAnyStartAndStartBeforeFirstStep) {
  engine.scenes().registerScene(0, "s", [](Scene&) {
    GameObject::create("a")->addComponent<Recorder>();
    GameObject::create("b")->addComponent<Recorder>();
  });
  engine.scenes().loadSceneNow(0);
  // Loading wakes and enables each component in creation order but starts none; start waits for
  // the first frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable"}));
  log.clear();
  // A frame of 0.02 is long enough for one fixed step, which the expected list needs.
  engine.frame(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "b:start", "a:fixed", "b:fixed", "a:update", "b:update",
                                           "a:late", "b:late"}));
}

TEST_F(LifecycleTest, DisableEnableAndDestroyAtEndOfFrame) {
  GameObject* o = GameObject::create("o");
  auto* r = o->addComponent<Recorder>();
  // The Ref reads as null once its target is destroyed, where the raw pointers o and r would
  // dangle.
  Ref<Recorder> ref(r);
  engine.frame(0.01);
  log.clear();
  r->setEnabled(false);
  r->setEnabled(false);  // no change, no call
  r->setEnabled(true);
  o->setActive(false);
  // Deactivating the object reaches the component as a disable, just as switching off the
  // component itself does.
  EXPECT_EQ(log, (std::vector<std::string>{"o:disable", "o:enable", "o:disable"}));
  engine.frame(0.01);
  EXPECT_EQ(r->updates, 1);  // inactive objects take no steps
  o->setActive(true);
  EXPECT_EQ(log.back(), "o:enable");
  log.clear();
  destroy(o);
  EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
  // The object still gets its update and late update in this frame before it is torn down. The
  // frame brings no fixed step, so changing the frame lengths in this test could alter the list.
  engine.frame(0.01);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log, (std::vector<std::string>{"o:update", "o:late", "o:disable", "o:destroy"}));
}

// Teardown runs the build backwards, whichever way an object goes: every disable first, then every
// destroy, each time children before parents and an object's components last-added first.
TEST_F(LifecycleTest, TeardownGoesChildrenFirstAndLastAddedFirst) {
  auto build = [] {
    GameObject* car = GameObject::create("car");
    car->addComponent<Recorder>()->label = "body";
    car->addComponent<Recorder>()->label = "engine";
    GameObject* wheel = GameObject::create("wheel", car->transform());
    wheel->addComponent<Recorder>();
    GameObject::create("tyre", wheel->transform())->addComponent<Recorder>();
    GameObject::create("seat", car->transform())->addComponent<Recorder>();
    return car;
  };
  // The children of car are wheel and then seat, so seat goes first; tyre sits under wheel and
  // goes before it. On car itself, engine was added after body and so leaves earlier.
  const std::vector<std::string> expected{
      "seat:disable", "tyre:disable", "wheel:disable", "car.engine:disable", "car.body:disable",
      "seat:destroy", "tyre:destroy", "wheel:destroy", "car.engine:destroy", "car.body:destroy"};
  struct Way {
    const char* name;
    std::function<void(GameObject*)> teardown;
  };
  const Way ways[] = {
      {"destroy at the end of the frame", [&](GameObject* car) { destroy(car); engine.frame(0.01); }},
      {"destroyImmediate", [](GameObject* car) { destroyImmediate(car); }},
      {"loading the next scene", [&](GameObject*) { engine.scenes().loadSceneNow(1); }},
  };
  engine.scenes().registerScene(0, "yard", [&](Scene&) { build(); });
  engine.scenes().registerScene(1, "empty", [](Scene&) {});
  for (const Way& way : ways) {
    // Loading the scene again gives each way a newly built car, even though the previous round
    // destroyed the last one.
    engine.scenes().loadSceneNow(0);
    GameObject* car = findGameObject("car");
    ASSERT_TRUE(car);
    log.clear();
    way.teardown(car);
    // The way that runs a frame also logs starts and updates, so only the teardown lines are kept
    // for the comparison.
    std::vector<std::string> heard;
    for (const std::string& line : log)
      if (line.find(":disable") != std::string::npos || line.find(":destroy") != std::string::npos) heard.push_back(line);
    EXPECT_EQ(heard, expected) << way.name;
    EXPECT_EQ(findGameObject("car"), nullptr) << way.name;
  }
}

TEST_F(LifecycleTest, DisabledBeforeFirstFrameStartsWhenEnabled) {
  auto* r = GameObject::create("o")->addComponent<Recorder>();
  r->setEnabled(false);
  engine.frame(0.01);
  EXPECT_EQ(only(log, "o"), (std::vector<std::string>{"awake", "enable", "disable"}));
  r->setEnabled(true);
  engine.frame(0.01);
  // The calls so far are awake, enable, disable and enable, which puts start at index 4. It was
  // held back during the frame in which the component was disabled.
  EXPECT_EQ(only(log, "o").at(4), "start");
}

TEST_F(LifecycleTest, InactiveObjectAwakesWhenFirstActivated) {
  GameObject* parent = GameObject::create("p");
  parent->setActive(false);
  // The child is not switched off itself but counts as inactive through its parent, so its
  // component is not even woken until the parent is activated.
  GameObject* child = GameObject::create("c", parent->transform());
  child->addComponent<Recorder>();
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(only(log, "c").empty());
  parent->setActive(true);
  EXPECT_EQ(only(log, "c"), (std::vector<std::string>{"awake", "enable"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStepsFromTheNextFrame) {
  class Spawner : public Behaviour {
    VELKARO_COMPONENT(Spawner)
  public:
    Spawner() = default;
    Spawner(const Spawner&) = default;
    void update() override {
      // The check keeps this to one spawn, as update runs again in the second frame.
      if (!spawned) spawned = GameObject::create("late")->addComponent<Recorder>();
    }
    Recorder* spawned = nullptr;
  };
  auto* s = GameObject::create("spawner")->addComponent<Spawner>();
  engine.frame(0.01);
  ASSERT_TRUE(s->spawned);
  // The new component wakes at once, inside the spawner's update, but neither start nor late
  // update may reach it in that frame.
  EXPECT_EQ(only(log, "late"), (std::vector<std::string>{"awake", "enable"}));
  engine.frame(0.01);
  EXPECT_EQ(s->spawned->updates, 1);
}

TEST_F(LifecycleTest, DestroyImmediateDuringWalkAndRefsReadNull) {
  GameObject* a = GameObject::create("a");
  a->addComponent<Recorder>();
  GameObject* b = GameObject::create("b");
  Ref<GameObject> refB(b);
  Ref<Recorder> refRecorder(b->addComponent<Recorder>());
  engine.frame(0.01);
  // Unlike destroy, this does not wait for the end of a frame: the references to the object and to
  // its component both read null straight away.
  destroyImmediate(b);
  EXPECT_FALSE(refB);
  EXPECT_FALSE(refRecorder);
  engine.frame(0.01);  // the walk skips the hole
  EXPECT_EQ(only(log, "a").back(), "late");
}

TEST_F(LifecycleTest, InstantiateCopiesFieldsAndRepointsInternalRefs) {
  class Holder : public Behaviour {
    VELKARO_COMPONENT(Holder)
  public:
    Holder() = default;
    Holder(const Holder&) = default;
    int speed = 0;
    Ref<GameObject> wheel;
    Ref<GameObject> outside;
  };
  GameObject* outside = GameObject::create("outside");
  GameObject* car = GameObject::create("car");
  GameObject* wheel = GameObject::create("wheel", car->transform());
  wheel->transform()->setLocalPosition({1, 0, 2});
  auto* h = car->addComponent<Holder>();
  h->speed = 42;
  // One reference points inside the copied hierarchy and the other outside it. Cloning must
  // redirect the first to the new wheel and leave the second alone.
  h->wheel = wheel;
  h->outside = outside;
  car->transform()->setPosition({10, 0, 0});

  GameObject* copy = instantiate(*car);
  auto* hc = copy->getComponent<Holder>();
  ASSERT_TRUE(hc);
  EXPECT_EQ(copy->name(), "car(Clone)");
  EXPECT_EQ(hc->speed, 42);
  ASSERT_TRUE(hc->wheel);
  EXPECT_NE(hc->wheel.get(), wheel);
  EXPECT_EQ(hc->wheel->transform()->parent(), copy->transform());
  EXPECT_EQ(hc->outside.get(), outside);
  // The clone keeps the car's position, so its wheel lies at 10 + 1 = 11 along x.
  EXPECT_FLOAT_EQ(hc->wheel->transform()->position().x, 11.0f);
  EXPECT_EQ(h->wheel.get(), wheel) << "the template keeps its own references";
}

TEST_F(LifecycleTest, DelayedDestroyRunsOnGameTime) {
  GameObject* o = GameObject::create("o");
  Ref<GameObject> ref(o);
  destroy(o, 0.5f);
  engine.time().setTimeScale(0);
  // These 60 frames make 1.2 seconds of real time, well over the delay, but no game time passes at
  // scale 0.
  for (int i = 0; i < 60; ++i) engine.frame(0.02);
  EXPECT_TRUE(ref);
  engine.time().setTimeScale(1);
  // 26 frames of 0.02 make 0.52 seconds. With 25 the sum would be exactly 0.5, and rounding could
  // decide the result.
  for (int i = 0; i < 26; ++i) engine.frame(0.02);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, QueriesSkipInactiveUnlessAsked) {
  GameObject* a = GameObject::create("a");
  a->setTag("Player");
  a->addComponent<Recorder>();
  GameObject* b = GameObject::create("b");
  b->setTag("Player");
  // Both objects carry the tag, so finding b below shows that the inactive one was passed over.
  a->setActive(false);
  EXPECT_EQ(findWithTag("Player"), b);
  EXPECT_EQ(findObjectOfType<Recorder>(), nullptr);
  EXPECT_NE(findObjectOfType<Recorder>(true), nullptr);
  EXPECT_EQ(findGameObject("a"), nullptr);
  GameObject* c = GameObject::create("c", b->transform());
  c->addComponent<Recorder>();
  EXPECT_EQ(findGameObject("b/c"), c);
  EXPECT_EQ(b->getComponentInChildren<Recorder>(), c->getComponent<Recorder>());
  // The upward search begins at the object itself: b has no Recorder, so the result is the one on
  // c.
  EXPECT_EQ(c->getComponentInParent<Recorder>(), c->getComponent<Recorder>());
  c->setActive(false);
  EXPECT_EQ(b->getComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(b->getComponentInChildren<Recorder>(true), nullptr);
}

TEST(Engines, TheEngineWhoseFrameRunsIsCurrent) {
  Engine first;
  Engine second;
  struct Probe : Behaviour {
    VELKARO_COMPONENT(Probe)
  public:
    Probe() = default;
    Probe(const Probe&) = default;
    Engine* seen = nullptr;
    void update() override { seen = &Engine::current(); }
  };
  // With no frame running, the engine made last is current.
  EXPECT_EQ(&Engine::current(), &second);
  Probe* probe = nullptr;
  // The object is made while first loads its scene, so it must join first and not the engine made
  // last; otherwise first.frame would never update the probe.
  first.scenes().registerScene(0, "s", [&](Scene&) { probe = GameObject::create("p")->addComponent<Probe>(); });
  first.scenes().loadSceneNow(0);
  first.frame(0.02);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->seen, &first);
  EXPECT_EQ(&Engine::current(), &second) << "after the frame the last made engine is current again";
}
