/*
 * Checks that members registered by name can be read, written and called through Value, which
 * holds a number, text, object, list or record alike. Two behaviours, Panel and Rig, register
 * their fields and operations; the tests look fields up as "Class.member" in registry() or run
 * operations with callOperation, then compare the outcome with the C++ members themselves. show
 * turns a Value into text, so nested lists and records compare as one string. Each test makes its
 * Engine before its game objects; Panel::Levels is static and keeps its value from one test to the
 * next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

// A component with members of the simple kinds. label, target and lastLevel are not registered as
// fields: the tests read them straight from the object to see which arguments an operation
// received.
class Panel : public Behaviour {
  VELKARO_COMPONENT(Panel)
public:
  Panel() = default;
  Panel(const Panel&) = default;
  // Static, so it is read and written without an instance, and the value a test sets stays after
  // that test.
  static int Levels;
  float timeLeft = 120;
  bool shown = false;
  std::string label;
  Ref<GameObject> target;
  // Starts at -1, which no test passes to LoadLevl, so a call that never arrived can be told from
  // one that did.
  int lastLevel = -1;

  void Show() { shown = true; }
  void LoadLevl(int level) { lastLevel = level; }
  // All three arguments leave a mark in the text: ("go", 2, true) gives "go!2". The cast drops the
  // fraction of scale, so 2.9 would end in 2 as well.
  void Label(std::string text, float scale, bool bold) { label = text + (bold ? "!" : "") + std::to_string(int(scale)); }
  void Aim(GameObject* o) { target = o; }
  static int Double(int x) { return 2 * x; }
};
int Panel::Levels = 0;

VELKARO_REGISTER(Panel) {
  // value takes the address of a static, while field takes a pointer to member and needs an
  // instance to read or write.
  r.value("Levels", &Panel::Levels);
  r.field("timeLeft", &Panel::timeLeft);
  r.field("shown", &Panel::shown);
  r.op("Show", &Panel::Show);
  r.op("LoadLevl", &Panel::LoadLevl);
  r.op("Label", &Panel::Label);
  r.op("Aim", &Panel::Aim);
  // Double is a static function, registered through the same op as the member functions, and can
  // be called with a null target.
  r.op("Double", &Panel::Double);
}

// Members of every kind that is no number or flag.
enum class Mode { Off, Slow, Fast };
// The smallest asset the registry can handle here: reading a field that holds one gives the text
// of name().
struct Sound {
  std::string name() const { return "beep"; }
};
class Rig : public Behaviour {
  VELKARO_COMPONENT(Rig)
public:
  Rig() = default;
  Rig(const Rig&) = default;
  Vector3 offset;
  Quaternion turn = Quaternion::identity();
  std::vector<float> speeds;
  std::vector<Ref<GameObject>> stops;
  Mode mode = Mode::Off;
  // Empty reads as null, and writing null empties it again, so "no slot" differs from slot 0.
  std::optional<int> slot;
  Bounds box;
  AnimationCurve curve;
  Ref<Rig> other;
  // One asset field starts filled and the other empty, so the test has both a sound to find by
  // name and a null to read.
  std::shared_ptr<Sound> sound = std::make_shared<Sound>();
  std::shared_ptr<Sound> silence;

  Vector3 Scale(Vector3 v, float k) const { return v * k; }
  // Widens the box by the same amount on each axis and keeps its center: extents [1, 1, 1] grown
  // by 0.5 become [1.5, 1.5, 1.5].
  Bounds Grow(const Bounds& b, float by) { return {b.center, b.extents + Vector3::one() * by}; }
};

VELKARO_REGISTER(Rig) {
  r.field("offset", &Rig::offset);
  r.field("turn", &Rig::turn);
  r.field("speeds", &Rig::speeds);
  r.field("stops", &Rig::stops);
  r.field("mode", &Rig::mode);
  r.field("slot", &Rig::slot);
  r.field("box", &Rig::box);
  r.field("curve", &Rig::curve);
  r.field("other", &Rig::other);
  r.field("sound", &Rig::sound);
  r.field("silence", &Rig::silence);
  r.op("Scale", &Rig::Scale);
  r.op("Grow", &Rig::Grow);
}

// A value as text, numbers to three decimals: "[1, 2.5]", "{center: [1, 0, 0], ...}".
std::string show(const Value& v) {
  // The renderer is passed in, so lists can recurse into show while records put "name: " before
  // each value. The comma depends on s already holding text, so the first item gets none and an
  // empty list gives "".
  auto join = [](const auto& items, auto&& each) {
    std::string s;
    for (const auto& i : items) s += (s.empty() ? "" : ", ") + each(i);
    return s;
  };
  switch (v.type()) {
    case ValueType::None: return "null";
    case ValueType::Bool: return v.asBool() ? "true" : "false";
    case ValueType::Int: return std::to_string(v.asInt());
    case ValueType::Float: {
      char buf[32];
      // Rounding -0.0004 gives negative zero, which would print as "-0"; adding 0.0 turns it into
      // plain zero. %g then drops trailing zeros, so 2.500 prints as "2.5".
      std::snprintf(buf, sizeof buf, "%g", std::round(v.asFloat() * 1000) / 1000 + 0.0);
      return buf;
    }
    case ValueType::Text: return v.asText();
    case ValueType::Object: {
      // A component is shown by the name of its game object, so a reference to the Rig on "a"
      // reads "a". The cast gives null for a null object too, which is why the object is tested
      // again before its own name is used.
      auto* c = dynamic_cast<Component*>(v.asObject());
      return c ? c->gameObject()->name() : v.asObject() ? v.asObject()->name() : "null";
    }
    case ValueType::List: return "[" + join(v.asList(), show) + "]";
    case ValueType::Record:
      return "{" + join(v.asRecord(), [](const NamedValue& n) { return n.name + ": " + show(n.value); }) + "}";
  }
  return "?";
}

}  // namespace

// All rows are written in order to the same rig, so a later row can build on an earlier one: the
// second Rig.box row gives only extents and still reads center [1, 0, 0] from the row before.
// Reordering rows can therefore change what they should read.
TEST(Registry, MembersOfEveryKindWriteAndReadBack) {
  Engine engine;
  GameObject* a = GameObject::create("a");
  auto* rig = a->addComponent<Rig>();
  GameObject* b = GameObject::create("b");
  struct Case {
    const char* member;
    Value written;
    const char* reads;  // null: the value does not fit and nothing changes
  };
  // Some values come back in another form than they went in: curve keys written as times 1, 0 are
  // read in time order with their tangents filled in, and Rig.other takes a game object but stores
  // the Rig found on it.
  const Case cases[] = {
      {"Rig.offset", ValueList{1, 2.5f, -3}, "[1, 2.5, -3]"},
      {"Rig.offset", ValueList{1, 2}, nullptr},
      {"Rig.offset", ValueList{1, "two", 3}, nullptr},
      {"Rig.turn", ValueList{0, 90, 0}, "[0, 90, 0]"},
      {"Rig.speeds", ValueList{36.5f, 73}, "[36.5, 73]"},
      {"Rig.speeds", 36.5f, nullptr},
      {"Rig.stops", ValueList{a, b}, "[a, b]"},
      {"Rig.stops", ValueList{a, Value()}, "[a, null]"},
      {"Rig.mode", 2, "2"},
      {"Rig.mode", "Fast", nullptr},
      {"Rig.slot", 4, "4"},
      {"Rig.slot", Value(), "null"},
      {"Rig.box", ValueRecord{{"center", ValueList{1, 0, 0}}}, "{center: [1, 0, 0], extents: [0, 0, 0]}"},
      {"Rig.box", ValueRecord{{"extents", ValueList{2, 2, 2}}}, "{center: [1, 0, 0], extents: [2, 2, 2]}"},
      {"Rig.box", ValueRecord{{"middle", ValueList{1, 0, 0}}}, nullptr},
      {"Rig.curve", ValueList{ValueRecord{{"time", 1}, {"value", 0}}, ValueRecord{{"time", 0}, {"value", 1}}},
       "[{time: 0, value: 1, inTangent: 0, outTangent: 0}, {time: 1, value: 0, inTangent: 0, outTangent: 0}]"},
      {"Rig.other", a, "a"},
      {"Rig.other", b, nullptr},  // b carries no Rig
      {"Rig.other", Value(), "null"},
  };
  const ClassInfo* cls = registry().findClass("Rig");
  ASSERT_EQ(firstComponentOfClass(*cls), rig);
  for (const Case& c : cases) {
    const FieldInfo* f = registry().findField(c.member);
    ASSERT_TRUE(f && f->writable) << c.member;
    // Taken anew for each row, because a refused write must leave whatever the rows before it
    // left, not the member's first value.
    const std::string before = show(f->get(rig));
    EXPECT_EQ(f->set(rig, c.written), c.reads != nullptr) << c.member << " = " << show(c.written);
    EXPECT_EQ(show(f->get(rig)), c.reads ? c.reads : before) << c.member << " = " << show(c.written);
  }
  // The keys are (0, 1) and (1, 0) with flat tangents, so the curve is symmetric about its middle
  // and passes 0.5 there.
  EXPECT_FLOAT_EQ(rig->curve.evaluate(0.5f), 0.5f) << "the keys make the curve";
  // Assets read by name, null when unset, and are written by the name of an asset the game knows.
  const FieldInfo* silence = registry().findField("Rig.silence");
  EXPECT_EQ(show(registry().findField("Rig.sound")->get(rig)), "beep");
  EXPECT_EQ(show(silence->get(rig)), "null");
  EXPECT_FALSE(silence->set(rig, "beep")) << "no sounds are known by name yet";
  // The lambda holds its own shared_ptr to the rig's sound and returns that same object, so the
  // check below can compare pointers and not just names. Any other name gives null, which makes
  // the write fail.
  assetsByName<Sound>() = [known = rig->sound](std::string_view name) { return name == "beep" ? known : nullptr; };
  EXPECT_FALSE(silence->set(rig, "boop"));
  EXPECT_TRUE(silence->set(rig, "beep"));
  EXPECT_EQ(rig->silence, rig->sound);
  EXPECT_TRUE(silence->set(rig, Value()));
  EXPECT_FALSE(rig->silence);
  // Drops the lookup together with the sound it captured, so nothing of this test stays behind for
  // code that asks for a Sound by name.
  assetsByName<Sound>() = nullptr;
}

// Arguments are converted to the parameter types one by one: [1, 2, 3] becomes a Vector3 and the
// int 2 becomes the float k, giving [2, 4, 6]. A value of the wrong shape stops the call, and the
// error counts arguments from 1.
TEST(Registry, OperationsTakeAndReturnVectorsAndRecords) {
  Engine engine;
  GameObject* o = GameObject::create("o");
  o->addComponent<Rig>();
  CallResult r = callOperation("Rig.Scale", o, std::vector<Value>{ValueList{1, 2, 3}, 2});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(show(r.result), "[2, 4, 6]");
  // A record may leave members out: with no center given it stays [0, 0, 0], while the extents
  // grow from 1 to 1.5.
  r = callOperation("Rig.Grow", o, std::vector<Value>{ValueRecord{{"extents", ValueList{1, 1, 1}}}, 0.5f});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(show(r.result), "{center: [0, 0, 0], extents: [1.5, 1.5, 1.5]}");
  r = callOperation("Rig.Scale", o, std::vector<Value>{ValueList{1, 2}, 2});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "argument 1 must be [x, y, z]");
  r = callOperation("Rig.Grow", o, std::vector<Value>{ValueList{1, 2, 3}, 1});
  EXPECT_EQ(r.error, "argument 1 must be a record {center, extents}");
}

TEST(Registry, ValuesProcessWideAndPerComponent) {
  Engine engine;
  const FieldInfo* levels = registry().findField("Panel.Levels");
  ASSERT_TRUE(levels);
  EXPECT_TRUE(levels->processWide);
  // No instance is needed for a process-wide value, so null is passed in its place.
  levels->set(nullptr, Value(3));
  EXPECT_EQ(Panel::Levels, 3);

  GameObject* a = GameObject::create("a");
  auto* inactive = a->addComponent<Panel>();
  // The panel is made inactive before the lookup, so the class has no active component and the
  // search has to fall back to this one. Once "b" brings an active panel, that one wins although
  // it was added later.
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

// The rows share one panel, and the checks after the loop also prove that refused calls change
// nothing: lastLevel is still 2 after the tries with 2.5 and with no argument, and label is still
// "go!2" after the try with a flag for its text.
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
  // The target is the game object, not the panel; the operation's class name leads to the
  // component on it. The event further down is bound to the component itself, and both ways work.
  click.add(o, "Panel.Show");
  // The argument is stored with the binding and passed on invoke, as click itself carries no
  // value.
  click.add(other, "GameObject.SetActive", Value(false));
  int listened = 0;
  click.addListener([&] { ++listened; });
  click.invoke();
  EXPECT_TRUE(p->shown);
  EXPECT_FALSE(other->activeSelf());
  EXPECT_EQ(listened, 1);

  IntEvent chosen;
  chosen.add(p, "Panel.LoadLevl");
  // The 5 given here becomes the argument of LoadLevl, since the binding was added without one of
  // its own.
  chosen.invoke(5);
  EXPECT_EQ(p->lastLevel, 5);
  // This destroys the panel along with its object, so p must not be read from here on; the test
  // can only show that the next invoke returns.
  destroyImmediate(o);
  chosen.invoke(6);  // a binding whose target is gone does nothing
}

TEST(Registry, EngineTimeIsReachableByName) {
  Engine engine;
  const FieldInfo* scale = registry().findField("Time.timeScale");
  ASSERT_TRUE(scale);
  scale->set(nullptr, Value(0.0f));
  EXPECT_EQ(Time::timeScale(), 0.0f);
  // The frame is counted although the time scale is 0, so frameCount reads 1 after this first
  // frame.
  engine.frame(0.02);
  EXPECT_EQ(registry().findField("Time.frameCount")->get(nullptr).asInt(), 1);
  EXPECT_FALSE(registry().findField("Time.time")->writable);
}
