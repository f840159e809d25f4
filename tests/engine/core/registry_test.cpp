#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

class Panel : public Behaviour {
  VELKARO_COMPONENT(Panel)
public:
  Panel() = default;
  Panel(const Panel&) = default;
  static int Levels;
  float timeLeft = 120;
  bool shown = false;
  std::string label;
  Ref<GameObject> target;
  int lastLevel = -1;

  void Show() { shown = true; }
  void LoadLevl(int level) { lastLevel = level; }
  void Label(std::string text, float scale, bool bold) { label = text + (bold ? "!" : "") + std::to_string(int(scale)); }
  void Aim(GameObject* o) { target = o; }
  static int Double(int x) { return 2 * x; }
};
int Panel::Levels = 0;

VELKARO_REGISTER(Panel) {
  r.value("Levels", &Panel::Levels);
  r.field("timeLeft", &Panel::timeLeft);
  r.field("shown", &Panel::shown);
  r.op("Show", &Panel::Show);
  r.op("LoadLevl", &Panel::LoadLevl);
  r.op("Label", &Panel::Label);
  r.op("Aim", &Panel::Aim);
  r.op("Double", &Panel::Double);
}

}  // namespace

TEST(Registry, ValuesProcessWideAndPerComponent) {
  Engine engine;
  const FieldInfo* levels = registry().findField("Panel.Levels");
  ASSERT_TRUE(levels);
  EXPECT_TRUE(levels->processWide);
  levels->set(nullptr, Value(3));
  EXPECT_EQ(Panel::Levels, 3);

  GameObject* a = GameObject::create("a");
  auto* inactive = a->addComponent<Panel>();
  a->setActive(false);
  const ClassInfo* cls = registry().findClass("Panel");
  EXPECT_EQ(firstComponentOfClass(*cls), inactive) << "the first inactive one when none is active";
  auto* active = GameObject::create("b")->addComponent<Panel>();
  EXPECT_EQ(firstComponentOfClass(*cls), active);
  const FieldInfo* timeLeft = registry().findField("Panel.timeLeft");
  EXPECT_FLOAT_EQ(timeLeft->get(active).asFloat(), 120);
  timeLeft->set(active, Value(40));  // an int is accepted where a number is wanted
  EXPECT_FLOAT_EQ(active->timeLeft, 40);
}

TEST(Registry, OperationsWithEachArgumentKindAndTheirErrors) {
  Engine engine;
  GameObject* o = GameObject::create("o");
  auto* p = o->addComponent<Panel>();
  struct Case {
    const char* op;
    std::vector<Value> args;
    bool ok;
  };
  const Case cases[] = {
      {"Panel.Show", {}, true},
      {"Panel.LoadLevl", {Value(2)}, true},
      {"Panel.LoadLevl", {Value(2.5f)}, false},
      {"Panel.LoadLevl", {}, false},
      {"Panel.Label", {Value("go"), Value(2), Value(true)}, true},
      {"Panel.Label", {Value(true), Value(2), Value(true)}, false},
      {"Panel.Aim", {Value(static_cast<Object*>(o))}, true},
      {"Panel.Missing", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(callOperation(c.op, o, c.args).ok, c.ok) << c.op;
  EXPECT_TRUE(p->shown);
  EXPECT_EQ(p->lastLevel, 2);
  EXPECT_EQ(p->label, "go!2");
  EXPECT_EQ(p->target.get(), o);
  CallResult r = callOperation("Panel.Double", nullptr, std::vector<Value>{Value(21)});
  EXPECT_EQ(r.result.asInt(), 42) << "class-wide operations need no target";
}

TEST(Registry, BindingsCallTheirTargetsAndIntEventsPassTheirValue) {
  Engine engine;
  GameObject* o = GameObject::create("o");
  auto* p = o->addComponent<Panel>();
  GameObject* other = GameObject::create("other");
  Callbacks click;
  click.add(o, "Panel.Show");
  click.add(other, "GameObject.SetActive", Value(false));
  int listened = 0;
  click.addListener([&] { ++listened; });
  click.invoke();
  EXPECT_TRUE(p->shown);
  EXPECT_FALSE(other->activeSelf());
  EXPECT_EQ(listened, 1);

  IntEvent chosen;
  chosen.add(p, "Panel.LoadLevl");
  chosen.invoke(5);
  EXPECT_EQ(p->lastLevel, 5);
  destroyImmediate(o);
  chosen.invoke(6);  // a binding whose target is gone does nothing
}

TEST(Registry, EngineTimeIsReachableByName) {
  Engine engine;
  const FieldInfo* scale = registry().findField("Time.timeScale");
  ASSERT_TRUE(scale);
  scale->set(nullptr, Value(0.0f));
  EXPECT_EQ(Time::timeScale(), 0.0f);
  engine.frame(0.02);
  EXPECT_EQ(registry().findField("Time.frameCount")->get(nullptr).asInt(), 1);
  EXPECT_FALSE(registry().findField("Time.time")->writable);
}
