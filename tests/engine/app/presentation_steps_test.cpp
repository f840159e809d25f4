/*
 * Runs JSON scripts of clicks, drags, typing and keys against a small canvas on a live engine with
 * null audio output and a null renderer. The fixture adds the services first, then builds the
 * widgets, plugs the presentation steps into the runner and runs one frame before a script starts.
 * Widget events come back through the Panel component, whose counters and text the tests read, and
 * Host supplies the frames the scripts ask for.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/app/presentation_steps.h"
#include "engine/app/script_runner.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/prefs/prefs.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

using namespace engine;
using nlohmann::json;

namespace {

// What the widgets' bindings and the key reader record.
class Panel final : public Behaviour {
  VELKARO_COMPONENT(Panel)
public:
  Panel() = default;
  int clicks = 0;
  int framesHeld = 0;
  std::string entered;
  void Clicked() { ++clicks; }
  void Entered(std::string text) { entered = std::move(text); }
  // Counts the frames in which W reads as held, so the total shows when key_down and key_up take
  // effect.
  void update() override {
    if (Input::getKey(KeyCode::W)) ++framesHeld;
  }
};

// The strings "Panel.Clicked" and "Panel.Entered" bound in the fixture refer to the names given
// here, so a rename has to be made in both places.
VELKARO_REGISTER(Panel) {
  r.field("clicks", &Panel::clicks);
  r.field("framesHeld", &Panel::framesHeld);
  r.op("Clicked", &Panel::Clicked);
  r.op("Entered", &Panel::Entered);
}

struct Host : app::ScriptHost {
  Engine& engine;
  explicit Host(Engine& e) : engine(e) {}
  void runFrames(long n) override {
    for (long i = 0; i < n; ++i) engine.frame(frameTime());
  }
  double frameTime() const override { return 1.0 / 60.0; }
};

struct PresentationStepsTest : ::testing::Test {
  // Member order matters: host is initialised from engine, and runner from engine, host and out.
  Engine engine;
  Host host{engine};
  std::ostringstream out;
  app::ScriptRunner runner{engine, host, out};
  Panel* panel = nullptr;
  Slider* slider = nullptr;

  PresentationStepsTest() {
    engine.addService(std::make_unique<PrefsService>(PrefStore::inMemory()));
    engine.addService(std::make_unique<InputSystem>());
    engine.addService(std::make_unique<UiSystem>());
    engine.addService(std::make_unique<AudioSystem>(AudioOptions{AudioOutput::Null, "", 48000}));
    engine.addService(Renderer::createNull());
    GameObject* canvas = GameObject::create("Canvas");
    canvas->addComponent<RectTransform>();
    canvas->addComponent<Canvas>();
    panel = canvas->addComponent<Panel>();
    // The rectangle reads x, y, width, height, while place gets the size before the position:
    // Play's {100, 100, 200, 80} becomes size {200, 80} at {100, 100}.
    auto widget = [&](const char* name, Rect at) {
      GameObject* o = GameObject::create(name, canvas->transform());
      o->addComponent<RectTransform>()->place({0, 0}, {at.width, at.height}, {at.x, at.y});
      o->addComponent<Image>();
      return o;
    };
    widget("Play", {100, 100, 200, 80})->addComponent<Button>()->onClick.add(panel, "Panel.Clicked");
    slider = widget("Volume", {100, 300, 400, 40})->addComponent<Slider>();
    auto* field = widget("Name", {100, 400, 400, 60})->addComponent<InputField>();
    field->onEndEdit.add(panel, "Panel.Entered");
    widget("Backdrop", {600, 100, 200, 200});
    // The speaker gets no RectTransform or Button, so it serves the sounds print and also the
    // click that must be refused.
    GameObject::create("Speaker", canvas->transform())->addComponent<AudioSource>()->setClip(builtinClip("ui_click"));
    app::addPresentationSteps(runner, engine);
    engine.frame(1.0 / 60);
  }
  std::optional<app::ScriptError> run(const std::string& text) { return runner.runText(text); }
};

}  // namespace

TEST_F(PresentationStepsTest, StepsGoThroughTheEventSystemAsAPlayersWould) {
  // Volume spans x 100 to 500 and y 300 to 340, so the drag at y 320 starts on its left edge and
  // ends 400 beyond its right one.
  auto error = run(R"([{"click": "Canvas/Play"}, {"hold": ["Canvas/Play", 0.5]},
      {"drag": [100, 320, 900, 320, 0.2]}, {"type": ["Canvas/Name", "Ada"]},
      {"key_down": "W"}, {"frames": 5}, {"key_up": "W"}, {"frames": 2},
      {"tilt": [0.5, 0, -1]}, {"frames": 1}])");
  ASSERT_FALSE(error) << error->step << ": " << error->reason;
  EXPECT_EQ(panel->clicks, 2) << "a click, then a hold that ends over the button";
  EXPECT_FLOAT_EQ(slider->value, 1.0f) << "a drag past the end clamps to the range";
  EXPECT_EQ(panel->entered, "Ada");
  EXPECT_EQ(panel->framesHeld, 5) << "held from the frame after key_down to the frame before key_up takes effect";
  EXPECT_FLOAT_EQ(Input::acceleration().x, 0.5f);
}

TEST_F(PresentationStepsTest, WidgetStepsRefuseWhatIsNoWidgetOfTheirKind) {
  // Each script holds a single step, so the error must name step 1. Some paths do exist but lack
  // the needed widget: Canvas/Play is a button, not an input field.
  for (const char* script : {R"([{"click": "Canvas/Nowhere"}])", R"([{"click": "Canvas"}])",
                             R"([{"type": ["Canvas/Play", "x"]}])", R"([{"click": "Canvas/Speaker"}])",
                             R"([{"key": "NoSuchKey"}])", R"([{"screenshot": "x.png"}])",
                             R"([{"drag": [1, 2, 3]}])"}) {
    auto error = run(script);
    ASSERT_TRUE(error) << script;
    EXPECT_EQ(error->step, 1) << script;
  }
}

TEST_F(PresentationStepsTest, SoundsPrintEverySourceBelowTheObject) {
  ASSERT_FALSE(run(R"([{"set": ["AudioListener.volume", 0.5]}, {"print": {"sounds": ["Canvas", "Nope/Nope"]}}])"));
  // The set step prints nothing, so the whole output is one line and parses as one document.
  json line = json::parse(out.str());
  EXPECT_EQ(line["sounds"]["Nope/Nope"], nullptr);
  ASSERT_EQ(line["sounds"]["Canvas"].size(), 1u);
  // The source's own volume is printed: it stays 1.0 although the listener was turned down to 0.5.
  EXPECT_EQ(line["sounds"]["Canvas"][0], json::parse(R"({"clip": "ui_click", "playing": false, "volume": 1.0, "pitch": 1.0})"));
}
