/*
 * Drives ScriptRunner with JSON scripts and checks what they change, what they print and how they
 * fail. Each test starts from a small scene with an inactive panel and a tagged car carrying
 * Counter, a component that exposes fields and methods to scripts by name. The runner acts on the
 * engine, asks Host for frames and writes one JSON line per print to out. A failing script returns
 * a ScriptError with the step and the reason, while a good one returns nothing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "engine/app/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"

using namespace engine;
using nlohmann::json;

namespace {

// Gives scripts one member of each sort to reach: a static value, instance fields of several
// types, an instance method and static methods with and without a result.
class Counter : public Behaviour {
  VELKARO_COMPONENT(Counter)
public:
  Counter() = default;
  Counter(const Counter&) = default;
  static int total;
  int hits = 0;
  bool flag = false;
  Ref<GameObject> target;
  Vector3 aim;
  void Hit(int n) { hits += n; }
  static void Reset() { total = 0; }
  static Vector3 Twice(Vector3 v) { return v * 2.0f; }
};
int Counter::total = 0;

// Static data is registered with value and instance data with field. The difference shows when no
// Counter exists: a value can still be read, a field prints null.
VELKARO_REGISTER(Counter) {
  r.value("total", &Counter::total);
  r.field("hits", &Counter::hits);
  r.field("flag", &Counter::flag);
  r.field("target", &Counter::target);
  r.field("aim", &Counter::aim);
  r.op("Hit", &Counter::Hit);
  r.op("Reset", &Counter::Reset);
  r.op("Twice", &Counter::Twice);
}

struct Host : app::ScriptHost {
  Engine& engine;
  // Counts the frames that scripts ran, which shows how many frames a run in seconds came to.
  long frames = 0;
  explicit Host(Engine& e) : engine(e) {}
  void runFrames(long n) override {
    for (long i = 0; i < n; ++i, ++frames) engine.frame(frameTime());
  }
  double frameTime() const override { return 1.0 / 60.0; }
};

struct ScriptTest : ::testing::Test {
  // The engine must stay the first member, because the initialisers of store, host and runner use
  // it. The store reference points into the service handed to the engine.
  Engine engine;
  PrefStore& store = engine.addService(std::make_unique<PrefsService>(PrefStore::inMemory())).store();
  Host host{engine};
  std::ostringstream out;
  app::ScriptRunner runner{engine, host, out};
  ScriptTest() {
    // The static total outlives a test, so it is set back here; hits and flag start afresh with
    // each new Car.
    Counter::total = 0;
    engine.scenes().registerScene(1, "menu", [](Scene&) {
      GameObject* canvas = GameObject::create("Canvas");
      GameObject* panel = GameObject::create("ResultPanel", canvas->transform());
      // Inactive but present, so a print of its state gives false, where a path that finds nothing
      // gives null.
      panel->setActive(false);
      GameObject* car = GameObject::create("Car");
      car->setTag("Player");
      car->transform()->setPosition({1, 2, 3});
      car->addComponent<Counter>();
    });
    // Builds the scene at once without running a frame, so frame counts in the tests start from 0.
    engine.scenes().loadSceneNow(1);
  }
  std::optional<app::ScriptError> run(const char* text) { return runner.runText(text); }
  // Parses the last line of the output. That line ends in a newline at size - 1, so the search
  // starts at size - 2 to find the newline before it; with a single line there is none and parsing
  // starts at 0. Call it only after something was printed.
  json lastLine() {
    std::string s = out.str();
    std::size_t start = s.rfind('\n', s.size() - 2);
    return json::parse(s.substr(start == std::string::npos ? 0 : start + 1));
  }
};

}  // namespace

TEST_F(ScriptTest, StepsDriveTheGameAndPrintWhatIsThere) {
  auto error = run(R"([
    {"set_int": ["coins", 5000]}, {"set_float": ["musicVol", 0.5]}, {"set_text": ["car3Color", "blue"]},
    {"set": ["Counter.total", 3]}, {"set": ["Counter.flag", true]},
    {"call": "Counter.Hit", "args": [4]}, {"call": "Counter.Hit", "args": [1]},
    {"run": 0.5}, {"frames": 2},
    {"print": {"prefs": ["coins", "musicVol", "car3Color", "absent"],
               "values": ["Counter.total", "Counter.hits", "Counter.flag", "Time.frameCount"],
               "active": ["Canvas/ResultPanel", "Canvas", "Nowhere/Else"],
               "poses": ["Player"], "scene": true}}])");
  ASSERT_FALSE(error) << error->reason;
  // Half a second at 1/60 s per frame is 30 frames, and the frames step adds 2.
  EXPECT_EQ(host.frames, 32);
  json line = lastLine();
  // Steps are numbered from 1, and the print is the tenth.
  EXPECT_EQ(line["step"], 10);
  EXPECT_EQ(line["prefs"], json::parse(R"({"coins": 5000, "musicVol": 0.5, "car3Color": "blue", "absent": null})"));
  EXPECT_EQ(line["values"]["Counter.total"], 3);
  EXPECT_EQ(line["values"]["Counter.hits"], 5);
  EXPECT_EQ(line["values"]["Counter.flag"], true);
  EXPECT_EQ(line["values"]["Time.frameCount"], 32);
  EXPECT_EQ(line["active"], json::parse(R"({"Canvas/ResultPanel": false, "Canvas": true, "Nowhere/Else": null})"));
  // Player is the car's tag, not its name: poses finds objects by tag too.
  EXPECT_EQ(line["poses"]["Player"]["position"], json::parse("[1.0, 2.0, 3.0]"));
  EXPECT_EQ(line["scene"], json::parse(R"({"index": 1, "name": "menu"})"));
}

TEST_F(ScriptTest, PrintLinesKeepTheDocumentedOrder) {
  // A print section fills its out argument and returns nothing on success. An empty object is
  // enough here, since only the place of its key in the line is checked.
  runner.addPrintSection("sounds", [](const json&, app::PrintJson& out) -> std::optional<std::string> {
    out = app::PrintJson::object();
    return std::nullopt;
  });
  // The sections are asked for in another order than the one expected below, so the line's order
  // cannot come from the script. Within values and prefs the script's order is kept, hence "b"
  // before "a".
  ASSERT_FALSE(run(R"([{"print": {"scene": true, "sounds": [], "poses": ["Player"], "text": [], "active": [],
                                   "values": ["Counter.total", "Counter.hits"], "prefs": ["b", "a"]}}])"));
  // PrintJson keeps keys in the order they were written; plain nlohmann json would sort them and
  // hide what this test looks for.
  auto line = app::PrintJson::parse(out.str());
  std::vector<std::string> keys;
  for (auto& [key, value] : line.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"step", "prefs", "values", "active", "text", "poses", "sounds", "scene"}));
  keys.clear();
  for (auto& [key, value] : line["poses"]["Player"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"position", "euler", "up"}));
  EXPECT_EQ(line["values"].begin().key(), "Counter.total") << "names in the order asked";
  EXPECT_EQ(line["prefs"].begin().key(), "b");
}

TEST_F(ScriptTest, VectorsObjectsAndResultsPassAsJson) {
  ASSERT_FALSE(run(R"([{"set": ["Counter.target", {"object": "Canvas/ResultPanel"}]},
                       {"set": ["Counter.aim", [1, 2.5, 3]]},
                       {"call": "Counter.Twice", "args": [[1, 2, 3]], "print": true},
                       {"print": {"values": ["Counter.target", "Counter.aim"]}},
                       {"set": ["Counter.target", null]}, {"print": {"values": ["Counter.target"]}}])"));
  // Three steps write a line each: the call with print set to true, and the two prints. The set
  // steps write nothing.
  std::istringstream lines(out.str());
  std::string result, values, unset;
  std::getline(lines, result);
  std::getline(lines, values);
  std::getline(lines, unset);
  // Compared as raw text, which pins the key order and the form of whole floats, 2.0 rather than
  // 2.
  EXPECT_EQ(result, R"({"step":3,"result":[2.0,4.0,6.0]})");
  EXPECT_EQ(json::parse(values)["values"],
            json::parse(R"({"Counter.target": "Canvas/ResultPanel", "Counter.aim": [1.0, 2.5, 3.0]})"));
  EXPECT_EQ(json::parse(unset)["values"]["Counter.target"], nullptr);
  // A value that does not fit names what the member takes.
  auto error = run(R"([{"set": ["Counter.aim", [1, 2]]}])");
  ASSERT_TRUE(error);
  EXPECT_NE(error->reason.find("[x, y, z]"), std::string::npos) << error->reason;
}

TEST_F(ScriptTest, PlacePutsAnObjectAndItsBodyThereAtRest) {
  // The fixture has no physics, so this test adds the world before it creates the collider and the
  // body.
  engine.addService(std::make_unique<PhysicsWorld>());
  GameObject* crate = GameObject::create("Crate");
  crate->addComponent<BoxCollider>(Vector3::one());
  auto* body = crate->addComponent<Rigidbody>();
  // Without gravity only the body's old speed could move the crate after it is placed.
  body->setUseGravity(false);
  body->setVelocity({0, 0, 30});
  body->setAngularVelocity({0, 5, 0});
  // The first two frames let the body move. The three after place would carry it about 1.5 units
  // at its old speed of 30, so finding exactly -20 shows that place moved the body and stopped it.
  ASSERT_FALSE(run(R"([{"frames": 2}, {"place": ["Crate", [10, 5, -20], [0, 90, 0]]}, {"frames": 3},
                       {"print": {"poses": ["Crate"]}}, {"place": ["Player", [4, 0, 0], [0, 0, 0]]},
                       {"print": {"poses": ["Player"]}}])"));
  EXPECT_EQ(body->velocity(), Vector3{});
  EXPECT_EQ(body->angularVelocity(), Vector3{});
  std::istringstream lines(out.str());
  std::string crateLine, carLine;
  std::getline(lines, crateLine);
  std::getline(lines, carLine);
  json pose = json::parse(crateLine)["poses"]["Crate"];
  EXPECT_EQ(pose["position"], json::parse("[10.0, 5.0, -20.0]"));
  EXPECT_NEAR(pose["euler"][1].get<double>(), 90, 1e-3);
  EXPECT_EQ(json::parse(carLine)["poses"]["Player"]["position"], json::parse("[4.0, 0.0, 0.0]"))
      << "a tag, as in prints";
  // In turn: an object that does not exist, a position of two numbers, and a missing rotation.
  for (const char* bad : {R"([{"place": ["Nowhere", [0, 0, 0], [0, 0, 0]]}])",
                          R"([{"place": ["Crate", [0, 0], [0, 0, 0]]}])", R"([{"place": ["Crate", [0, 0, 0]]}])"})
    EXPECT_TRUE(run(bad)) << bad;
}

TEST_F(ScriptTest, ScriptErrorsNameTheStep) {
  struct Case {
    const char* script;
    // Counted from 1; 0 stands for a script refused as a whole before a step ran.
    long step;
  };
  // Several numbers would look valid if they were cut to 32 bits: 4294967296 would become 0, and
  // 18446744071562067968, which is 2^64 - 2^31, would become -2147483648. They must be refused
  // instead. Likewise 3e38 can be read and fails in its step, while 1e400 overflows a double and
  // fails while the text is read, hence step 0.
  const Case cases[] = {
      {"[{\"frames\": 1}, {\"jump\": 3}]", 2},
      {"[{\"call\": \"Nope.Hit\"}]", 1},
      {"[{\"call\": \"Counter.Missing\"}]", 1},
      {"[{\"call\": \"Counter.Hit\", \"args\": [\"four\"]}]", 1},
      {"[{\"call\": \"Counter.Hit\", \"args\": [1, 2]}]", 1},
      {"[{\"set\": [\"Counter.nothing\", 1]}]", 1},
      {"[{\"set\": [\"Counter.flag\", 1]}]", 1},
      {"[{\"set\": [\"Time.time\", 1]}]", 1},
      {"[{\"set_int\": [\"coins\", 1.5]}]", 1},
      {"[{\"set_int\": [\"coins\", 4294967296]}]", 1},
      {"[{\"load_scene\": \"nowhere\"}]", 1},
      {"[{\"load_scene\": 9}]", 1},
      {"[{\"print\": {\"values\": [\"Nope.x\"]}}]", 1},
      {"[{\"print\": {\"colours\": []}}]", 1},
      {"[{\"frames\": 1, \"run\": 2}]", 1},
      {"[1]", 1},
      {"{\"frames\": 1}", 0},
      {"[{\"frames\": 1}", 0},
      {"[{\"set_int\": [\"coins\", 2147483648]}]", 1},
      {"[{\"set_int\": [\"coins\", -2147483649]}]", 1},
      {"[{\"set_int\": [\"coins\", 18446744073709551615]}]", 1},
      {"[{\"call\": \"Counter.Hit\", \"args\": [18446744071562067968]}]", 1},
      {"[{\"frames\": 2147483648}]", 1},
      {"[{\"run\": 3e38}]", 1},
      {"[{\"run\": -0.5}]", 1},
      {"[{\"run\": 1e400}]", 0},
  };
  for (const Case& c : cases) {
    auto error = run(c.script);
    ASSERT_TRUE(error) << c.script;
    EXPECT_EQ(error->step, c.step) << c.script << ": " << error->reason;
    EXPECT_FALSE(error->reason.empty());
  }
}

// The limits themselves: what lies on them runs, one past them is a script error that says so.
TEST_F(ScriptTest, LimitsOfNumbersNestingAndLength) {
  // Wraps the inner text in that many pairs of brackets: 2 levels around nothing give [[]].
  auto nested = [](int levels, const std::string& inner) {
    return std::string(std::size_t(levels), '[') + inner + std::string(std::size_t(levels), ']');
  };
  // The script's array, the step's object and print's object are three of the 100 levels.
  const std::string deepest = "[{\"print\": {\"prefs\": " + nested(97, "") + "}}]";
  // With the outer three levels this makes 101 and the script is refused as a whole. The 97 above
  // make exactly 100, which passes the depth check and fails only because an array is no key.
  const std::string tooDeep = "[{\"print\": {\"prefs\": " + nested(98, "") + "}}]";
  struct Case {
    std::string script;
    std::optional<std::string> reason;  // how it begins; nothing: the script runs
    long step;
  };
  // At 60 frames a second 35791394.1 s is 2147483646 frames, which fits in 32 bits, while
  // 35791394.2 s would be 2147483652. In the same way 0.008 s is 0.48 of a frame and rounds to 0.
  const Case cases[] = {
      {R"([{"set_int": ["coins", 2147483647]}, {"set_int": ["low", -2147483648]}])", std::nullopt, 0},
      {R"([{"set_int": ["coins", 2147483648]}])", "the value must be a whole 32-bit number, not 2147483648", 1},
      {R"([{"frames": 0}, {"run": 0}, {"run": 0.008}])", std::nullopt, 0},
      {R"([{"run": 35791394.2}])",
       "run wants seconds from 0 to 35791394.1 (2147483647 frames), not 35791394.2", 1},
      {deepest, "a key must be a text, not [[[", 1},
      {tooDeep, "the script nests arrays and objects deeper than 100 levels", 0},
      {nested(100000, ""), "the script nests arrays and objects deeper than 100 levels", 0},
      {"[{\"run\": 1e400}]", "the script cannot be read: number overflow parsing '1e400'", 0},
      {"[{\"frames\": 1},\n {\"run\" 2}]",
       "the script is not valid JSON at line 2, column 9: syntax error while parsing object separator - unexpected "
       "number literal; expected ':'",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script.substr(0, 80));
    auto error = runner.runText(c.script);
    if (!c.reason) {
      EXPECT_FALSE(error) << error->reason;
      continue;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->step, c.step);
    // Only the beginning is compared, since a reason may go on, as the one that quotes the nested
    // key does.
    EXPECT_TRUE(error->reason.starts_with(*c.reason)) << error->reason;
  }
  // The first case stored these limits. The second tried to set coins one higher, so the value
  // still being INT_MAX shows that a refused step leaves the key alone.
  EXPECT_EQ(Prefs::getInt("coins", 0), INT_MAX);
  EXPECT_EQ(Prefs::getInt("low", 0), INT_MIN);
  // The script with the syntax error on its second line begins with a good frames step. That no
  // frame ran shows the whole text is parsed before the first step starts.
  EXPECT_EQ(host.frames, 0) << "a run of 0.008 s rounds to no frame, and nothing else ran";
  EXPECT_EQ((app::ScriptError{3, "why"}.message()), "script error at step 3: why");
  EXPECT_EQ((app::ScriptError{0, "why"}.message()), "script error: why");
}

TEST_F(ScriptTest, ValuesOfAClassWithNoComponentPrintNull) {
  // Destroyed at once, because the script runs no frame in which a deferred destruction could
  // happen.
  destroyImmediate(engine.scenes().activeScene()->find("Car"));
  ASSERT_FALSE(run(R"([{"print": {"values": ["Counter.hits", "Counter.total"]}}])"));
  EXPECT_EQ(lastLine()["values"], json::parse(R"({"Counter.hits": null, "Counter.total": 0})"));
}

TEST_F(ScriptTest, PresentationStepsPlugIn) {
  int taps = 0;
  // A step handler returns nothing when it succeeds and a reason when it refuses. The handler
  // holds taps by reference, so scripts using it must run while this test body is alive.
  runner.addStep("tap", [&](const json& arg) -> std::optional<std::string> {
    if (!arg.is_string()) return "tap takes a path";
    ++taps;
    return std::nullopt;
  });
  EXPECT_FALSE(run(R"([{"tap": "Canvas"}])"));
  EXPECT_EQ(taps, 1);
  // Text returned by an added step ends the script with an error, just as in a built-in step.
  EXPECT_TRUE(run(R"([{"tap": 3}])"));
}

TEST(FloatJson, ShortestTextThatReadsBack) {
  // Widened to double, 0.1f would print as 0.10000000149011612; the short text still reads back as
  // the same float.
  EXPECT_EQ(app::floatJson(0.1f).dump(), "0.1");
  EXPECT_EQ(app::floatJson(120.0f).dump(), "120.0");
  // JSON has no way to write NaN, so it becomes null.
  EXPECT_TRUE(app::floatJson(std::numeric_limits<float>::quiet_NaN()).is_null());
}
