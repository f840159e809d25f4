// Driving the car in the headless test yard. The bounds were set before measuring; the figures
// are printed for the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/game/race/drive_runs.h"

namespace game::testing {
namespace {

using engine::Vector3;

class DrivingTest : public ::testing::Test {
protected:
  DrivingTest() { VehicleSettings::instance().controllerType = ControllerType::Custom; }  // the test sets the pedals
  AssetGuard guard;
};

TEST_F(DrivingTest, FullThrottleOnAsphaltReaches100In4To15SecondsAndTopsOutNearMaxspeed) {
  Yard yard;
  yard.release();
  const Launch run = fullThrottle(yard, 90);
  std::printf("[ figures ] 0-100 km/h %.2f s; top speed %.1f km/h of maxspeed %.0f\n", run.to100, run.top,
              yard.car->maxspeed);
  EXPECT_GE(run.to100, 4.0f);
  EXPECT_LE(run.to100, 15.0f);
  // Together with the next check this allows 5 percent below maxspeed but only 1 percent above it:
  // with a maxspeed of 200 the peak must lie between 190 and 202.
  EXPECT_NEAR(run.top, yard.car->maxspeed, 0.05f * yard.car->maxspeed);
  EXPECT_LE(run.top, yard.car->maxspeed * 1.01f);
}

TEST_F(DrivingTest, BrakingFrom100StopsUnder60mOnAsphaltAndAFifthShorterThanOnGrass) {
  float asphalt, grass;
  {
    // Each surface gets its own scope, so the first yard is destroyed before the second is built
    // and the two runs share no engine.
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
  // A grass stop of 70 m allows at most 56 m on asphalt, which is then a tighter bound than the 60
  // m above.
  EXPECT_LE(asphalt, 0.8f * grass);
}

TEST_F(DrivingTest, SlalomAt60WithStabilityControlPassesEveryGateWithSmallHeadingError) {
  Yard yard;
  // Without ESP the slalom would prove nothing about stability control, so the test ends here.
  ASSERT_TRUE(yard.car->ESP);
  yard.release();
  const Slalom run = slalom(yard, 2.6f);
  std::printf("[ figures ] slalom at 60 km/h: %d of %d gates, worst heading error %.1f degrees\n", run.passed, run.gates,
              run.worstHeading);
  EXPECT_EQ(run.passed, run.gates);
  EXPECT_LT(run.worstHeading, 30.0f);
}

}  // namespace
}  // namespace game::testing
