// One physics step for 1, 6 and 17 four-wheel rigs driven along their lanes (bench_scene.h): our
// wheel colliders against Bullet's ray-cast vehicle with the same count on the same ground and the
// same driver, interleaved.
// After the runs it prints, per count, the median step of each, their ratio, the 99th percentile
// and the scaling t(17) / (17 t(1)).
//
//   bench_physics                       timings (interleaved repetitions)
//   bench_physics --steps ours 17 500   500 steps only, for: valgrind --tool=callgrind --instr-atstart=no

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bench/physics/bench_scene.h"
#include "bench/physics/step_bench.h"
#include "bench/physics/raycast_vehicle_baseline.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_support.h"

namespace bench {
namespace {

constexpr int kWarmUpSteps = 250;
// Our engine with its physics world, a terrain object and the test rigs.
class OurWorld {
public:
  explicit OurWorld(int cars) {
    world_ = &engine_.addService(std::make_unique<engine::PhysicsWorld>());
    engine::GameObject* ground = engine::GameObject::create("Terrain");
    ground->transform()->setPosition(kTerrainOrigin);
    ground->addComponent<engine::TerrainCollider>(std::shared_ptr<const engine::TerrainData>(&terrain(), [](auto*) {}));
    for (const StartPose& pose : startPoses(terrain(), kTerrainOrigin, cars)) {
      rigs_.push_back(engine::testing::makeRig(pose.position, engine::Quaternion::euler(0, pose.headingDegrees, 0)));
      rigs_.back().body->setVelocity(pose.velocity);
    }
  }
  void step(float dt) {
    for (std::size_t i = 0; i < rigs_.size(); ++i) {
      const engine::testing::Rig& rig = rigs_[i];
      const engine::Transform& t = *rig.root->transform();
      const DriveCommand c = followLane(laneOf(int(i)), t.position(), t.forward(), rig.forwardSpeed());
      rig.drive(c.throttle * kMaxDriveTorque);
      rig.steer(c.steerDegrees);
    }
    world_->physicsStep(dt);
  }
  float averageSpeed() const {
    float sum = 0;
    for (const auto& r : rigs_) sum += r.body->velocity().magnitude();
    return sum / float(rigs_.size());
  }
  std::uint64_t stateHash() const {
    StateHash h;
    for (const auto& r : rigs_) {
      const engine::Vector3 p = r.root->transform()->position();
      h.add(p.x), h.add(p.y), h.add(p.z);
    }
    return h.value;
  }
  float worstLaneError() const {
    float worst = 0;
    for (std::size_t i = 0; i < rigs_.size(); ++i) {
      const engine::Vector3 p = rigs_[i].root->transform()->position();
      worst = std::max(worst, std::fabs(std::sqrt(p.x * p.x + p.z * p.z) - laneOf(int(i)).radius));
    }
    return worst;
  }

private:
  engine::Engine engine_;
  engine::PhysicsWorld* world_;
  std::vector<engine::testing::Rig> rigs_;
};

// The worlds made so far, by car count; emptied before main returns (the engine's handle table,
// made after these maps, is gone by the time the maps would be destroyed).
template <class World>
std::map<int, std::unique_ptr<World>>& scenes() {
  static std::map<int, std::unique_ptr<World>> made;
  return made;
}

template <class World>
World& scene(int cars) {
  auto& s = scenes<World>()[cars];
  if (!s) {
    s = std::make_unique<World>(cars);
    for (int i = 0; i < kWarmUpSteps; ++i) s->step(kStep);
  }
  return *s;
}

struct OurScene : OurWorld {
  using OurWorld::OurWorld;
};
struct BaselineScene : RaycastVehicleWorld {
  explicit BaselineScene(int cars) : RaycastVehicleWorld(terrain(), kTerrainOrigin, cars) {}
};

void BM_WheelColliders(benchmark::State& s) { stepBenchmark<OurScene, scene<OurScene>>(s, "ours"); }
void BM_RaycastVehicle(benchmark::State& s) { stepBenchmark<BaselineScene, scene<BaselineScene>>(s, "baseline"); }
BENCHMARK(BM_WheelColliders)->Arg(1)->Arg(6)->Arg(17)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastVehicle)->Arg(1)->Arg(6)->Arg(17)->UseManualTime()->Unit(benchmark::kMicrosecond);

void printSummary() {
  std::printf("\n%-6s %12s %12s %8s %12s %12s %10s\n", "cars", "ours us", "baseline us", "ratio", "ours p99",
              "base p99", "p99/med");
  double ours1 = 0, base1 = 0;
  for (int cars : {1, 6, 17}) {
    const auto& o = stepTimes["ours/" + std::to_string(cars)];
    const auto& b = stepTimes["baseline/" + std::to_string(cars)];
    const double om = percentile(o, 0.5), bm = percentile(b, 0.5), op = percentile(o, 0.99), bp = percentile(b, 0.99);
    if (cars == 1) ours1 = om, base1 = bm;
    std::printf("%-6d %12.2f %12.2f %8.2f %12.2f %12.2f %10.2f\n", cars, om, bm, bm > 0 ? om / bm : 0, op, bp,
                om > 0 ? op / om : 0);
    if (cars == 17 && ours1 > 0 && base1 > 0)
      std::printf("scaling t(17) / (17 t(1)): ours %.2f, baseline %.2f;  per car-step at 17: ours %.2f us, baseline %.2f us\n",
                  om / (17 * ours1), bm / (17 * base1), om / 17, bm / 17);
  }
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  int status = 0;
  if (argc == 5 && std::strcmp(argv[1], "--steps") == 0) {
    const int cars = std::atoi(argv[3]), steps = std::atoi(argv[4]);
    status = std::strcmp(argv[2], "ours") == 0 ? bench::countSteps(bench::scene<bench::OurScene>(cars), cars, steps)
                                              : bench::countSteps(bench::scene<bench::BaselineScene>(cars), cars, steps);
  } else {
    bench::runInterleaved(argc, argv, 12);
    bench::printSummary();
  }
  bench::scenes<bench::OurScene>().clear();
  bench::scenes<bench::BaselineScene>().clear();
  return status;
}
