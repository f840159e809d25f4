/*
 * Computes the car's gearbox, clutch, engine speed, driving aids, steering, grip and tyre heat
 * from plain arguments. Nothing is stored between calls: a rule that depends on its past, such as
 * the clutch, the rev limiter or the temperature, takes the previous value as an argument and
 * returns the next. The aids also report through a bool reference, which they set on every path.
 * Divisors that may be 0 go through ratio.
 */
#include "game/race/vehicle/vehicle_rules.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace game::rules {

using engine::Mathf::clamp;
using engine::Mathf::clamp01;
using engine::Mathf::lerp;

float ratio(float a, float b) { return b > 0 ? a / b : 0.0f; }

namespace {

// Tangents that never overshoot between keys: flat at a turn, else the harmonic mean of the
// slopes on both sides (a torque factor must not bulge above its keys).
engine::AnimationCurve monotoneCurve(std::vector<engine::Keyframe> keys) {
  engine::AnimationCurve curve(std::move(keys));
  const int n = curve.length();
  for (int i = 0; i < n; ++i) {
    // Divides by the time between two keys, so neighbouring keys must not share a time.
    auto slope = [&](int a, int b) { return (curve[b].value - curve[a].value) / (curve[b].time - curve[a].time); };
    float t = 0;
    if (n >= 2) {
      if (i == 0) {
        t = slope(0, 1);
      } else if (i == n - 1) {
        t = slope(n - 2, n - 1);
      } else {
        const float l = slope(i - 1, i), r = slope(i, i + 1);
        // Slopes 1 and 3 give 2*1*3/4 = 1.5, nearer the flatter side. The sign test also keeps l +
        // r from being 0 in the division.
        t = (l * r <= 0) ? 0.0f : 2.0f * l * r / (l + r);
      }
    }
    if (i == 0 && n >= 3) t = 0;  // the curve starts level
    curve[i].inTangent = curve[i].outTangent = t;
  }
  return curve;
}

}  // namespace

GearTable generateGearCurves(float maxspeed, int totalGears) {
  GearTable table;
  const int n = totalGears < 1 ? 1 : totalGears;
  const float nf = float(n);
  for (int i = 0; i < n; ++i) table.gearSpeed.push_back(maxspeed * float(i + 1) / nf);
  for (int i = 0; i < n; ++i) {
    const float top = table.gearSpeed[std::size_t(i)];
    const float fi = float(i);
    if (i == 0) {
      // First gear pulls fully up to its top, then fades out: with 220 and 6 gears it holds 1
      // until 36.7 and reaches 0 at 57.5.
      table.torqueCurve.push_back(monotoneCurve({{0, 1}, {top, 1}, {25 + (maxspeed - 25) / nf, 0}}));
    } else {
      // Second of 6 gears at 220: 0.17 at rest, 0.875 at 36.7 (the top of the gear below), 0.1 at
      // its own top of 73.3 and -3 at 146.7. Below zero the factor reverses the sign of
      // wheelMotorTorque, so overspeeding in a gear slows the car.
      table.torqueCurve.push_back(monotoneCurve({{0, 0.25f * (1 - (fi + 1) / nf)},
                                                 {maxspeed * fi / nf, 1 - 0.75f * fi / nf},
                                                 {top, 0.1f},
                                                 {2 * top, -3}}));
    }
  }
  return table;
}

// Due from 70 % of the current gear's top, so about 25.7 for a gear ending at 36.7. downShiftDue
// waits until speed is under half of that same top, 18.3, and the gap keeps the gearbox from
// hunting between the two gears.
bool upShiftDue(int currentGear, int totalGears, float speed, float currentGearSpeed, float frontLeftRpm,
                bool semiAutomaticGear, int direction) {
  return currentGear < totalGears - 1 && speed >= 0.7f * currentGearSpeed && frontLeftRpm > 0 &&
         !(semiAutomaticGear && direction == -1);
}

bool downShiftDue(int currentGear, float speed, float lowerGearSpeed, int direction) {
  return currentGear > 0 && speed < 0.5f * lowerGearSpeed && direction != -1;
}

float clutchStep(float clutchInput, float speed, float gas, float meanRearWheelSpeed, bool changingGear,
                 bool cutGas, float handbrakeInput, float frameSeconds) {
  float c = clutchInput;
  if (!cutGas) {
    if (speed <= 10) {
      // Without gas the target is 1, fully disengaged. Full gas brings it to 0.2 with the rear
      // wheels at rest and to 0 once they reach 10; half gas at rest gives 0.6.
      const float target = lerp(1, lerp(0.2f, 0, meanRearWheelSpeed / 10), std::fabs(gas));
      c = lerp(c, target, frameSeconds * 50);
    } else {
      // Slower than the low-speed blend: a 0.02 s frame covers a fifth of the way here, but the
      // whole way above.
      c = lerp(c, changingGear ? 1.0f : 0.0f, frameSeconds * 10);
    }
  }
  // Comes after the blending so that a gas cut or the handbrake overrides it at once.
  if (cutGas || handbrakeInput >= 0.1f) c = 1;
  return clamp01(c);
}

// With a limit of 7000 the cut starts at 7350 and ends below 7000; in between the previous state
// is kept.
bool revLimiterCut(bool cutGas, float engineRPM, float maxEngineRPM) {
  if (engineRPM >= maxEngineRPM * 1.05f) return true;
  if (engineRPM < maxEngineRPM) return false;
  return cutGas;
}

float engineRpmTarget(float maxEngineRPM, float clutchInput, float rearWheelSpeedSum, int direction,
                      float currentGearSpeed, float idleInput, float gas, float fuelInput) {
  // Half the sum is the mean of the two rear wheels, signed by the direction of drive.
  const float wheelShare = ratio(rearWheelSpeedSum * float(direction) * 0.5f, currentGearSpeed);
  // The wheels drive the engine as far as the clutch is engaged, and gas counts only as far as it
  // is not. With the clutch at 0, no idle input and a wheel share of 0.5, a 7000 limit gives 3850.
  // The ceiling of 7700 lies above the 7350 where revLimiterCut acts.
  return maxEngineRPM * 1.1f *
         clamp01(lerp(0, 1, (1 - clutchInput) * wheelShare) + (idleInput + gas * clutchInput) * fuelInput);
}

// Fades out as the engine nears its minimum: 500 of 1000 rpm gives 0.5.
float idleThrottle(bool engineRunning, float engineRPM, float minEngineRPM) {
  return engineRunning ? lerp(1, 0, ratio(engineRPM, minEngineRPM)) : 0.0f;
}

float tractionControl(float share, float wheelRpm, float forwardSlip, float strength, float engineTorque,
                      bool& tcsAct) {
  if (std::fabs(wheelRpm) < 100) {
    tcsAct = false;
    return share;
  }
  // A share of 1500 with slip 0.5 and strength 1 loses 750. At slip 0.1 the clamp below turns the
  // 150 into 0 and the share stays whole, while slip -0.2 still takes off 300 without raising
  // tcsAct.
  const float cut = forwardSlip * share * strength;
  if (forwardSlip > 0.25f) {
    tcsAct = true;
    return share - clamp(cut, 0, engineTorque);
  }
  tcsAct = false;
  return share + clamp(cut, -engineTorque, 0);
}

float antiLock(float torque, float forwardSlip, float threshold, bool& absAct) {
  // Any torque of 1 or more counts as 1, so a braked wheel is judged by slip alone, while light
  // torques below 1 need more slip.
  if (std::fabs(forwardSlip) * clamp01(torque) >= threshold) {
    absAct = true;
    return 0;
  }
  absAct = false;
  return torque;
}

float steeringLock(float orgSteerAngle, float highspeedSteerAngle, float speed, float atSpeed) {
  // From 40 down to 15 at 100 km/h, a speed of 50 gives 27.5.
  return lerp(orgSteerAngle, highspeedSteerAngle, ratio(speed, atSpeed));
}

float frontWheelSteer(float steerAngle, float steerInput, bool applyCounterSteering, float driftAngle) {
  // The drift angle is added to the input before scaling, so the sum can pass full lock and must
  // be clamped: 30 * (0.5 + 0.8) = 39 becomes 30.
  return clamp(steerAngle * (steerInput + (applyCounterSteering ? driftAngle : 0.0f)), -steerAngle, steerAngle);
}

float wheelMotorTorque(float gas, float boost, float share, float clutchInput, float curveValue, int direction) {
  return gas * boost * share * (1 - clutchInput) * curveValue * float(direction);
}

// Needs an angle in 0..360: a lean of -30 must arrive as 330 to count as upright.
bool overturned(float rollDegrees) { return rollDegrees > 60 && rollDegrees < 300; }

FrictionPreset frictionPreset(BehaviorType type) {
  // Each row gives the forward curve, the sideways curve, the stiffness reset and the force
  // application range. Custom, like a value outside the enum, falls through to a preset with
  // changes false.
  switch (type) {
    case BehaviorType::Simulator: return {true, {0.2f, 1, 0.8f, 0.75f}, {0.25f, 1, 0.5f, 0.75f}, false, 0.1f, 1};
    case BehaviorType::Racing: return {true, {0.2f, 1, 0.8f, 0.75f}, {0.3f, 1, 0.25f, 0.75f}, false, 0.25f, 1};
    case BehaviorType::SemiArcade: return {true, {0.2f, 1, 1, 1}, {0.25f, 1, 1, 1}, true, 0.35f, 1};
    case BehaviorType::Drift: return {true, {0.25f, 1, 0.8f, 0.75f}, {0.35f, 1, 0.5f, 0.75f}, false, 0.1f, 1};
    case BehaviorType::Fun: return {true, {0.2f, 2, 2, 2}, {0.25f, 2, 2, 2}, false, 0.75f, 2};
    case BehaviorType::Custom: break;
  }
  return {};
}

engine::WheelFrictionCurve SetFrictionCurves(engine::WheelFrictionCurve curve, float extremumSlip,
                                             float extremumValue, float asymptoteSlip, float asymptoteValue) {
  curve.extremumSlip = extremumSlip;
  curve.extremumValue = extremumValue;
  curve.asymptoteSlip = asymptoteSlip;
  curve.asymptoteValue = asymptoteValue;
  return curve;
}

void driftAdjust(engine::WheelFrictionCurve& forward, engine::WheelFrictionCurve& sideways, bool frontWheel,
                 float sidewaysSpeed, const DriftBounds& b) {
  // Squared, so sliding left or right acts alike. At 10 units/s f is 0.5, and a front wheel's
  // forward extremum drops from 1 to 0.5.
  const float f = sidewaysSpeed * sidewaysSpeed / 200;
  const float extremumFloor = frontWheel ? 0.1f : 0.5f;
  const float asymptoteFloor = frontWheel ? 0.1f : 0.8f;
  // The upper bounds come from DriftBounds: its max values cap the extremum, its min values cap
  // the asymptote.
  forward.extremumValue = clamp(1 - f, extremumFloor, b.maxForwardStiffness);
  forward.asymptoteValue = clamp(0.75f - 0.5f * f, asymptoteFloor, b.minForwardStiffness);
  sideways.extremumValue = clamp(1 - f, 0.5f, b.maxSidewaysStiffness);
  sideways.asymptoteValue = clamp(0.75f - 0.5f * f, 0.5f, b.minSidewaysStiffness);
}

float wheelTemperatureStep(float temperature, bool skidding, float totalSlip, float stepSeconds) {
  // Heating slows as the tyre warms: slip 1 in a 0.02 s step adds 0.5 at temperature 0 but only
  // 0.1 at 150. Cooling runs at a steady 5 per second.
  if (skidding)
    temperature += ratio(totalSlip, stepSeconds * 100 * lerp(1, 5, temperature / 150));
  else
    temperature -= 5 * stepSeconds;
  return clamp(temperature, 0, 150);
}

}  // namespace game::rules
