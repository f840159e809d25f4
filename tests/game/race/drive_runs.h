// The driving runs on the test yard's runway that the driving tests measure a car with: a launch
// at full throttle, a stop from 100 km/h, full lock at speed and a slalom at 60 km/h through gates
// 25 m apart.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {

inline void tick(Yard& yard) { yard.step(0.02f); }

// Full throttle from rest until `limit` km/h or the end of the runway; seconds to 100 and the top.
struct Launch {
  float to100 = -1;
  float top = 0;
};
inline Launch fullThrottle(Yard& yard, float seconds, float limit = 1e9f) {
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
inline float brakingDistance(Yard& yard) {
  fullThrottle(yard, 60, 100);
  yard.car->gasInput = 0;
  yard.car->brakeInput = 1;
  const engine::Vector3 from = yard.car->transform()->position();
  for (int i = 0; i < 1000 && yard.car->transform()->inverseTransformDirection(yard.body().velocity()).z > 0.05f; ++i)
    tick(yard);
  return (yard.car->transform()->position() - from).magnitude();
}

// At `kmh`, the steering held at full lock for 4 s with the gas holding the speed: the mean sideways
// acceleration (m/s^2) of its last 3 s, how hard the car corners when pushed past its grip.
inline float fullLock(Yard& yard, float kmh) {
  fullThrottle(yard, 30, kmh);
  float sum = 0;
  int n = 0;
  for (int f = 0; f < 200; ++f) {
    yard.car->gasInput = engine::Mathf::clamp01((kmh - yard.kmh()) / 5);
    yard.car->steerInput = 1;
    const engine::Vector3 before = yard.body().velocity();
    tick(yard);
    const engine::Vector3 a = (yard.body().velocity() - before) / 0.02f;
    if (f >= 50) sum += std::fabs(engine::Vector3::dot(a, yard.car->transform()->right())), ++n;
  }
  return sum / float(n);
}

// Pure pursuit along x = 3 sin(2 pi (z - start) / 50): gates at every crest, 25 m apart.
struct Slalom {
  int gates = 12, passed = 0;
  float worstHeading = 0;  // degrees off the runway's direction at a gate
};
inline Slalom slalom(Yard& yard, float wheelBase) {
  constexpr float amplitude = 3, wavelength = 50, start = 120, lookAhead = 9;
  auto pathX = [&](float z) { return z < start ? 0.0f : amplitude * std::sin(2 * engine::Mathf::kPi * (z - start) / wavelength); };
  Slalom run;
  int nextGate = 0;
  for (int i = 0; i < 3000 && nextGate < run.gates; ++i) {
    CarController& car = *yard.car;
    const engine::Vector3 p = car.transform()->position();
    const float v = yard.kmh();
    car.gasInput = engine::Mathf::clamp01((60 - v) / 8);
    car.brakeInput = v > 66 ? 0.3f : 0.0f;
    const engine::Vector3 aim = car.transform()->inverseTransformPoint({pathX(p.z + lookAhead), p.y, p.z + lookAhead});
    const float alpha = std::atan2(aim.x, aim.z);
    const float wheel = std::atan(2 * wheelBase * std::sin(alpha) / lookAhead) * engine::Mathf::kRad2Deg;
    car.steerInput = engine::Mathf::clamp(wheel / std::max(car.steerAngle, 1.0f), -1.0f, 1.0f);
    tick(yard);
    const float gateZ = start + wavelength / 4 + float(nextGate) * wavelength / 2;
    if (car.transform()->position().z >= gateZ) {
      const float heading = std::fabs(engine::Mathf::deltaAngle(0, car.transform()->eulerAngles().y));
      run.worstHeading = std::max(run.worstHeading, heading);
      if (std::fabs(car.transform()->position().x - pathX(gateZ)) < 1.5f && heading < 30) ++run.passed;
      ++nextGate;
    }
  }
  return run;
}

}  // namespace game::testing
