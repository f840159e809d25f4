// The mirror's pixels through the OpenGL backend (Mesa's software rasteriser under Xvfb): what
// stands on the floor shows in it upside down where the eye expects it, one-sided faces still
// face the eye (the winding is turned round), and what lies under the floor never shows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/renderer.h"
#include "game/effects/mirror_reflection.h"
#include "game/state/process_values.h"

namespace game::testing {
namespace {

using namespace engine;

struct Rgb {
  int r, g, b;
};

class MirrorGl : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run to test the OpenGL backend";
    window_ = Window::create({.title = "mirror test", .width = 320, .height = 240, .vsync = false, .hidden = true});
    if (!window_) GTEST_SKIP() << "no OpenGL 3.3 window on this display";
    auto renderer = Renderer::createGl(*window_, RenderQuality::Medium);  // low renders no reflection
    ASSERT_TRUE(renderer);
    resetProcessWideValues();
    engine_ = std::make_unique<Engine>();
    renderer_ = &engine_->addService(std::move(renderer));
  }
  void TearDown() override {
    engine_.reset();
    window_.reset();
  }
  GameObject* shape(const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, Vector3 position) {
    GameObject* go = GameObject::create(name);
    go->transform()->setPosition(position);
    go->addComponent<MeshFilter>(std::move(mesh));
    go->addComponent<MeshRenderer>(std::move(material));
    return go;
  }
  Rgb at(const PixelImage& image, Vector3 screen) const {
    const std::uint32_t p = image.pixel(int(screen.x), image.height - 1 - int(screen.y));
    return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Engine> engine_;
  Renderer* renderer_ = nullptr;
};

TEST_F(MirrorGl, WhatStandsOnTheFloorShowsInItAndWhatLiesUnderItDoesNot) {
  GameObject* eye = GameObject::create("Eye");
  eye->transform()->setPosition({0, 2, -4});
  eye->transform()->lookAt({0, 0, 1});
  auto* camera = eye->addComponent<Camera>();
  camera->setClearFlags(CameraClearFlags::SolidColor);
  camera->setBackgroundColor(Color::black());

  auto floorLook = Material::mirror(Color::white(), 1.0f);
  floorLook->setFloat("specular", 0);
  GameObject* floor = shape("Floor", Primitives::plane({12, 12}), floorLook, {0, 0, 0});
  floor->addComponent<MirrorReflection>();
  // A one-sided red card facing the eye, standing on the floor; a green block under the floor
  // right where the card's reflection falls, between the mirrored eye and the floor.
  shape("Card", Primitives::quad({1.2f, 1.2f}), Material::unlit(Color::red()), {0, 0.6f, 2});
  shape("Under", Primitives::cube({1.5f, 0.5f, 0.8f}), Material::unlit(Color::green()), {0, -0.35f, 0.3f});

  for (int i = 0; i < 2; ++i) engine_->frame(1.0 / 60);
  const auto image = renderer_->readFramebuffer();
  ASSERT_TRUE(image);
  const Rgb card = at(*image, camera->worldToScreenPoint({0, 0.6f, 2}));
  EXPECT_GT(card.r, 200) << "the card itself";
  const Rgb reflected = at(*image, camera->worldToScreenPoint({0, -0.4f, 2}));
  EXPECT_GT(reflected.r, 120) << "the card's reflection";
  EXPECT_LT(reflected.g, 60) << "nothing under the floor shows in the mirror";
  const Rgb beside = at(*image, camera->worldToScreenPoint({4, 0, 4}));
  EXPECT_LT(beside.r, 90) << "beside the reflection the floor shows the black background";
}

}  // namespace
}  // namespace game::testing
