// Driving the car in the headless test yard. The bounds were set before measuring; the figures
// are printed for the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/math/mathf.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

class DrivingTest : public ::testing::Test {
protected:
  DrivingTest() { VehicleSettings::instance().controllerType = ControllerType::Custom; }  // the test sets the pedals
  AssetGuard guard;
};

void tick(Yard& yard) { yard.step(0.02f); }

// Full throttle from rest until `limit` km/h or the end of the runway; seconds to 100 and the top.
struct Launch {
  float to100 = -1;
  float top = 0;
};
Launch fullThrottle(Yard& yard, float seconds, float limit = 1e9f) {
  Launch run;
  yard.car->gasInput = 1;
  for (float t = 0; t < seconds && yard.car->transform()->position().z < YardLayout::runwayEnd - 100; t += 0.02f) {
    tick(yard);
    const float v = yard.kmh();
    if (run.to100 < 0 && v >= 100) run.to100 = t + 0.02f;
    run.top = std::max(run.top, v);
    if (v >= limit) break;
  }
  return run;
}

// From 100 km/h, brake until the car stands; the distance covered.
float brakingDistance(Yard& yard) {
  fullThrottle(yard, 60, 100);
  yard.car->gasInput = 0;
  yard.car->brakeInput = 1;
  const Vector3 from = yard.car->transform()->position();
  for (int i = 0; i < 1000 && yard.car->transform()->inverseTransformDirection(yard.body().velocity()).z > 0.05f; ++i)
    tick(yard);
  return (yard.car->transform()->position() - from).magnitude();
}

TEST_F(DrivingTest, FullThrottleOnAsphaltReaches100In4To15SecondsAndTopsOutNearMaxspeed) {
  Yard yard;
  yard.release();
  const Launch run = fullThrottle(yard, 90);
  std::printf("[ figures ] 0-100 km/h %.2f s; top speed %.1f km/h of maxspeed %.0f\n", run.to100, run.top,
              yard.car->maxspeed);
  EXPECT_GE(run.to100, 4.0f);
  EXPECT_LE(run.to100, 15.0f);
  EXPECT_NEAR(run.top, yard.car->maxspeed, 0.05f * yard.car->maxspeed);
  EXPECT_LE(run.top, yard.car->maxspeed * 1.01f);
}

TEST_F(DrivingTest, BrakingFrom100StopsUnder60mOnAsphaltAndAFifthShorterThanOnGrass) {
  float asphalt, grass;
  {
    Yard yard;
    yard.release();
    asphalt = brakingDistance(yard);
  }
  {
    Yard yard;
    yard.car->transform()->setPosition({(YardLayout::padInner + YardLayout::padOuter) / 2, 0.35f, YardLayout::padStart + 10});
    yard.release();
    grass = brakingDistance(yard);
  }
  std::printf("[ figures ] braking from 100 km/h: asphalt %.1f m, grass %.1f m\n", asphalt, grass);
  EXPECT_LT(asphalt, 60.0f);
  EXPECT_LE(asphalt, 0.8f * grass);
}

// Pure pursuit along x = 3 sin(2 pi (z - start) / 50): gates at every crest, 25 m apart.
TEST_F(DrivingTest, SlalomAt60WithStabilityControlPassesEveryGateWithSmallHeadingError) {
  Yard yard;
  ASSERT_TRUE(yard.car->ESP);
  yard.release();
  constexpr float amplitude = 3, wavelength = 50, start = 120, lookAhead = 9, wheelBase = 2.6f;
  auto pathX = [&](float z) { return z < start ? 0.0f : amplitude * std::sin(2 * engine::Mathf::kPi * (z - start) / wavelength); };
  int nextGate = 0;
  float worst = 0;
  int passed = 0;
  const int gates = 12;
  for (int i = 0; i < 3000 && nextGate < gates; ++i) {
    CarController& car = *yard.car;
    const Vector3 p = car.transform()->position();
    const float v = yard.kmh();
    car.gasInput = engine::Mathf::clamp01((60 - v) / 8);
    car.brakeInput = v > 66 ? 0.3f : 0.0f;
    const Vector3 aim = car.transform()->inverseTransformPoint({pathX(p.z + lookAhead), p.y, p.z + lookAhead});
    const float alpha = std::atan2(aim.x, aim.z);
    const float wheel = std::atan(2 * wheelBase * std::sin(alpha) / lookAhead) * engine::Mathf::kRad2Deg;
    car.steerInput = engine::Mathf::clamp(wheel / std::max(car.steerAngle, 1.0f), -1.0f, 1.0f);
    tick(yard);
    const float gateZ = start + wavelength / 4 + float(nextGate) * wavelength / 2;
    if (car.transform()->position().z >= gateZ) {
      const float gateX = pathX(gateZ);
      const float heading = std::fabs(engine::Mathf::deltaAngle(0, car.transform()->eulerAngles().y));
      worst = std::max(worst, heading);
      if (std::fabs(car.transform()->position().x - gateX) < 1.5f && heading < 30) ++passed;
      ++nextGate;
    }
  }
  std::printf("[ figures ] slalom at 60 km/h: %d of %d gates, worst heading error %.1f degrees\n", passed, gates, worst);
  EXPECT_EQ(passed, gates);
  EXPECT_LT(worst, 30.0f);
}

}  // namespace
}  // namespace game::testing
