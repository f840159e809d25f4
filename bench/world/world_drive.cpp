// world_drive [TRACK…]: drives the procedural car along each rally track headless, steering for a
// point 14 m ahead on the centre line and keeping to a speed its bends allow, and prints each
// track's length, the time to its finish and how far the car strayed from the centre line: a
// check that every route can be driven from start to finish by a car that follows it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/platform/application.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/world/car_model.h"
#include "game/world/map_objects.h"
#include "game/world/rally_map.h"

using namespace game;
using engine::Vector3;

int main(int argc, char** argv) {
  const RallyMap map = generateRallyMap();
  VehicleSettings::instance().controllerType = ControllerType::Custom;
  int failures = 0;
  for (int k = 0; k < kRallyTracks; ++k) {
    if (argc > 1 && std::find_if(argv + 1, argv + argc, [&](const char* a) { return std::atoi(a) == k; }) == argv + argc) continue;
    const TrackData& t = map.tracks[std::size_t(k)];
    engine::Engine engine;
    engine.addService(std::make_unique<engine::ApplicationService>(engine::ApplicationInfo{}));
    engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
    engine.addService(std::make_unique<engine::InputSystem>(engine::InputBackendKind::Scripted));
    engine.addService(std::make_unique<engine::PhysicsWorld>());
    engine.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
    CarController* car = nullptr;
    engine.scenes().registerScene(1, "drive", [&](engine::Scene&) {
      buildMapObjects(map.geometry, "Rally Map");
      car = buildCar({"Car", {0.7f, 0.1f, 0.1f, 1}, true, t.start.position, t.start.rotation()})->getComponent<CarController>();
    });
    engine.scenes().loadSceneNow(1);
    for (int i = 0; i < 260; ++i) engine.frame(0.02);  // past the start hold
    const auto& line = t.centreLine;
    std::size_t at = 0;
    float strayed = 0, time = 0;
    bool finished = false;
    while (time < 400) {
      const Vector3 p = car->transform()->position();
      for (std::size_t j = at; j < std::min(line.size(), at + 20); ++j)
        if ((line[j] - p).sqrMagnitude() < (line[at] - p).sqrMagnitude()) at = j;
      strayed = std::max(strayed, (line[at] - p).magnitude() - 1.5f);
      if (at + 2 >= line.size()) {
        finished = true;
        break;
      }
      const Vector3 aim = car->transform()->inverseTransformPoint(line[std::min(line.size() - 1, at + 7)]);
      // The speed the next 100 m allow: a lateral grip of about 5 m/s^2 in the tightest bend.
      float tightest = 0;
      for (std::size_t j = at; j < std::min(line.size() - 1, at + 50); ++j) {
        const Vector3 a = line[j == 0 ? 0 : j - 1], b = line[j], c = line[j + 1];
        const Vector3 u = (b - a).normalized(), v = (c - b).normalized();
        tightest = std::max(tightest, Vector3::cross(u, v).magnitude() / 2);
      }
      const float target = std::clamp(3.6f * std::sqrt(5.0f / std::max(tightest, 1e-4f)), 25.0f, 110.0f);
      car->steerInput = std::clamp(std::atan2(aim.x, aim.z) * 57.3f / 30.0f, -1.0f, 1.0f);
      car->gasInput = car->speed < target ? 1.0f : 0.0f;
      car->brakeInput = car->speed > target + 8 ? 1.0f : 0.0f;
      engine.frame(0.02);
      time += 0.02f;
    }
    std::printf("track %d: %.0f m, %s in %.1f s, at most %.1f m off the centre line\n", k, t.length,
                finished ? "finished" : "did NOT finish", time, strayed);
    if (!finished)
      std::printf("  stopped %.0f m along, at (%.1f, %.1f, %.1f)\n", float(at) * 2, car->transform()->position().x,
                  car->transform()->position().y, car->transform()->position().z);
    failures += finished ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
