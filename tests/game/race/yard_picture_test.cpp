// The yard through the OpenGL backend after a slide: skid marks on the runway and dust in the
// air. Runs under an X display (xvfb-run); saves the frame as testyard_slide.png in
// $VELKARO_TEST_TMP (else the system's temp folder) for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>

#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/race/chase_camera.h"
#include "game/race/vehicle/skidmarks_manager.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

TEST(YardPicture, SlideLeavesMarksAndDust) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run for the picture";
  AssetGuard guard;
  VehicleSettings::instance().controllerType = ControllerType::Custom;
  VehicleSettings::instance().useTelemetry = true;
  auto window = engine::Window::create({.title = "yard", .width = 960, .height = 540, .vsync = false, .hidden = true});
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 window on this display";
  Headless h;
  auto renderer = engine::Renderer::createGl(*window, engine::RenderQuality::High);
  ASSERT_TRUE(renderer);
  engine::Renderer& r = h.engine.addService(std::move(renderer));
  h.engine.scenes().registerScene(kTestyardScene, "testyard", [](engine::Scene&) { buildTestyard(); });
  h.engine.scenes().loadSceneNow(kTestyardScene);
  auto* car = engine::findWithTag("Player")->getComponent<CarController>();
  // Software rasterisers are slow: draw only the last frames.
  auto* camera = engine::findObjectOfType<engine::Camera>();
  ASSERT_TRUE(camera);
  camera->setEnabled(false);
  h.step(5.2f);
  car->gasInput = 1;
  while (car->speed < 75) h.step(0.02f);
  car->gasInput = 0.6f;
  car->steerInput = -1;
  car->handbrakeInput = 1;
  h.step(1.2f);
  car->steerInput = 0;
  car->handbrakeInput = 0;
  car->gasInput = 0;
  car->brakeInput = 0.3f;
  h.step(0.5f);
  // A look from above the strips towards the car.
  auto* sections = engine::findObjectOfType<SkidmarksManager>();
  ASSERT_TRUE(sections);
  engine::Vector3 middle{};
  const int laid = std::min(sections->numMarks, sections->maxMarks);
  for (int i = 0; i < laid; ++i) middle += sections->skidmarks[std::size_t(i)].pos / float(laid);
  engine::findObjectOfType<ChaseCamera>()->setEnabled(false);
  engine::Transform* rig = camera->transform()->root();
  const engine::Vector3 carAt = car->transform()->position();
  rig->setPosition(middle + (middle - carAt).normalized() * 6 + engine::Vector3{3, 7, 0});
  rig->lookAt((middle + carAt) * 0.5f);
  camera->transform()->setLocalPositionAndRotation({}, engine::Quaternion::identity());
  camera->setEnabled(true);
  h.step(0.1f);
  auto* marks = engine::findObjectOfType<SkidmarksManager>();
  ASSERT_TRUE(marks);
  EXPECT_GT(marks->numMarks, 20);
  int dust = 0;
  for (auto* ps : engine::findObjectsOfType<engine::ParticleSystem>()) dust += ps->particleCount();
  EXPECT_GT(dust, 10);
  const char* root = std::getenv("VELKARO_TEST_TMP");
  const std::filesystem::path dir = root ? root : std::filesystem::temp_directory_path().string();
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(r.saveScreenshot(dir / "testyard_slide.png"));
  std::printf("[ picture ] %s (%d marks, %d dust particles)\n", (dir / "testyard_slide.png").c_str(), marks->numMarks, dust);
}

}  // namespace
}  // namespace game::testing
