// The vehicle rules as plain functions: gearbox, clutch, aids, body and grip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/car_race_hooks.h"
#include "game/race/vehicle/car_sounds.h"
#include "game/race/vehicle/vehicle_rules.h"

namespace game::rules {
namespace {

TEST(Gearbox, GearSpeedsAndShiftPointsFor220And6Gears) {
  // Gear i tops out at 220 * (i + 1) / 6, so the last gear reaches the full top speed.
  const GearTable t = generateGearCurves(220, 6);
  ASSERT_EQ(t.gearSpeed.size(), 6u);
  const float expected[] = {36.7f, 73.3f, 110, 146.7f, 183.3f, 220};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t.gearSpeed[std::size_t(i)], expected[i], 0.05f) << "gear " << i;
  // Up from gear 0 at 25.7 km/h, down from gear 1 below 18.3 km/h.
  EXPECT_FALSE(upShiftDue(0, 6, 25.6f, t.gearSpeed[0], 10, false, 1));
  // The limit is about 0.7 of the current gear's speed: 0.7 * 36.67 = 25.67.
  EXPECT_TRUE(upShiftDue(0, 6, 25.7f, t.gearSpeed[0], 10, false, 1));
  EXPECT_FALSE(upShiftDue(0, 6, 30, t.gearSpeed[0], -10, false, 1)) << "wheels turning backwards";
  EXPECT_FALSE(upShiftDue(5, 6, 300, t.gearSpeed[5], 10, false, 1)) << "no gear above the top one";
  // Shifting down compares with the speed of the gear below, at about half of it: 36.67 / 2 =
  // 18.33. The gap between 18.3 and 25.7 keeps the box from shifting back and forth at a steady
  // speed.
  EXPECT_FALSE(downShiftDue(1, 18.4f, t.gearSpeed[0], 1));
  EXPECT_TRUE(downShiftDue(1, 18.3f, t.gearSpeed[0], 1));
  EXPECT_FALSE(downShiftDue(1, 5, t.gearSpeed[0], -1)) << "not while reversing";
}

TEST(Gearbox, TorqueCurvesPassThroughTheirKeysWithoutBulgingAboveOne) {
  const GearTable t = generateGearCurves(220, 6);
  EXPECT_FLOAT_EQ(t.torqueCurve[0].evaluate(0), 1);
  EXPECT_FLOAT_EQ(t.torqueCurve[0].evaluate(t.gearSpeed[0]), 1);
  // The first gear has its own shape: full torque up to its gear speed, then zero at 25 + 32.5 =
  // 57.5 km/h.
  EXPECT_FLOAT_EQ(t.torqueCurve[0].evaluate(25 + 195.0f / 6), 0);
  for (int i = 1; i < 6; ++i) {
    const auto& c = t.torqueCurve[std::size_t(i)];
    // The starting torque shrinks with the gear: gear 1 gives 0.25 * (1 - 2/6) = 0.167, and gear 5
    // gives 0.
    EXPECT_NEAR(c.evaluate(0), 0.25f * (1 - float(i + 1) / 6), 1e-5f);
    // The peak lies at the top speed of the gear below. For gear 1 that is 36.7 km/h with 1 -
    // 0.125 = 0.875.
    EXPECT_NEAR(c.evaluate(220.0f * float(i) / 6), 1 - 0.75f * float(i) / 6, 1e-5f);
    EXPECT_NEAR(c.evaluate(t.gearSpeed[std::size_t(i)]), 0.1f, 1e-5f);
    EXPECT_NEAR(c.evaluate(1000), -3, 1e-5f) << "holds its end value";
  }
  // The keys alone do not prove the limit, as a smooth curve can overshoot between them, so the
  // whole range is sampled.
  for (const auto& c : t.torqueCurve)
    for (float v = 0; v < 500; v += 2.5f) EXPECT_LE(c.evaluate(v), 1.0f + 1e-5f);
}

TEST(Gearbox, CurvesFollowAChangedGearCountAndTheGearIndexIsClamped) {
  CarController car;
  car.createWheelCurves();
  ASSERT_EQ(car.gearSpeed.size(), 6u);
  car.totalGears = 4;  // same top speed: rebuilt because the lengths differ
  car.createWheelCurves();
  EXPECT_EQ(car.gearSpeed.size(), 4u);
  EXPECT_EQ(car.engineTorqueCurve.size(), 4u);
  car.currentGear = 9;
  // Index 9 is held to the last gear, 3, whose speed is 220 * 4 / 4.
  EXPECT_FLOAT_EQ(car.currentGearSpeed(), 220);
  car.totalGears = 0;
  car.createWheelCurves();
  // Zero gears would divide by zero and leave empty tables, so the count is raised to 1.
  EXPECT_EQ(car.totalGears, 1);
}

TEST(Gearbox, ClutchOpensFullyWithTheHandbrakeOrTheRevLimiter) {
  struct Row {
    float speed, gas, handbrake;
    bool cutGas;
    float expected;
  };
  // A result of 1 is fully open and 0 engaged. Each call starts from 0, so the open rows also show
  // that one step is enough, without easing.
  const Row rows[] = {
      {0, 1, 0.1f, false, 1},  // handbrake at 0.1 already opens it
      {80, 1, 1, false, 1},
      {80, 1, 0, true, 1},
      {80, 1, 0, false, 0},  // driving: engaged
  };
  for (const Row& r : rows)
    EXPECT_FLOAT_EQ(clutchStep(0.0f, r.speed, r.gas, 0, false, r.cutGas, r.handbrake, 1), r.expected)
        << r.speed << " km/h, handbrake " << r.handbrake;
}

TEST(Gearbox, RevLimiterCutsAt105PercentAndResumesBelowTheRedLine) {
  EXPECT_FALSE(revLimiterCut(false, 7340, 7000));
  EXPECT_TRUE(revLimiterCut(false, 7350, 7000));
  // The first argument is the previous state. 7100 stays cut only because the limiter was already
  // on; from off, even 7340 does not trip it. This band between 7000 and 7350 stops rapid
  // switching.
  EXPECT_TRUE(revLimiterCut(true, 7100, 7000)) << "held inside the band";
  EXPECT_FALSE(revLimiterCut(true, 6999, 7000));
}

TEST(Aids, TractionControlAndAntiLock) {
  bool act = false;
  // The torque falls in proportion to the slip: 3000 * (1 - 0.5) = 1500. The flag is an output
  // that each call sets again, so it also goes back to false.
  EXPECT_FLOAT_EQ(tractionControl(3000, 500, 0.5f, 1, 3000, act), 1500);
  EXPECT_TRUE(act);
  EXPECT_FLOAT_EQ(tractionControl(3000, 50, 0.9f, 1, 3000, act), 3000) << "below 100 rpm nothing happens";
  EXPECT_FALSE(act);
  // The size of the slip counts and not its sign: 3000 * (1 - 0.2) = 2400.
  EXPECT_FLOAT_EQ(tractionControl(3000, 500, -0.2f, 1, 3000, act), 2400) << "braking slip takes torque off too";
  // Reaching the threshold exactly already releases the brake completely; at 0.3 the full 2500
  // comes through.
  EXPECT_FLOAT_EQ(antiLock(2500, -0.35f, 0.35f, act), 0);
  EXPECT_TRUE(act);
  EXPECT_FLOAT_EQ(antiLock(2500, -0.3f, 0.35f, act), 2500);
  EXPECT_FALSE(act);
}

TEST(Divisors, ZeroOrNegativeDivisorsGiveZeroNotNaN) {
  // The other functions are checked with zero divisors because a NaN here would spread into the
  // forces and sounds computed from it.
  EXPECT_EQ(ratio(5, 0), 0);
  EXPECT_EQ(ratio(5, -2), 0);
  EXPECT_FLOAT_EQ(steeringLock(40, 15, 50, 0), 40) << "highspeedsteerAngleAtspeed 0";
  EXPECT_EQ(engineVolumeValue(100, 0, 1), 0) << "maxspeed 0";
  // The ratio counts as 0, so the throttle comes out as 1 - 0 = 1; the idle layer below works the
  // same way.
  EXPECT_FLOAT_EQ(idleThrottle(true, 500, 0), 1) << "minEngineRPM 0";
  EXPECT_EQ(idleLayerVolume(500, 0, 1), 1) << "maxEngineRPM 0";
  const float target = engineRpmTarget(7000, 0, 80, 1, 0, 0, 1, 1);  // gearSpeed 0
  EXPECT_TRUE(std::isfinite(target));
  EXPECT_TRUE(std::isfinite(wheelTemperatureStep(10, true, 0.5f, 0)));
}

TEST(Grip, FrictionPresetPerBehaviourType) {
  struct Row {
    BehaviorType type;
    // Given in the order extremum slip, extremum value, asymptote slip, asymptote value.
    FrictionValues forward, sideways;
    float forceMin, forceMax;
  };
  const Row rows[] = {
      {BehaviorType::Simulator, {0.2f, 1, 0.8f, 0.75f}, {0.25f, 1, 0.5f, 0.75f}, 0.1f, 1},
      {BehaviorType::Racing, {0.2f, 1, 0.8f, 0.75f}, {0.3f, 1, 0.25f, 0.75f}, 0.25f, 1},
      {BehaviorType::SemiArcade, {0.2f, 1, 1, 1}, {0.25f, 1, 1, 1}, 0.35f, 1},
      {BehaviorType::Drift, {0.25f, 1, 0.8f, 0.75f}, {0.35f, 1, 0.5f, 0.75f}, 0.1f, 1},
      {BehaviorType::Fun, {0.2f, 2, 2, 2}, {0.25f, 2, 2, 2}, 0.75f, 2},
  };
  for (const Row& r : rows) {
    const FrictionPreset p = frictionPreset(r.type);
    // Stops at a preset without changes, since its values would mean nothing.
    ASSERT_TRUE(p.changes);
    EXPECT_EQ(p.forward.extremumSlip, r.forward.extremumSlip);
    EXPECT_EQ(p.forward.asymptoteValue, r.forward.asymptoteValue);
    EXPECT_EQ(p.sideways.extremumSlip, r.sideways.extremumSlip);
    EXPECT_EQ(p.sideways.asymptoteSlip, r.sideways.asymptoteSlip);
    EXPECT_EQ(p.forceAppMin, r.forceMin);
    EXPECT_EQ(p.forceAppMax, r.forceMax);
  }
  // Custom keeps the wheel's own curves, so callers must look at this flag before using the
  // values.
  EXPECT_FALSE(frictionPreset(BehaviorType::Custom).changes);
  // The four curve values are replaced, while the stiffness of the curve passed in stays as it
  // was.
  const auto kept = SetFrictionCurves({0.4f, 1, 0.8f, 0.5f, 1.7f}, 0.2f, 1, 0.8f, 0.75f);
  EXPECT_EQ(kept.stiffness, 1.7f);
  EXPECT_EQ(kept.asymptoteValue, 0.75f);
}

TEST(Grip, DriftSlideAdjustmentAt10UnitsPerSecond) {
  engine::WheelFrictionCurve f, s;
  driftAdjust(f, s, true, 10, {});
  EXPECT_FLOAT_EQ(f.extremumValue, 0.5f);
  EXPECT_FLOAT_EQ(f.asymptoteValue, 0.5f);
  EXPECT_FLOAT_EQ(s.extremumValue, 0.5f);
  EXPECT_FLOAT_EQ(s.asymptoteValue, 0.5f);
  // The same curves are passed in again, so this call must overwrite the front wheel's 0.5 with
  // 0.8.
  driftAdjust(f, s, false, 10, {});
  EXPECT_FLOAT_EQ(f.extremumValue, 0.5f);
  EXPECT_FLOAT_EQ(f.asymptoteValue, 0.8f);
  for (float v : {0.0f, 3.0f, 25.0f}) {
    driftAdjust(f, s, false, v, {});
    EXPECT_FLOAT_EQ(f.asymptoteValue, 0.8f) << "a rear wheel's forward asymptote at " << v;
  }
}

TEST(Body, OverturnedBetween60And300DegreesOfRoll) {
  // Both limits are exclusive, and NaN fails both comparisons, so a bad angle does not count as
  // overturned.
  EXPECT_FALSE(overturned(60));
  EXPECT_TRUE(overturned(61));
  EXPECT_TRUE(overturned(180));
  EXPECT_FALSE(overturned(300));
  EXPECT_FALSE(overturned(std::numeric_limits<float>::quiet_NaN()));
}

TEST(BehaviourTypes, AdjustmentsRaiseOrClampTheTunables) {
  struct Row {
    BehaviorType type;
    bool aids;
    float antiRoll, delay, steerHelper;
  };
  const Row rows[] = {{BehaviorType::Simulator, true, 5000, 0.35f, 0.1f},
                      {BehaviorType::Racing, true, 10000, 0.35f, 0.25f},
                      {BehaviorType::SemiArcade, false, 10000, 0.35f, 0.25f},
                      {BehaviorType::Drift, false, 5000, 0.15f, 0.1f},
                      {BehaviorType::Fun, false, 50000, 0.1f, 0.1f},
                      {BehaviorType::Custom, true, 5000, 0.35f, 0.1f}};
  for (const Row& r : rows) {
    // A new car for each type, because an adjustment works on the car's present values and would
    // otherwise build on the previous row's.
    CarController car;
    car.applyBehaviorType(r.type);
    EXPECT_EQ(car.ABS, r.aids) << int(r.type);
    EXPECT_EQ(car.ESP, r.aids) << int(r.type);
    EXPECT_FLOAT_EQ(car.antiRollFrontHorizontal, r.antiRoll) << int(r.type);
    EXPECT_FLOAT_EQ(car.gearShiftingDelay, r.delay) << int(r.type);
    EXPECT_FLOAT_EQ(car.steerHelperStrength, r.steerHelper) << int(r.type);
  }
  CarController drift;
  drift.applyBehaviorType(BehaviorType::Drift);
  EXPECT_TRUE(drift.applyCounterSteering);
  EXPECT_FLOAT_EQ(drift.engineTorque, 5000);
  EXPECT_FLOAT_EQ(drift.highspeedsteerAngle, 40);
}

}  // namespace
}  // namespace game::rules
