// CPU time of the widget layer per frame for a screen of 300 widgets: layout, pointer routing and
// draw-list building (headless: no renderer, so nothing reaches a GPU).
//
// The screen, under a scaled 1280 x 720 canvas: 20 rounded panels, 60 buttons (image + label), 60
// captions, 40 radial and bar gauges, 10 sliders (track, fill, handle) and 30 icons: 300 widgets.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;

// An engine with pointer input, the widget system and the fixed test screen. engine is declared
// first because the two references bind to services added to it. widgets counts Image and Text
// components only, through the two helpers below; Button and Slider add nothing. A panel therefore
// gives 1 + 3 x 2 + 3 + 2 = 12, and 20 x 12 + 30 icons + 10 x 3 slider parts make 300.
struct Screen {
  Engine engine;
  InputSystem& input = engine.addService(std::make_unique<InputSystem>());
  UiSystem& ui = engine.addService(std::make_unique<UiSystem>());
  int widgets = 0;

  Screen() {
    GameObject* root = GameObject::create("Canvas");
    root->addComponent<RectTransform>();
    root->addComponent<Canvas>();
    root->addComponent<CanvasScaler>();
    auto place = [&](const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 at) {
      GameObject* o = GameObject::create(name, parent->transform());
      o->addComponent<RectTransform>()->place(anchor, size, at);
      return o;
    };
    auto image = [&](GameObject* o, Color c, float radius = 0) {
      auto* i = o->addComponent<Image>();
      i->color = c;
      i->cornerRadius = radius;
      ++widgets;
      return i;
    };
    auto text = [&](GameObject* o, const std::string& s) {
      auto* t = o->addComponent<Text>(s);
      t->fontSize = 22;
      ++widgets;
      return t;
    };
    for (int p = 0; p < 20; ++p) {
      // Five columns 250 apart and four rows 170 apart: p = 7 is column 2, row 1, at (510, 190).
      // The integer division comes before the cast, which keeps rows whole.
      GameObject* panel = place("Panel" + std::to_string(p), root, {0, 0}, {240, 140},
                                {float(p % 5) * 250 + 10, float(p / 5) * 170 + 20});
      image(panel, Color{0.05f, 0.07f, 0.1f, 0.7f}, 12);
      for (int b = 0; b < 3; ++b) {
        GameObject* button = place("Button" + std::to_string(b), panel, {0, 1}, {110, 40},
                                   {10 + float(b % 2) * 120, -10 - float(b / 2) * 50});
        image(button, Color{1.0f, 0.55f, 0.1f, 1}, 8);
        button->addComponent<Button>();
        GameObject* label = place("Label", button, {0.5f, 0.5f}, {110, 40}, {});
        text(label, "Play " + std::to_string(b));
        GameObject* caption = place("Caption" + std::to_string(b), panel, {1, 0}, {100, 20}, {-10, 10 + float(b) * 22});
        text(caption, "Coins 1234");
      }
      for (int g = 0; g < 2; ++g) {
        GameObject* gauge = place("Gauge" + std::to_string(g), panel, {1, 1}, {36, 36}, {-10 - float(g) * 40, -10});
        auto* i = image(gauge, Color{0.2f, 0.8f, 1.0f, 1});
        i->type = ImageType::Filled;
        i->fillMethod = g == 0 ? FillMethod::Radial360 : FillMethod::Vertical;
        // Runs from 0.3 on the first panel to 0.87 on the last, so no gauge is empty or full.
        i->fillAmount = 0.3f + 0.03f * float(p);
      }
    }
    for (int k = 0; k < 30; ++k)
      image(place("Icon" + std::to_string(k), root, {0, 1}, {30, 30}, {10 + float(k) * 40, -10}), Color::white(), 4);
    for (int s = 0; s < 10; ++s) {
      GameObject* o = place("Slider" + std::to_string(s), root, {0, 1}, {300, 24}, {20 + float(s % 2) * 400, -30 - float(s / 2) * 40});
      image(o, Color{0.1f, 0.1f, 0.1f, 0.8f}, 6);
      auto* slider = o->addComponent<Slider>();
      GameObject* fill = place("Fill", o, {0, 0}, {0, 0}, {});
      image(fill, Color{1.0f, 0.55f, 0.1f, 1}, 6);
      GameObject* handle = place("Handle", o, {0, 0}, {24, 0}, {});
      image(handle, Color::white(), 12);
      slider->fillRect = fill->getComponent<RectTransform>();
      slider->handleRect = handle->getComponent<RectTransform>();
      slider->value = 0.1f * float(s);
    }
  }
};

// Pointer over the screen, pressing now and then: the frame's layout and routing.
void BM_LayoutAndRouting(benchmark::State& state) {
  Screen screen;
  int i = 0;
  for (auto _ : state) {
    // 37 shares no factor with 1280, nor 53 with 720, so the pointer reaches every whole x and y
    // before repeating one, in long jumps: (0, 0), (37, 53), (74, 106).
    const float x = float((i * 37) % 1280), y = float((i * 53) % 720);
    // Of every eight frames the first presses and the fifth releases, so moves are routed both
    // held and free. The press at (0, 0) in frame 0 ends at (151, 214) in frame 4.
    if (i % 8 == 0) screen.input.pointerDown(x, y);
    screen.input.pointerMove(x + 3, y + 2);
    if (i % 8 == 4) screen.input.pointerUp(x + 3, y + 2);
    screen.engine.frame(1.0 / 60);
    ++i;
  }
  state.counters["widgets"] = screen.widgets;
}
BENCHMARK(BM_LayoutAndRouting)->Unit(benchmark::kMicrosecond);

void BM_Layout(benchmark::State& state) {
  Screen screen;
  // No input arrives and no frame runs between passes, so this times layout alone.
  for (auto _ : state) screen.ui.layout();
  state.counters["widgets"] = screen.widgets;
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond);

// Layout again, tints and the draw lists, as the widgets phase does with a renderer.
void BM_DrawList(benchmark::State& state) {
  Screen screen;
  screen.ui.buildDrawList();  // the font atlas is built once, outside the timing
  std::size_t vertices = 0, commands = 0;
  for (auto _ : state) {
    // Each pass makes and destroys its own list, so that memory work is timed; the sizes are
    // copied out to be reported after the loop.
    UiDrawList list = screen.ui.buildDrawList();
    vertices = list.vertices.size();
    commands = list.commands.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["widgets"] = screen.widgets;
  state.counters["vertices"] = double(vertices);
  state.counters["commands"] = double(commands);
}
BENCHMARK(BM_DrawList)->Unit(benchmark::kMicrosecond);

// A whole frame of the widget layer: routing, then drawing.
void BM_WidgetFrame(benchmark::State& state) {
  Screen screen;
  // Keeps the font atlas build out of the timing, as in BM_DrawList.
  screen.ui.buildDrawList();
  int i = 0;
  for (auto _ : state) {
    // Hovering only, with no presses. The draw list is asked for by hand below, as no renderer is
    // present.
    screen.input.pointerMove(float((i * 37) % 1280), float((i * 53) % 720));
    screen.engine.frame(1.0 / 60);
    benchmark::DoNotOptimize(screen.ui.buildDrawList());
    ++i;
  }
  state.counters["widgets"] = screen.widgets;
}
BENCHMARK(BM_WidgetFrame)->Unit(benchmark::kMicrosecond);

// Times the first buildDrawList of a fresh UiSystem in every pass, the call that BM_DrawList and
// BM_WidgetFrame make before their loops. There is no canvas, so no widget adds to the time, but
// making and destroying the engine does.
void BM_FontAtlasBuild(benchmark::State& state) {
  for (auto _ : state) {
    Engine engine;
    auto& ui = engine.addService(std::make_unique<UiSystem>());
    benchmark::DoNotOptimize(ui.buildDrawList());
  }
}
BENCHMARK(BM_FontAtlasBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
