// What the cars cost to draw: six cars on a start grid seen from the chase camera's place, in a
// hidden 1280 x 720 window on the low preset, against the same scene without cars (the baseline)
// and with six of the test yard's box cars, in one run:
//   cars_frame [FRAMES=120] [low|medium|high]
// Run under xvfb-run on machines without a display (llvmpipe draws). Prints each case's mean and
// worst frame, its draw calls and its share over the baseline; the last line says how many frames
// per second six race cars leave.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/log.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/drawable.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/procedural_textures.h"
#include "engine/render/renderer.h"
#include "game/world/car_kit.h"
#include "game/world/car_model.h"
#include "game/world/car_models.h"

namespace {

using namespace engine;

enum class Cars { None, Boxes, Models };

// Two rows of three, 4 m across and 8 m apart, the camera 6 m behind and 2 m above the middle
// car of the back row, as the chase camera stands at a race start.
Vector3 gridSpot(int i) { return {float(i % 3 - 1) * 4.0f, 0.3f, float(i / 3) * 8.0f}; }

void buildGrid(Cars cars) {
  GameObject* sun = GameObject::create("Sun");
  sun->transform()->setEulerAngles({42, 150, 0});
  auto* light = sun->addComponent<Light>();
  if (Renderer* r = Renderer::active()) {
    r->settings().skybox = Material::sky(SkyPreset::ClearDay);
    r->settings().ambientLight = Color::from255(116, 124, 140);
    r->settings().sun = light;
  }
  GameObject* ground = GameObject::create("Ground");
  ground->addComponent<BoxCollider>(Vector3{400, 1, 400}, Vector3{0, -0.5f, 0});
  auto asphalt = Material::lit(Color::white());
  asphalt->setMainTexture(ProceduralTextures::asphalt());
  asphalt->setMainTextureScale({20, 20});
  ground->addComponent<MeshFilter>(Primitives::plane({400, 400}, 4));
  ground->addComponent<MeshRenderer>(asphalt);

  const auto t0 = std::chrono::steady_clock::now();
  game::CarKit kit;
  const auto t1 = std::chrono::steady_clock::now();
  for (int i = 0; i < 6 && cars != Cars::None; ++i) {
    if (cars == Cars::Boxes) {
      game::CarModelOptions o;
      o.name = "Box Car " + std::to_string(i);
      o.player = i == 1;
      o.position = gridSpot(i);
      game::buildCar(o);
    } else {
      game::RaceCarOptions o;
      o.player = i == 1;  // the player's minimap camera draws too
      o.position = gridSpot(i);
      o.wheelStyle = i, o.spoiler = i % 5, o.decal = i % 5;
      game::RaceCar car = game::buildRaceCar(kit, i * 9 / 5, o);
      int triangles = 0;
      for (MeshFilter* f : car.root->getComponentsInChildren<MeshFilter>())
        if (f->gameObject()->layer() == game::kVehicleLayer) triangles += int(f->sharedMesh()->indexCount() / 3);
      auto count = [](GameObject* go) { return int(go->getComponent<MeshFilter>()->sharedMesh()->indexCount() / 3); };
      std::printf("race car %d \"%s\": %d triangles drawn (body %d, decal %d, glass %d)\n", i * 9 / 5, car.root->name().c_str(),
                  triangles, count(car.body), count(car.decal), count(car.glass));
    }
  }
  if (cars == Cars::Models) {
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("building: the scene's car kit %.1f ms, six race cars %.1f ms\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count(), std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  GameObject* eye = GameObject::create("Main Camera");
  eye->setTag("MainCamera");
  eye->transform()->setPosition({0, 2.3f, -6});
  eye->transform()->lookAt({0, 0.8f, 6});
  eye->addComponent<Camera>()->setFarClipPlane(600);
}

struct Figures {
  double mean = 0, worst = 0;
  int drawCalls = 0, draws = 0, cameras = 0;
};

Figures measure(Window& window, RenderQuality quality, Cars cars, int frames) {
  auto renderer = Renderer::createGl(window, quality);
  Engine engine;
  Renderer& r = engine.addService(std::move(renderer));
  engine.addService(std::make_unique<PhysicsWorld>());
  engine.addService(std::make_unique<AudioSystem>(AudioOptions{AudioOutput::Null, "", 48000}));
  engine.scenes().registerScene(0, "grid", [cars](Scene&) { buildGrid(cars); });
  engine.scenes().loadSceneNow(0);
  Figures f;
  for (int i = 0; i < 20; ++i) engine.frame(1.0 / 30), window.swap();  // uploads, first sorts
  for (int i = 0; i < frames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.frame(1.0 / 30);
    window.swap();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    f.mean += ms / frames, f.worst = std::max(f.worst, ms);
  }
  const FrameStats& s = r.lastFrameStats();
  f.drawCalls = s.drawCalls, f.draws = s.draws, f.cameras = s.cameras;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  initLogging("warn");
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 120;
  const RenderQuality quality = parseRenderQuality(argc > 2 ? argv[2] : "low");
  auto window = Window::create({.title = "cars", .width = 1280, .height = 720, .vsync = false, .hidden = true});
  if (!window) return 1;
  const Figures base = measure(*window, quality, Cars::None, frames);
  const Figures boxes = measure(*window, quality, Cars::Boxes, frames);
  const Figures models = measure(*window, quality, Cars::Models, frames);
  auto line = [&](const char* what, const Figures& f) {
    std::printf("%-22s mean %6.2f ms  worst %6.2f ms  %3d draw calls (%3d draws, %d cameras)  %+6.2f ms over the baseline (x%.2f)\n",
                what, f.mean, f.worst, f.drawCalls, f.draws, f.cameras, f.mean - base.mean, f.mean / base.mean);
  };
  line("no cars (baseline)", base);
  line("six box cars", boxes);
  line("six race cars", models);
  std::printf("six race cars: %.0f frames per second at 1280 x 720 on %s; %.2f ms per car\n", 1000.0 / models.mean,
              argc > 2 ? argv[2] : "low", (models.mean - base.mean) / 6);
  return 0;
}
