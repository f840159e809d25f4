// Widgets drawn through the OpenGL backend (Mesa's software rasteriser under Xvfb is enough).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// A camera clearing to white and an empty canvas over it; returns the canvas.
GameObject* whiteFrameWithCanvas() {
  // A solid white clear gives a known colour wherever no widget draws, so a pixel read back can be
  // told apart from a dark widget.
  auto* camera = GameObject::create("Camera")->addComponent<Camera>();
  camera->setClearFlags(CameraClearFlags::SolidColor);
  camera->setBackgroundColor(Color::white());
  GameObject* canvas = GameObject::create("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  return canvas;
}

TEST(UiOnScreen, AnImageTintedBlackIsBlackOnScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run to test the OpenGL backend";
  // The window stays hidden, and without vsync a frame does not wait for the display.
  auto window = Window::create({.title = "widget test", .width = 320, .height = 240, .vsync = false, .hidden = true});
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 window on this display";
  {
    Engine engine;
    auto& input = engine.addService(std::make_unique<InputSystem>());
    // The input's screen size matches the window, so with no scaler one canvas unit is one pixel
    // of the frame.
    input.setScreenSize(320, 240);
    engine.addService(std::make_unique<UiSystem>());
    Renderer& renderer = engine.addService(Renderer::createGl(*window));

    GameObject* canvas = whiteFrameWithCanvas();
    GameObject* swatch = GameObject::create("Swatch", canvas->transform());
    // Centred on 320 x 240, the swatch covers x 100 to 220 and y 80 to 160, so (160, 120) is
    // inside it and (10, 10) well outside.
    swatch->addComponent<RectTransform>()->place({0.5f, 0.5f}, {120, 80});
    swatch->addComponent<Image>()->color = Color::black();

    engine.frame(1.0 / 60);
    auto image = renderer.readFramebuffer();
    ASSERT_TRUE(image);
    // The mask drops the top byte, so only the colour channels are compared.
    auto rgb = [&](int x, int y) { return image->pixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(160, 120), 0x000000u) << "the widget's centre";
    EXPECT_EQ(rgb(10, 10), 0xFFFFFFu) << "the camera's background around it";
  }
}

// The engine's own notice (progress not being saved) is drawn over every widget only by a
// renderer that draws, and is no widget: the pointer still finds what lies under it.
TEST(UiOnScreen, TheEngineNoticeCoversTheTopOfTheFrameAndTakesNoPointer) {
  // The service's callback captures this string by reference and returns its current text, so the
  // test switches the notice by assigning or clearing it. It is declared before the engines so
  // that it outlives them.
  std::string notice = "Progress is not being saved";
  // A white frame with a white widget along its top.
  auto build = [&](Engine& engine, std::unique_ptr<Renderer> renderer) -> Renderer& {
    engine.addService(std::make_unique<InputSystem>()).setScreenSize(320, 240);
    engine.addService(std::make_unique<UiSystem>()).setNotice([&] { return notice; });
    Renderer& added = engine.addService(std::move(renderer));
    GameObject* strip = GameObject::create("Strip", whiteFrameWithCanvas()->transform());
    // Anchored to the top centre, the strip fills the top 40 pixels across the whole width.
    strip->addComponent<RectTransform>()->place({0.5f, 1}, {320, 40});
    strip->addComponent<Button>();
    strip->addComponent<Image>()->color = Color::white();
    return added;
  };
  {
    Engine engine;
    Renderer& renderer = build(engine, Renderer::createNull(320, 240));
    engine.frame(1.0 / 60);
    // Counts the commands with the notice set, then again without it. Equal counts mean that the
    // null renderer was never given the notice to draw.
    const int withNotice = renderer.lastFrameStats().uiCommands;
    notice.clear();
    engine.frame(1.0 / 60);
    EXPECT_EQ(renderer.lastFrameStats().uiCommands, withNotice) << "the null renderer got the notice";
  }

  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run to test the OpenGL backend";
  auto window = Window::create({.title = "notice test", .width = 320, .height = 240, .vsync = false, .hidden = true});
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 window on this display";
  // Declared after the window and so destroyed before it, since the engine's renderer draws
  // through that window.
  Engine engine;
  Renderer& renderer = build(engine, Renderer::createGl(*window));
  auto rgb = [&](int x, int y) { return renderer.readFramebuffer()->pixel(x, y) & 0xFFFFFFu; };
  // The null renderer's part above left the text empty, so it is set again.
  notice = "Progress is not being saved";
  engine.frame(1.0 / 60);
  // Image rows count from the top, so (2, 2) lies in the strip. The strip is white, 0xFF in the
  // lowest channel, so a value under 0x80 can only come from something dark drawn over it.
  EXPECT_LT(rgb(2, 2) & 0xFF, 0x80u) << "the band over the white widget at the top";
  EXPECT_EQ(rgb(160, 120), 0xFFFFFFu) << "the frame below the band";
  // The raycast counts y from the bottom: 235 of 240 is 5 pixels below the top edge, under the
  // band. Finding Strip shows that the band takes no pointer.
  GameObject* under = engine.service<UiSystem>()->raycast({160, 235});
  EXPECT_TRUE(under && under->name() == "Strip") << "the widget under the band";
  notice.clear();
  engine.frame(1.0 / 60);
  EXPECT_EQ(rgb(2, 2), 0xFFFFFFu) << "no notice, no band";
}

}  // namespace
}  // namespace engine
