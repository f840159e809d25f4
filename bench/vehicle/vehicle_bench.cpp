// One 50 Hz frame with one physics step for 1, 6 and 17 full cars (CarController with its four
// CarWheels, the scene's skid marks, the car sounds on the null audio backend) driven along the
// physics benchmark's lanes by its driver, against that benchmark's ray-cast vehicle baseline with
// the same count, interleaved. Prints the medians, their ratio, the 99th
// percentile and the scaling t(17) / (17 t(1)).
//
//   bench_vehicle                      timings
//   bench_vehicle --steps cars 17 500  500 steps only, for: valgrind --tool=callgrind --instr-atstart=no

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "bench/physics/bench_scene.h"
#include "bench/physics/step_bench.h"
#include "bench/physics/raycast_vehicle_baseline.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/ground_materials.h"
#include "game/race/vehicle/vehicle_settings.h"
#include "game/world/car_model.h"
#include "tests/engine/physics/physics_test_support.h"

namespace bench {
namespace {

// The car's steering lock at 75 km/h: steerAngle 40 falling to highspeedsteerAngle 15 at 100 km/h.
constexpr float kFullSteerDegrees = 21;
constexpr int kWarmUpSteps = 600;  // past the start hold (released at 5 s) and up to speed
// One engine for every count (game code finds its engine as the thread's current one, so the
// counts cannot each have their own): 17 cars, of which the first `cars` are active.
class CarWorld {
public:
  explicit CarWorld(int cars = 17) {
    game::VehicleSettings::instance().controllerType = game::ControllerType::Custom;
    engine_.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::inMemory()));
    engine_.addService(std::make_unique<engine::PhysicsWorld>());
    engine_.addService(std::make_unique<engine::AudioSystem>(engine::AudioOptions{engine::AudioOutput::Null, "", 48000}));
    engine::Prefs::setFloat("SoundVol", 1);
    engine::GameObject* ground = engine::GameObject::create("Terrain");
    ground->transform()->setPosition(kTerrainOrigin);
    ground->addComponent<engine::TerrainCollider>(std::shared_ptr<const engine::TerrainData>(&terrain(), [](auto*) {}))
        ->setMaterial(game::GroundMaterials::terrain());
    int i = 0;
    for (const StartPose& pose : startPoses(terrain(), kTerrainOrigin, cars)) {
      game::CarModelOptions o;
      o.name = "Car " + std::to_string(i);
      o.player = i++ == 0;
      o.position = pose.position;
      o.rotation = engine::Quaternion::euler(0, pose.headingDegrees, 0);
      cars_.push_back(game::buildCar(o)->getComponent<game::CarController>());
    }
  }
  void step(float) {
    for (int i = 0; i < active_; ++i) {
      game::CarController& car = *cars_[std::size_t(i)];
      const engine::Transform& t = *car.transform();
      const DriveCommand c = followLane(laneOf(i), t.position(), t.forward(), car.rigid()->velocity().magnitude());
      car.gasInput = c.throttle;
      car.steerInput = std::clamp(c.steerDegrees / kFullSteerDegrees, -1.0f, 1.0f);
    }
    engine_.frame(kStep);
  }
  void use(int cars) {
    for (std::size_t i = 0; i < cars_.size(); ++i) cars_[i]->gameObject()->setActive(int(i) < cars);
    active_ = cars;
  }
  float averageSpeed() const {
    float sum = 0;
    for (int i = 0; i < active_; ++i) sum += cars_[std::size_t(i)]->rigid()->velocity().magnitude();
    return sum / float(active_);
  }
  std::uint64_t stateHash() const {
    StateHash h;
    for (int i = 0; i < active_; ++i) {
      const engine::Vector3 p = cars_[std::size_t(i)]->transform()->position();
      h.add(p.x), h.add(p.y), h.add(p.z);
    }
    return h.value;
  }
  float worstLaneError() const {
    float worst = 0;
    for (int i = 0; i < active_; ++i) {
      const engine::Vector3 p = cars_[std::size_t(i)]->transform()->position();
      worst = std::max(worst, std::fabs(std::sqrt(p.x * p.x + p.z * p.z) - laneOf(i).radius));
    }
    return worst;
  }

private:
  engine::Engine engine_;
  std::vector<game::CarController*> cars_;
  int active_ = 17;
};

struct BaselineScene : RaycastVehicleWorld {
  explicit BaselineScene(int cars) : RaycastVehicleWorld(terrain(), kTerrainOrigin, cars) {}
};

std::unique_ptr<CarWorld> carWorld;

template <class World>
World& scene(int cars) {
  if constexpr (std::is_same_v<World, CarWorld>) {
    auto& world = carWorld;
    if (!world) {
      world = std::make_unique<CarWorld>(17);
      for (int i = 0; i < kWarmUpSteps; ++i) world->step(kStep);
    }
    world->use(cars);
    return *world;
  }
  static std::map<int, std::unique_ptr<World>> scenes;
  auto& s = scenes[cars];
  if (!s) {
    s = std::make_unique<World>(cars);
    for (int i = 0; i < kWarmUpSteps; ++i) s->step(kStep);
  }
  return *s;
}

void BM_FullCars(benchmark::State& s) { stepBenchmark<CarWorld, scene<CarWorld>>(s, "cars"); }
void BM_RaycastVehicle(benchmark::State& s) { stepBenchmark<BaselineScene, scene<BaselineScene>>(s, "baseline"); }
BENCHMARK(BM_FullCars)->Arg(1)->Arg(6)->Arg(17)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastVehicle)->Arg(1)->Arg(6)->Arg(17)->UseManualTime()->Unit(benchmark::kMicrosecond);

void printSummary() {
  std::printf("\n%-6s %12s %12s %8s %12s %12s\n", "cars", "cars us", "baseline us", "ratio", "cars p99", "base p99");
  double one = 0;
  for (int cars : {1, 6, 17}) {
    const auto& o = stepTimes["cars/" + std::to_string(cars)];
    const auto& b = stepTimes["baseline/" + std::to_string(cars)];
    const double om = percentile(o, 0.5), bm = percentile(b, 0.5);
    if (cars == 1) one = om;
    std::printf("%-6d %12.2f %12.2f %8.2f %12.2f %12.2f\n", cars, om, bm, bm > 0 ? om / bm : 0, percentile(o, 0.99),
                percentile(b, 0.99));
    if (cars == 17 && one > 0) std::printf("scaling t(17) / (17 t(1)): %.2f; per car-step at 17: %.2f us\n", om / (17 * one), om / 17);
  }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  int status = 0;
  if (argc == 5 && std::strcmp(argv[1], "--steps") == 0) {
    const int cars = std::atoi(argv[3]), steps = std::atoi(argv[4]);
    status = std::strcmp(argv[2], "cars") == 0 ? bench::countSteps(bench::scene<bench::CarWorld>(cars), cars, steps)
                                              : bench::countSteps(bench::scene<bench::BaselineScene>(cars), cars, steps);
  } else {
    bench::runInterleaved(argc, argv, 10);
    bench::printSummary();
  }
  bench::carWorld.reset();  // before the process-wide assets its objects share
  return status;
}
