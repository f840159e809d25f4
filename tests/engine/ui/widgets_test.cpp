// Layout, sliders, input fields, drawing and the names scripts reach, as a player would see them.
#include <cmath>

#include "engine/render/texture.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine::testing {
namespace {

class WidgetsTest : public UiWorld {};

// The optional is checked first because the lines after it dereference it. A failed ASSERT leaves
// only this helper, so the calling test goes on to its next check.
void expectRect(std::optional<Rect> got, Rect want) {
  ASSERT_TRUE(got.has_value());
  EXPECT_NEAR(got->x, want.x, 1e-3f);
  EXPECT_NEAR(got->y, want.y, 1e-3f);
  EXPECT_NEAR(got->width, want.width, 1e-3f);
  EXPECT_NEAR(got->height, want.height, 1e-3f);
}

TEST_F(WidgetsTest, AnchorsPivotAndScalerPlaceWidgetsInBottomLeftPixels) {
  input.setScreenSize(2560, 1440);
  canvas->addComponent<CanvasScaler>();  // 1280 x 720 reference: 2 px per unit here
  GameObject* coins = GameObject::create("Coins", canvas->transform());
  auto* rt = coins->addComponent<RectTransform>();
  // The size of 100 x 50 units becomes 200 x 100 px and the inset of 20 and 10 units becomes 40
  // and 20 px. The right edge is then at 2520, which puts the left one at 2320, or 2560 - 240.
  rt->place({1, 1}, {100, 50}, {-20, -10});  // top right corner, inset
  expectRect(screenRectOf(*coins), {2560 - 240, 1440 - 120, 200, 100});

  GameObject* bar = GameObject::create("Bar", canvas->transform());
  auto* stretched = bar->addComponent<RectTransform>();
  stretched->anchorMin = {0, 0};
  stretched->anchorMax = {1, 0};
  stretched->pivot = {0.5f, 0};
  // With anchors at 0 and 1 the size is added to the parent's width: 1280 - 40 = 1240 units, or
  // 2480 px, starting 20 units (40 px) in.
  stretched->sizeDelta = {-40, 60};  // full width less 20 each side, 60 high
  expectRect(screenRectOf(*bar), {40, 0, 2480, 120});

  GameObject* child = GameObject::create("Child", bar->transform());
  // Centred in Bar, whose middle is at (1280, 60) px; 10 units are 20 px, so the child reaches 10
  // px to each side of it.
  child->addComponent<RectTransform>()->place({0.5f, 0.5f}, {10, 10});
  expectRect(screenRectOf(*child), {1280 - 10, 60 - 10, 20, 20});

  // An inactive parent takes the rect away from its child too, and an object outside a canvas has
  // none to begin with.
  bar->setActive(false);
  EXPECT_FALSE(screenRectOf(*child).has_value());
  EXPECT_FALSE(screenRectOf(*GameObject::create("Loose")).has_value());
}

TEST_F(WidgetsTest, ScalerMatchesWidthHeightOrABlend) {
  struct Case {
    float match;
    Vector2 screen;
    float scale;
  };
  // 2560 x 720 is 2 times the reference width and 1 times its height. The blend at 0.5 is the
  // geometric mean, the square root of 2 and not 1.5. For 640 x 360 both ratios are 0.5, so the
  // blend changes nothing.
  const Case cases[] = {
      {0, {2560, 720}, 2}, {1, {2560, 720}, 1}, {0.5f, {2560, 720}, std::sqrt(2.0f)}, {0.5f, {640, 360}, 0.5f},
  };
  for (const Case& c : cases) {
    // The scaler stands alone, without an object or a canvas, as scaleFor works from its own
    // fields and the size passed in.
    CanvasScaler s;
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.scaleFor(c.screen), c.scale, 1e-5f) << c.match << " " << c.screen.x;
  }
}

TEST_F(WidgetsTest, TurnedWidgetIsHitInsideItsTurnedRectOnly) {
  GameObject* wheel = widget("Wheel", {100, 100, 200, 20});
  auto* rt = wheel->getComponent<RectTransform>();
  // widget() places by the bottom-left corner. Moving the pivot to the middle would shift the
  // rect, so the position is set anew to keep the centre at (200, 110).
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {200, 110};  // centred on (200, 110)
  rt->rotation = 90;
  frame();
  // A quarter turn swaps the sides of the 200 x 20 rect about its centre: x 190 to 210, y 10 to
  // 210.
  expectRect(screenRectOf(*wheel), {190, 10, 20, 200});
  // (200, 190) lies above the upright rect, which ends at y = 120, so only a hit test that turns
  // the rect finds the wheel there.
  EXPECT_EQ(ui.raycast({200, 190}), wheel);
  EXPECT_EQ(ui.raycast({280, 110}), nullptr) << "inside the upright rect, outside the turned one";
}

class SliderTest : public WidgetsTest {
protected:
  // A track 200 units wide from x = 100, its handle 20 wide; range 10..20 in whole numbers.
  SliderTest() {
    GameObject* o = widget("Volume", {100, 100, 200, 30});
    slider = o->addComponent<Slider>();
    GameObject* area = GameObject::create("Handle Area", o->transform());
    area->addComponent<RectTransform>()->stretch();
    GameObject* handle = widget("Handle", {0, 0, 0, 0}, area);
    auto* h = handle->getComponent<RectTransform>();
    // The handle brings only its width and a centred pivot. The slider moves it along the area
    // according to the value.
    h->sizeDelta = {20, 0};
    h->pivot = {0.5f, 0.5f};
    h->anchoredPosition = {};
    slider->handleRect = h;
    slider->minValue = 10;
    slider->maxValue = 20;
    slider->wholeNumbers = true;
    // Records announced values in order, so the tests can also see when nothing was announced.
    slider->onValueChanged.addListener([this](float v) { heard.push_back(v); });
  }
  Slider* slider = nullptr;
  std::vector<float> heard;
};

TEST_F(SliderTest, PressJumpsToThePointAndDragsClampToTheRange) {
  // The handle starts at the low end around x = 100, so this press falls on the bare track and the
  // value jumps: 10 + 0.25 * 10 = 12.5, which rounds up to 13.
  input.pointerDown(150, 115);  // a quarter along: 12.5, rounded
  frame();
  EXPECT_FLOAT_EQ(slider->value, 13);
  input.pointerMove(1000, 115);
  frame();
  EXPECT_FLOAT_EQ(slider->value, 20);
  // The pointer is now left of the track and far above it. The drag still belongs to the slider,
  // only the horizontal place counts, and the value stops at 10.
  input.pointerMove(-50, 300);
  frame();
  EXPECT_FLOAT_EQ(slider->value, 10);
  input.pointerUp(-50, 300);
  frame();
  // The three changes are heard once each, and the release adds nothing.
  EXPECT_EQ(heard, (std::vector<float>{13, 20, 10}));
}

TEST_F(SliderTest, DragFromTheHandleKeepsItUnderTheFinger) {
  slider->setValue(15);
  // The handle is moved when a frame runs, so its rect is read only after this one. The value 15
  // is halfway through 10 to 20, which puts the centre at x = 200.
  frame();
  const Vector2 handleCentre = screenRectOf(*slider->handleRect->gameObject())->center();
  EXPECT_FLOAT_EQ(handleCentre.x, 200);
  // Drops whatever setValue announced, so that only the drag is checked.
  heard.clear();
  // The handle spans x 190 to 210. Grabbing it at 206 must not move it: the value stays 15 and
  // nothing is heard until the pointer moves.
  input.pointerDown(206, 115);  // on the handle, right of its centre
  frame();
  EXPECT_FLOAT_EQ(slider->value, 15);
  input.pointerMove(226, 115);  // 20 units = 1 step
  frame();
  EXPECT_FLOAT_EQ(slider->value, 16);
  EXPECT_EQ(heard, (std::vector<float>{16}));
}

TEST_F(SliderTest, ValueWrittenByNameIsClampedUnheardAndNotInteractableIgnoresThePointer) {
  const FieldInfo* field = registry().findField("Slider.value");
  ASSERT_NE(field, nullptr);
  // Writing through the registry sets the bare field, 99 included. The next frame brings it into
  // the range, and the listeners are not told.
  field->set(slider, Value(99.0f));
  frame();
  EXPECT_FLOAT_EQ(slider->value, 20);
  EXPECT_TRUE(heard.empty());
  slider->interactable = false;
  // On an interactable slider this press would give 13, as in the jump test, so a value still at
  // 20 shows that it was ignored.
  input.pointerDown(150, 115);
  frame();
  EXPECT_FLOAT_EQ(slider->value, 20);
}

class InputFieldTest : public WidgetsTest {
protected:
  InputFieldTest() {
    GameObject* o = widget("Code", {100, 100, 300, 50});
    field = o->addComponent<InputField>();
    GameObject* shown = GameObject::create("Text", o->transform());
    shown->addComponent<RectTransform>()->stretch();
    // The field keeps its own text and shows it through this child, so the tests can compare the
    // two.
    field->textComponent = shown->addComponent<Text>();
    field->onEndEdit.addListener([this](const std::string& t) { ended.push_back(t); });
  }
  InputField* field = nullptr;
  std::vector<std::string> ended;
};

TEST_F(InputFieldTest, ClickFocusesTypingEditsAndReturnEndsTheEdit) {
  input.typeText("ignored");  // nothing is focused yet
  // The frames in this click also use up the text typed before it. None of that text may turn up
  // in the field, which had no focus when it was typed.
  click({150, 120});
  ASSERT_TRUE(field->isFocused());
  // Typing and keys are queued together for one frame and must be applied in order: "Qix", then
  // "Qi", then "Qim". Handling all text before the keys would give "Qix" instead.
  input.typeText("Qix");
  input.keyDown("Backspace");
  input.typeText("m");
  frame();
  EXPECT_EQ(field->text, "Qim");
  input.keyUp("Backspace");
  input.keyDown("Return");
  frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Qim"}));
  EXPECT_EQ(field->textComponent->text, "Qim");
}

TEST_F(InputFieldTest, PressElsewhereEndsTheEditAndTheLimitCountsCharacters) {
  field->characterLimit = 3;
  // Gives the field focus directly, without a pointer press.
  field->activate();
  // With a limit of 3 characters the last letter is refused and five bytes remain. A limit counted
  // in bytes would have stopped after the second letter.
  input.typeText("\xC3\xA9t\xC3\xA9s");  // "étés": four characters, six bytes
  frame();
  EXPECT_EQ(field->text, "\xC3\xA9t\xC3\xA9");
  // Removes the whole two-byte letter; taking off a single byte would leave broken UTF-8 behind.
  input.keyDown("Backspace");
  frame();
  EXPECT_EQ(field->text, "\xC3\xA9t");
  // The point is outside the field, which spans x 100 to 400 and y 100 to 150. The press ends the
  // edit and reports the text as it stands.
  click({900, 600});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"\xC3\xA9t"}));
}

// The draw list in ImGui's pixels: origin top left.
struct Bounds {
  // Starts inside out, so the first vertex replaces all four values. An empty list leaves x1 below
  // x0.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Bounds boundsOf(const UiDrawList& list) {
  Bounds b;
  for (const UiVertex& v : list.vertices) {
    b.x0 = std::min(b.x0, v.x), b.y0 = std::min(b.y0, v.y);
    b.x1 = std::max(b.x1, v.x), b.y1 = std::max(b.y1, v.y);
  }
  return b;
}
// Measures a shape by its triangles, so a test need not know how the gauge was cut into them.
// Areas that overlap would count twice.
struct Coverage {
  float area = 0, cx = 0, cy = 0;  // covered pixels and their centroid
};
Coverage coverageOf(const UiDrawList& list) {
  Coverage c;
  for (std::size_t i = 0; i + 2 < list.indices.size(); i += 3) {
    const UiVertex &a = list.vertices[list.indices[i]], &b = list.vertices[list.indices[i + 1]],
                   &d = list.vertices[list.indices[i + 2]];
    // Half the cross product of two edges; the absolute value makes the winding irrelevant. For
    // (0, 0), (200, 0) and (0, 100) it gives 10,000.
    const float area = std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
    c.area += area;
    // Each triangle's centre is weighted by its area, and the sum is divided by the total at the
    // end. That division is skipped for an empty shape, whose centroid stays at 0.
    c.cx += area * (a.x + b.x + d.x) / 3;
    c.cy += area * (a.y + b.y + d.y) / 3;
  }
  if (c.area > 0) c.cx /= c.area, c.cy /= c.area;
  return c;
}

TEST_F(WidgetsTest, DrawListIsInTopLeftPixelsWithTheTintAndFlippedPictureRows) {
  GameObject* panel = widget("Panel", {0, 0, 100, 50});
  panel->getComponent<Image>()->color = Color::black();
  // The pixels do not matter here. The texture only has to be recognised in the second command.
  auto picture = std::make_shared<Texture>(2, 2);
  GameObject* photo = widget("Photo", {200, 0, 100, 100});
  photo->getComponent<Image>()->texture = picture;
  const UiDrawList list = ui.buildDrawList();

  // The two widgets use different textures, so they cannot share a command.
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_NE(list.commands[0].texture, nullptr) << "solid shapes sample the font atlas's white pixel";
  EXPECT_EQ(list.commands[1].texture, picture);
  const UiVertex& first = list.vertices[list.indices[list.commands[0].indexOffset]];
  EXPECT_EQ(first.rgba, 0xFF000000u);
  // The panel is 50 units high at the bottom of a 720 px screen, so counted from the top its
  // vertices lie between 670 and 720.
  for (std::uint32_t i = 0; i < list.commands[0].indexCount; ++i)
    EXPECT_GE(list.vertices[list.indices[list.commands[0].indexOffset + i]].y, 670.0f);
  // The picture's top edge (v = 1) is the top of the widget.
  for (std::uint32_t i = 0; i < list.commands[1].indexCount; ++i) {
    const UiVertex& v = list.vertices[list.indices[list.commands[1].indexOffset + i]];
    // The photo spans y 620 to 720 from the top, so 670 is its middle and separates the upper
    // vertices from the lower ones.
    EXPECT_FLOAT_EQ(v.v, v.y < 670 ? 1.0f : 0.0f);
  }
}

TEST_F(WidgetsTest, GaugesFillTheirShareOfTheRectFromTheirOrigin) {
  struct Case {
    const char* what;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;          // share of the rect
    float cx, cy;        // centroid side in top-left pixels: -1 below/left of the centre, +1 above/right, 0 either
  };
  // Clockwise from the bottom runs to the left, so the first quarter fills the lower left part.
  // Three quarters clockwise from the top leave out the upper left, which pulls the centroid to
  // the lower right.
  const Case cases[] = {
      {"half from the left", FillMethod::Horizontal, 0, true, 0.5f, 0.5f, -1, 0},
      {"a quarter from the right", FillMethod::Horizontal, 1, true, 0.25f, 0.25f, 1, 0},
      {"a third from the bottom", FillMethod::Vertical, 0, true, 1 / 3.0f, 1 / 3.0f, 0, 1},
      {"a quarter round clockwise from the bottom", FillMethod::Radial360, 0, true, 0.25f, 0.25f, -1, 1},
      {"a quarter round anticlockwise from the bottom", FillMethod::Radial360, 0, false, 0.25f, 0.25f, 1, 1},
      {"three quarters round clockwise from the top", FillMethod::Radial360, 2, true, 0.75f, 0.75f, 1, 1},
      {"nothing", FillMethod::Radial360, 0, true, 0, 0, 0, 0},
  };
  // The canvas is emptied before each case, because a gauge left from the one before would add to
  // the measured area.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (canvas->transform()->childCount() > 0) destroyImmediate(canvas->transform()->getChild(0)->gameObject());
    auto* gauge = widget("Gauge", {100, 100, 200, 100})->getComponent<Image>();
    gauge->type = ImageType::Filled;
    gauge->fillMethod = c.method;
    gauge->fillOrigin = c.origin;
    gauge->fillClockwise = c.clockwise;
    gauge->fillAmount = c.amount;
    const Coverage got = coverageOf(ui.buildDrawList());
    EXPECT_NEAR(got.area, c.area * 200 * 100, 1.0f);
    // The gauge's centre is at (200, 150) from the bottom left, which is y = 570 from the top.
    const float cx = got.cx - 200, cy = got.cy - (720 - 150);  // from the rect's centre
    if (c.cx != 0) {
      // Multiplying by the expected sign lets one comparison serve both sides. Half from the left
      // covers x 100 to 200, so its centroid is at -50 from the centre, and -50 * -1 = 50 passes.
      EXPECT_GT(cx * c.cx, 1.0f) << cx;
    }
    if (c.cy != 0) {
      // y grows downwards here, so a cy of 1 asks for a centroid below the centre, as for the
      // third filled from the bottom.
      EXPECT_GT(cy * c.cy, 1.0f) << cy;
    }
  }
}

TEST_F(WidgetsTest, CanvasesDrawInSortOrderAndAnInvisibleGroupDrawsNothing) {
  GameObject* overlay = GameObject::create("Overlay");
  // The sorting order has to decide: Front is created before Back but belongs to the canvas with
  // order 5, so it is drawn after the one with order 1.
  overlay->addComponent<Canvas>()->sortingOrder = 5;
  canvas->getComponent<Canvas>()->sortingOrder = 1;
  GameObject* front = widget("Front", {0, 0, 10, 10}, overlay);
  front->getComponent<Image>()->color = Color::red();
  widget("Back", {0, 0, 10, 10})->getComponent<Image>()->color = Color::blue();
  UiDrawList list = ui.buildDrawList();
  ASSERT_FALSE(list.vertices.empty());
  // Red sits in the lowest byte and alpha in the highest. The last vertex in the list belongs to
  // what is drawn on top, and the raycast below must agree with that order.
  EXPECT_EQ(list.vertices.back().rgba, 0xFF0000FFu) << "red, drawn last";
  EXPECT_EQ(ui.raycast({5, 5}), front);

  overlay->addComponent<CanvasGroup>()->alpha = 0;
  list = ui.buildDrawList();
  for (const UiVertex& v : list.vertices) EXPECT_NE(v.rgba, 0xFF0000FFu);
}

TEST_F(WidgetsTest, TextIsLaidOutInItsRectByAlignmentAndWrapsAtWords) {
  GameObject* o = GameObject::create("Label", canvas->transform());
  // From the top left this rect spans x 100 to 500 and y 420 to 620, which is where the expected
  // edges below come from.
  o->addComponent<RectTransform>()->place({0, 0}, {400, 200}, {100, 100});
  auto* text = o->addComponent<Text>("Hello");
  text->fontSize = 36;
  auto boundsFor = [&](TextAnchor a) {
    text->alignment = a;
    return boundsOf(ui.buildDrawList());
  };
  const Bounds upperLeft = boundsFor(TextAnchor::UpperLeft);
  // The tolerances leave room for the space around the glyphs, with more of it vertically, where a
  // line is taller than its letters.
  EXPECT_NEAR(upperLeft.x0, 100, 4);
  EXPECT_NEAR(upperLeft.y0, 720 - 300, 12);
  const Bounds lowerRight = boundsFor(TextAnchor::LowerRight);
  EXPECT_NEAR(lowerRight.x1, 500, 4);
  EXPECT_NEAR(lowerRight.y1, 720 - 100, 12);
  const Bounds centre = boundsFor(TextAnchor::MiddleCenter);
  EXPECT_NEAR((centre.x0 + centre.x1) / 2, 300, 3);

  text->alignment = TextAnchor::UpperLeft;
  // Too long for 400 units at this size, so it has to break. A height above 54 px, one and a half
  // times the font size, cannot come from a single line.
  text->text = "one two three four five six seven eight nine ten";
  const Bounds wrapped = boundsOf(ui.buildDrawList());
  EXPECT_LE(wrapped.x1, 500 + 1);
  EXPECT_GT(wrapped.y1 - wrapped.y0, 36 * 1.5f) << "more than one line";
}

TEST_F(WidgetsTest, WidgetKindsAndNamesScriptsReach) {
  struct Case {
    std::function<void(GameObject&)> add;
    WidgetKind kind;
  };
  const Case cases[] = {
      {[](GameObject& o) { o.addComponent<Button>(); }, WidgetKind::Button},
      {[](GameObject& o) { o.addComponent<Slider>(); }, WidgetKind::Slider},
      {[](GameObject& o) { o.addComponent<InputField>(); }, WidgetKind::InputField},
      {[](GameObject& o) { o.addComponent<EventTrigger>(); }, WidgetKind::EventTrigger},
      {[](GameObject&) {}, WidgetKind::Image},
  };
  // widget() gives each object an Image, so the kind of the added component must win over it. The
  // last case adds nothing and is left as a plain Image.
  for (const Case& c : cases) {
    GameObject* o = widget("W", {0, 0, 10, 10});
    c.add(*o);
    EXPECT_EQ(widgetKind(*o), c.kind) << widgetKindName(c.kind);
  }
  EXPECT_EQ(widgetKind(*GameObject::create("Plain")), WidgetKind::None);

  GameObject* o = widget("Named", {0, 0, 10, 10});
  auto* b = o->addComponent<Button>();
  auto* label = o->addComponent<Text>();
  for (const char* name : {"Text.text", "Slider.value", "Button.interactable", "Image.fillAmount",
                           "CanvasGroup.alpha", "InputField.text", "EventSystem.pixelDragThreshold"})
    EXPECT_NE(registry().findField(name), nullptr) << name;
  // The values are set by name, as a script would do it, and then read from the components
  // themselves.
  registry().findField("Button.interactable")->set(b, Value(false));
  registry().findField("Text.text")->set(label, Value("3"));
  EXPECT_FALSE(b->interactable);
  EXPECT_EQ(label->text, "3");
  // The operation is handed the game object, not the component, and has to find the Image on it.
  EXPECT_TRUE(callOperation("Image.SetEnabled", o, std::vector<Value>{Value(false)}).ok);
  EXPECT_FALSE(o->getComponent<Image>()->enabled());
}

}  // namespace
}  // namespace engine::testing
