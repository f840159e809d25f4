// Pixels through the OpenGL backend (Mesa's software rasteriser under Xvfb is enough).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/lens_flare.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/skybox.h"
#include "engine/render/terrain_renderer.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// Signed ints, so that channels can be subtracted from each other without wrapping.
struct Rgb {
  int r, g, b;
};

// Unpacks a pixel whose lowest byte is red and drops its alpha: 0xFF0000FF gives {255, 0, 0}. Rows
// count from the top of the image.
Rgb at(const PixelImage& image, int x, int y) {
  const std::uint32_t p = image.pixel(x, y);
  return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
}

void expectNear(Rgb got, Rgb want, int tolerance) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
}

// Gives each test its own hidden 320 x 240 window, engine and GL renderer. A machine without a
// display or a suitable context skips the test, but a renderer that fails on a working window is a
// failure. TearDown also runs after a skip, when both pointers are still null.
class GlRender : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run to test the OpenGL backend";
    window_ = Window::create({.title = "render test", .width = 320, .height = 240, .vsync = false, .hidden = true});
    if (!window_) GTEST_SKIP() << "no OpenGL 3.3 window on this display";
    auto renderer = Renderer::createGl(*window_);
    ASSERT_TRUE(renderer) << "the GL backend did not start";
    engine_ = std::make_unique<Engine>();
    // The engine takes ownership; renderer_ only borrows and dangles once engine_ is reset.
    renderer_ = &engine_->addService(std::move(renderer));
  }
  void TearDown() override {
    engine_.reset();  // the renderer goes before its window
    window_.reset();
  }

  // Clears to solid black, so a pixel that nothing drew reads as 0 in every channel unless the
  // test picks another background.
  Camera* makeCamera(const char* name, Vector3 position) {
    GameObject* go = GameObject::create(name);
    go->transform()->setPosition(position);
    auto* camera = go->addComponent<Camera>();
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(Color::black());
    return camera;
  }
  // Light the face towards -z fully: ambient 0.2 * 0.9 (hemisphere at a vertical face) + sun 0.82.
  void addFrontLight() {
    GameObject* sun = GameObject::create("Sun");
    sun->transform()->setForward(Vector3::forward());
    // 0.2 * 0.9 + 0.82 = 1.0, so a lit face comes out in the material's own colour and tests can
    // compare against it directly.
    sun->addComponent<Light>()->setIntensity(0.82f);
    sun->getComponent<Light>()->setColor(Color::white());
    renderer_->settings().ambientLight = {0.2f, 0.2f, 0.2f, 1};
  }
  GameObject* makeCube(const char* name, Vector3 position, std::shared_ptr<Material> material) {
    GameObject* go = GameObject::create(name);
    go->transform()->setPosition(position);
    go->addComponent<MeshFilter>(Primitives::cube());
    go->addComponent<MeshRenderer>(std::move(material));
    return go;
  }
  // Advances the engine by one 60 Hz step and reads back what was drawn. It returns a value, so it
  // cannot use ASSERT; a failed read is recorded and an empty image returned.
  PixelImage frame() {
    engine_->frame(1.0 / 60);
    auto image = renderer_->readFramebuffer();
    EXPECT_TRUE(image);
    return image ? *image : PixelImage{};
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Engine> engine_;
  Renderer* renderer_ = nullptr;
};

TEST_F(GlRender, LitCubeShowsItsColourAtTheCentre) {
  addFrontLight();
  makeCamera("Camera", {0, 0, -3});
  auto paint = Material::lit(Color::from255(200, 60, 30));
  // A highlight would add white on top of the paint and spoil the comparison.
  paint->setFloat("specular", 0);
  makeCube("Cube", {0, 0, 0}, paint);
  const PixelImage image = frame();
  ASSERT_EQ(image.width, 320);
  expectNear(at(image, 160, 120), {200, 60, 30}, 6);
  expectNear(at(image, 5, 5), {0, 0, 0}, 1);  // background round it
}

TEST_F(GlRender, RenderTextureOnAQuadShowsTheSecondCamerasView) {
  // The second camera looks at a green cube far off to the side, where the first cannot see.
  auto monitor = std::make_shared<RenderTexture>(128, 128);
  Camera* second = makeCamera("Monitor camera", {100, 0, -3});
  second->setTargetTexture(monitor);
  // The lower depth puts this camera ahead of the main one, so the quad shows a picture drawn in
  // the same frame.
  second->setDepth(-1);
  makeCube("Green cube", {100, 0, 0}, Material::unlit(Color::green()));

  // Blue tells the main camera's background apart from the black one inside the monitor picture.
  makeCamera("Camera", {0, 0, -2})->setBackgroundColor(Color::blue());
  GameObject* screen = GameObject::create("Screen");
  screen->addComponent<MeshFilter>(Primitives::quad({2, 2}));
  screen->addComponent<MeshRenderer>(Material::unlit(Color::white(), monitor));

  const PixelImage image = frame();
  // At 2 m a 60 degree view 240 pixels high shows about 2.31 m, or 104 pixels a metre. The 2 m
  // quad therefore covers columns 56 to 264 and rows 16 to 224, which puts the corner sample below
  // inside it and column 20 outside.
  expectNear(at(image, 160, 120), {0, 255, 0}, 4);
  // Near its corner the quad shows the monitor camera's black background; beside it, the
  // first camera's blue.
  expectNear(at(image, 105, 47), {0, 0, 0}, 4);
  expectNear(at(image, 20, 120), {0, 0, 255}, 4);
}

TEST_F(GlRender, WidgetImageTintedBlackIsBlack) {
  Camera* camera = makeCamera("Camera", {0, 0, -3});
  // White, so a quad whose tint was ignored, or that was not drawn at all, could not pass for
  // black.
  camera->setBackgroundColor(Color::white());
  UiDrawList list;
  const std::uint32_t black = 0xFF000000u;
  list.vertices = {{100, 80, 0, 0, black}, {220, 80, 1, 0, black}, {220, 160, 1, 1, black}, {100, 160, 0, 1, black}};
  list.indices = {0, 1, 2, 0, 2, 3};
  // The rectangle spans the whole frame, and the six indices from 0 make up both triangles.
  list.commands.push_back({nullptr, Rect{0, 0, 320, 240}, 0, 6});
  renderer_->submitUi(std::move(list));
  const PixelImage image = frame();
  expectNear(at(image, 160, 120), {0, 0, 0}, 1);
  expectNear(at(image, 10, 10), {255, 255, 255}, 1);
  // Top-left origin: the quad spans rows 80..160 from the top.
  expectNear(at(image, 160, 85), {0, 0, 0}, 1);
  expectNear(at(image, 160, 75), {255, 255, 255}, 1);
}

TEST_F(GlRender, ACameraDrawsItsOwnSkyWhileItsSkyboxIsOnElseTheScenes) {
  renderer_->settings().skybox = Material::sky(SkyPreset::ClearDay);
  auto red = Material::sky(SkyPreset::ClearDay);
  for (const char* k : {"zenithColor", "horizonColor", "groundColor"}) red->setColor(k, Color::red());
  // A sun disc or clouds could put white into the sampled pixel and raise its blue.
  red->setFloat("sunSize", 0), red->setFloat("clouds", 0);
  Camera* camera = makeCamera("Camera", {0, 0, 0});
  camera->setClearFlags(CameraClearFlags::Skybox);
  auto* sky = camera->gameObject()->addComponent<Skybox>();
  sky->material = red;
  Rgb own = at(frame(), 160, 120);
  EXPECT_GT(own.r, 200);
  EXPECT_LT(own.b, 40);
  // The component and its red material stay on the camera; switching it off is enough to bring the
  // scene's sky back.
  sky->setEnabled(false);
  Rgb scene = at(frame(), 160, 120);
  EXPECT_GT(scene.b, scene.r) << "the scene's blue sky";
}

// The same flare is rendered twice, before and after the camera gets its layer, so the layer is
// the only difference between black and lit.
TEST_F(GlRender, OnlyACameraWithAFlareLayerShowsLensFlares) {
  Camera* camera = makeCamera("Camera", {0, 0, -5});
  GameObject::create("Lamp")->addComponent<LensFlare>();
  expectNear(at(frame(), 160, 120), {0, 0, 0}, 1);
  camera->gameObject()->addComponent<FlareLayer>();
  EXPECT_GT(at(frame(), 160, 120).r, 60);
}

TEST_F(GlRender, WithoutPerPixelLightsSurfacesLoseTheirHighlights) {
  // The sun behind the camera: the face towards it is all highlight.
  addFrontLight();
  makeCamera("Camera", {0, 0, -3});
  auto shiny = Material::lit(Color::from255(90, 90, 90));
  shiny->setFloat("specular", 1);
  makeCube("Cube", {0, 0, 0}, shiny);
  // Set explicitly, so the baseline is a preset that lights per pixel.
  renderer_->setQuality(RenderQuality::Medium);
  const int lit = at(frame(), 160, 120).r;
  renderer_->setPixelLightCount(0);
  const int vertexLit = at(frame(), 160, 120).r;
  EXPECT_GT(lit, vertexLit + 20);
  EXPECT_GT(vertexLit, 40) << "the sun still lights it, per vertex";
  // The low preset lights every surface per vertex.
  renderer_->setPixelLightCount(4);
  renderer_->setQuality(RenderQuality::Low);
  EXPECT_NEAR(at(frame(), 160, 120).r, vertexLit, 3);
}

TEST_F(GlRender, TheLowGroundIsItsLayersMeanColourTheOthersShowTheLayer) {
  // A flat terrain of one layer, red and blue stripes a metre wide, seen from straight above.
  GameObject* sun = GameObject::create("Sun");
  sun->transform()->setForward(Vector3::down());
  sun->addComponent<Light>()->setColor(Color::white());
  auto data = std::make_shared<TerrainData>();
  // 17 height samples a side over 16 x 16 m, all at height 0.
  data->fillHeights(17, {16, 1, 16}, [](float, float) { return 0.0f; });
  data->alphamapResolution = 4, data->alphamapLayers = 1;
  // 4 x 4 cells with one layer make 16 weights, all of them full.
  data->alphamaps.assign(16, 1.0f);
  // Two texels stretched over a 2 m tile make stripes 1 m wide. Point filtering keeps them from
  // blending into each other, which would look like the mean colour.
  auto stripes = std::make_shared<Texture>(2, 1, std::vector<std::uint8_t>{200, 0, 0, 255, 0, 0, 200, 255});
  stripes->setFilterMode(FilterMode::Point);
  GameObject* ground = GameObject::create("Ground");
  // Centres the 16 m square under the camera.
  ground->transform()->setPosition({-8, 0, -8});
  auto* terrain = ground->addComponent<TerrainRenderer>(data);
  terrain->setLayers({{stripes, 2.0f}});
  Camera* camera = makeCamera("Camera", {0, 6, 0});
  camera->transform()->setForward(Vector3::down());
  // Returns the largest gap between red and blue along the middle row. From 6 m up a metre is
  // about 35 pixels, so steps of 7 sample each stripe about five times. One pure stripe is enough
  // to make the result large, while a small result means that every sampled column is close to
  // purple.
  auto redMinusBlue = [&] {
    const PixelImage image = frame();
    int most = 0;
    for (int x = 40; x < 280; x += 7) {
      const Rgb c = at(image, x, 120);
      most = std::max(most, std::abs(c.r - c.b));
      EXPECT_GT(c.r + c.b, 60) << "lit ground at x " << x;
      EXPECT_LT(c.g, 15) << "no green in either stripe or their mean, at x " << x;
    }
    return most;
  };
  renderer_->setQuality(RenderQuality::Medium);
  EXPECT_GT(redMinusBlue(), 80) << "the stripes";
  renderer_->setQuality(RenderQuality::Low);
  // Averaging (200, 0, 0) with (0, 0, 200) leaves red and blue equal, so the gap should be near
  // zero.
  EXPECT_LT(redMinusBlue(), 12) << "their mean, purple all over";
}

TEST_F(GlRender, ParticlesFadeIntoTheGroundTheyLeftFrom) {
  // One still white particle 2 m wide on a black background, its emitter (the ground) through
  // its middle: with a 1 m fade its lower half is gone and its upper half ramps up.
  for (const float fade : {0.0f, 1.0f}) {
    SCOPED_TRACE(fade);
    makeCamera("Camera", {0, 0, -5});
    ParticleSettings s;
    // Only emit(1) below may spawn, and zero speed, zero radius and a 100 s lifetime keep that
    // particle on the emitter.
    s.playOnAwake = false;
    s.startSpeed = {0, 0};
    s.startSize = {2, 2};
    s.startLifetime = {100, 100};
    s.shapeRadius = 0;
    s.groundFade = fade;
    GameObject* go = GameObject::create("Dust");
    auto* dust = go->addComponent<ParticleSystem>(s);
    dust->setSharedMaterial(Material::particles());
    dust->emit(1);
    const PixelImage image = frame();
    // 30 pixels are about 0.7 m at this distance (a 60 degree view 240 pixels high).
    const int below = at(image, 160, 150).r, low = at(image, 160, 108).r, high = at(image, 160, 90).r;
    if (fade == 0) {
      EXPECT_GT(below, 240);
      EXPECT_GT(low, 240);
    } else {
      EXPECT_LT(below, 5);
      // At 5 m a metre is about 41.6 pixels. Row 108 is 12 pixels above the centre, so 0.29 m up
      // and 0.29 of full brightness with a 1 m fade; row 90 is 30 pixels up, giving 0.72.
      EXPECT_NEAR(low, 0.29 * 255, 30);
      EXPECT_NEAR(high, 0.72 * 255, 30);
    }
    // Otherwise the next pass would draw its faded particle over this unfaded one.
    destroyImmediate(go);
  }
}

}  // namespace
}  // namespace engine
