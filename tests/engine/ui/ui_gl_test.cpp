// Widgets drawn through the OpenGL backend (Mesa's software rasteriser under Xvfb is enough).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

TEST(UiOnScreen, AnImageTintedBlackIsBlackOnScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run to test the OpenGL backend";
  auto window = Window::create({.title = "widget test", .width = 320, .height = 240, .vsync = false, .hidden = true});
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 window on this display";
  {
    Engine engine;
    auto& input = engine.addService(std::make_unique<InputSystem>());
    input.setScreenSize(320, 240);
    engine.addService(std::make_unique<UiSystem>());
    Renderer& renderer = engine.addService(Renderer::createGl(*window));

    GameObject* eye = GameObject::create("Camera");
    auto* camera = eye->addComponent<Camera>();
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(Color::white());

    GameObject* canvas = GameObject::create("Canvas");
    canvas->addComponent<RectTransform>();
    canvas->addComponent<Canvas>();
    GameObject* swatch = GameObject::create("Swatch", canvas->transform());
    swatch->addComponent<RectTransform>()->place({0.5f, 0.5f}, {120, 80});
    swatch->addComponent<Image>()->color = Color::black();

    engine.frame(1.0 / 60);
    auto image = renderer.readFramebuffer();
    ASSERT_TRUE(image);
    auto rgb = [&](int x, int y) { return image->pixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(160, 120), 0x000000u) << "the widget's centre";
    EXPECT_EQ(rgb(10, 10), 0xFFFFFFu) << "the camera's background around it";
  }
}

}  // namespace
}  // namespace engine
