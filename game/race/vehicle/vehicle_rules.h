// The vehicle simulation's rules as plain functions of their inputs, so that the gearbox, clutch,
// driving aids, self-righting and grip presets can be checked without a scene. The car, wheel and
// camera components call these and keep the state. The rules of the car's parts live beside them:
// race hooks in car_race_hooks.h, sounds in car_sounds.h, dents in car_damage.h.
//
// Units: speeds in km/h unless named units/s, engine speed in rpm, torques in N m, angles in
// degrees, times in seconds. Usual values: maxspeed 220, 6 gears, 1000..7000 rpm, engine torque
// 3000, brake 2500, steering lock 40 at rest and 15 at 100 km/h.
#pragma once

#include <vector>

#include "engine/math/animation_curve.h"
#include "engine/physics/wheel_collider.h"
#include "game/race/vehicle/vehicle_settings.h"

namespace game::rules {

// a / b for a divisor a scene may set to 0: a divisor of 0 or less gives 0.
float ratio(float a, float b);

// Gearbox ------------------------------------------------------------------------------------

struct GearTable {
  std::vector<float> gearSpeed;                     // top speed of each gear
  std::vector<engine::AnimationCurve> torqueCurve;  // torque factor by wheel speed, per gear
};
// Gear i tops out at maxspeed (i+1)/n; gears >= 1 pull from a quarter of the way below their top.
// totalGears must be 1 or more.
GearTable generateGearCurves(float maxspeed, int totalGears);

bool upShiftDue(int currentGear, int totalGears, float speed, float currentGearSpeed, float frontLeftRpm,
                bool semiAutomaticGear, int direction);
bool downShiftDue(int currentGear, float speed, float lowerGearSpeed, int direction);

// The clutch after one frame: 0 engaged, 1 disengaged.
float clutchStep(float clutchInput, float speed, float gas, float meanRearWheelSpeed, bool changingGear,
                 bool cutGas, float handbrakeInput, float frameSeconds);

// Gas cut with a 5 % hysteresis above the red line.
bool revLimiterCut(bool cutGas, float engineRPM, float maxEngineRPM);

// Where the engine speed heads this step (before the inertia limit).
float engineRpmTarget(float maxEngineRPM, float clutchInput, float rearWheelSpeedSum, int direction,
                      float currentGearSpeed, float idleInput, float gas, float fuelInput);
float idleThrottle(bool engineRunning, float engineRPM, float minEngineRPM);

// Driving aids -------------------------------------------------------------------------------

// Traction control on one wheel's torque share.
float tractionControl(float share, float wheelRpm, float forwardSlip, float strength, float engineTorque,
                      bool& tcsAct);
// Anti-lock on one wheel's brake torque.
float antiLock(float torque, float forwardSlip, float threshold, bool& absAct);

// Steering lock at a speed, easing from the standstill lock to the high-speed one.
float steeringLock(float orgSteerAngle, float highspeedSteerAngle, float speed, float atSpeed);
float frontWheelSteer(float steerAngle, float steerInput, bool applyCounterSteering, float driftAngle);

// Motor torque of one wheel from its share (after traction control).
float wheelMotorTorque(float gas, float boost, float share, float clutchInput, float curveValue, int direction);

// Body -------------------------------------------------------------------------------------

// Roll angle (degrees, 0..360) in the range that counts as lying on the side or roof.
bool overturned(float rollDegrees);

// Grip ----------------------------------------------------------------------------------

struct FrictionValues {
  float extremumSlip, extremumValue, asymptoteSlip, asymptoteValue;
};
struct FrictionPreset {
  bool changes = false;  // Custom leaves the curves alone
  FrictionValues forward{}, sideways{};
  bool resetStiffness = false;
  float forceAppMin = 0, forceAppMax = 0;
};
FrictionPreset frictionPreset(BehaviorType type);

// A curve with four new values and its stiffness kept.
engine::WheelFrictionCurve SetFrictionCurves(engine::WheelFrictionCurve curve, float extremumSlip,
                                             float extremumValue, float asymptoteSlip, float asymptoteValue);

struct DriftBounds {
  float minForwardStiffness = 0.75f, maxForwardStiffness = 1, minSidewaysStiffness = 0.75f,
        maxSidewaysStiffness = 1;
};
// The Drift slide adjustment of both curves for a sideways speed (units/s).
void driftAdjust(engine::WheelFrictionCurve& forward, engine::WheelFrictionCurve& sideways, bool frontWheel,
                 float sidewaysSpeed, const DriftBounds& bounds);

// Wheel temperature after one step (0..150).
float wheelTemperatureStep(float temperature, bool skidding, float totalSlip, float stepSeconds);

}  // namespace game::rules
