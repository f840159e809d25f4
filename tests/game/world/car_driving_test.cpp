// The ten cars on the test yard's runway: each launches, stops and runs the slalom as the yard's
// car does, the figures grow with the price, and a car that hits a wall dents body and windows
// together. The bounds were set before measuring; the figures are printed for the record.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/drawable.h"
#include "engine/render/mesh.h"
#include "game/world/car_catalogue.h"
#include "game/world/car_kit.h"
#include "game/world/car_models.h"
#include "tests/game/race/drive_runs.h"

namespace game::testing {
namespace {

using engine::Vector3;

// The test yard with car `index` in place of the yard's own car.
class ModelYard : public Yard {
public:
  explicit ModelYard(int index) {
    engine::destroyImmediate(car->gameObject());
    car = buildRaceCar(kit, index, {}).controller;
  }
  CarKit kit;
};

float wheelBase(int index) { return carDesign(index).shape.frontAxle - carDesign(index).shape.rearAxle; }

class CarDrivingTest : public ::testing::TestWithParam<int> {
protected:
  CarDrivingTest() { VehicleSettings::instance().controllerType = ControllerType::Custom; }
  AssetGuard guard;
};

TEST_P(CarDrivingTest, LaunchesToItsTopSpeedStopsShortAndRunsTheSlalom) {
  const int index = GetParam();
  const char* model = carDesign(index).model;
  Launch launch;
  float maxspeed;
  {
    ModelYard yard(index);
    yard.release();
    maxspeed = yard.car->maxspeed;
    launch = fullThrottle(yard, 90);
  }
  float stop;
  {
    ModelYard yard(index);
    yard.release();
    stop = brakingDistance(yard);
  }
  float corner;
  {
    ModelYard yard(index);
    yard.release();
    corner = fullLock(yard, 90);
  }
  Slalom run;
  {
    ModelYard yard(index);
    yard.release();
    run = slalom(yard, wheelBase(index));
  }
  std::printf("[ figures ] car %d %-6s 0-100 km/h %5.2f s, top %5.1f of %3.0f km/h, 100-0 %4.1f m, full lock at 90 km/h "
              "%4.1f m/s2, slalom %d/%d gates, worst heading %4.1f deg\n",
              index, model, launch.to100, launch.top, maxspeed, stop, corner, run.passed, run.gates, run.worstHeading);
  EXPECT_GE(launch.to100, 3.0f) << model;
  EXPECT_LE(launch.to100, 15.0f) << model;
  EXPECT_NEAR(launch.top, maxspeed, 0.05f * maxspeed) << model;
  EXPECT_LE(launch.top, 1.01f * maxspeed) << model;
  EXPECT_LT(stop, 60.0f) << model;
  EXPECT_GT(corner, 7.0f) << model << ": holds the road at full lock";
  EXPECT_EQ(run.passed, run.gates) << model;
  EXPECT_LT(run.worstHeading, 30.0f) << model;
}

INSTANTIATE_TEST_SUITE_P(TenCars, CarDrivingTest, ::testing::Range(0, kCarCount));

TEST(CarPrices, DearerCarsReach100SoonerAndGoFasterOnMoreTorqueMassAndGrip) {
  AssetGuard guard;
  VehicleSettings::instance().controllerType = ControllerType::Custom;
  float last = 1e9f;
  for (int i = 0; i < kCarCount; ++i) {
    ModelYard yard(i);
    yard.release();
    const float to100 = fullThrottle(yard, 30, 100).to100;
    EXPECT_LT(to100, last) << carDesign(i).model;
    last = to100;
    if (i == 0) continue;
    const CarTuning &t = carDesign(i).tuning, &cheaper = carDesign(i - 1).tuning;
    EXPECT_GE(t.maxspeed, 1.05f * cheaper.maxspeed) << carDesign(i).model << ": tops apart beyond the measure's spread";
    EXPECT_GT(t.engineTorque, cheaper.engineTorque) << carDesign(i).model;
    EXPECT_GT(t.mass, cheaper.mass) << carDesign(i).model;
    EXPECT_GT(t.steerHelperStrength, cheaper.steerHelperStrength) << carDesign(i).model;
  }
}

// Into a wall at about 50 km/h: the body's vertices move, by no more than the damage allows, and
// the decal on the body moves with it.
TEST(CarDents, AHitDentsTheBodyAndTheDecalOnIt) {
  AssetGuard guard;
  VehicleSettings::instance().controllerType = ControllerType::Custom;
  ModelYard yard(0);
  engine::GameObject* wall = engine::GameObject::create("Test Wall");
  wall->transform()->setPosition({0, 1, 30});
  wall->addComponent<engine::BoxCollider>(Vector3{10, 2, 1});
  yard.release();
  CarController& car = *yard.car;
  ASSERT_EQ(car.deformableMeshFilters.size(), 3u);
  std::vector<std::vector<Vector3>> before;
  for (const auto& f : car.deformableMeshFilters) before.push_back(f->sharedMesh()->vertices());
  car.gasInput = 1;
  float impact = 0;
  for (int i = 0; i < 400 && car.transform()->position().z < 28; ++i) {
    impact = std::max(impact, yard.kmh());
    yard.step(0.02f);
  }
  car.gasInput = 0;
  yard.step(1);
  float most[3] = {};
  for (std::size_t m = 0; m < 3; ++m) {
    const auto& now = car.deformableMeshFilters[m]->sharedMesh()->vertices();
    ASSERT_EQ(now.size(), before[m].size());
    for (std::size_t i = 0; i < now.size(); ++i) most[m] = std::max(most[m], (now[i] - before[m][i]).magnitude());
  }
  std::printf("[ figures ] into the wall at %.0f km/h: body %.3f m, decal %.3f m, glass %.3f m at most\n", impact, most[0],
              most[1], most[2]);
  EXPECT_GT(impact, 35.0f);
  EXPECT_GT(most[0], 0.02f) << "the body dents";
  EXPECT_LE(most[0], car.maximumDamage + 0.01f);
  EXPECT_GT(most[1], 0.02f) << "the decal dents with it";
}

}  // namespace
}  // namespace game::testing
