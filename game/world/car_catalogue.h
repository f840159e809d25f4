// The ten cars of the garage and the traffic of the duel, as figures: each car's model name, the
// child of its model that carries the decal, its body shape, where its spoilers stand, its exhaust
// and its tuning. Car index = price order, and every figure of the tuning grows with the price:
//
//   0 "car_06" city hatchback     FWD    5 "car_23" rally saloon      AWD
//   1 "Car_12" hot hatchback      FWD    6 "car_49" sport pickup      AWD
//   2 "car_40" round coupé        RWD    7 "car_29" long-hood GT coupé RWD
//   3 "car_18" rally hatchback    AWD    8 "car_54" wide rally coupé  AWD
//   4 "car_60" fastback coupé     RWD    9 "car_04" wedge supercar    AWD
//
// From car 0 to car 9: top speed 150 to 255 km/h, torque 1700 to 4400, mass 950 to 1500 kg (0-100
// km/h in 8.6 s down to 4.0 s on the test yard). Grip grows through the steering helper's strength
// (0.25 to 0.7: how firmly the car's velocity follows its heading) and the drive (all four wheels
// for the rally cars and the dearer ones); the tyres' own stiffness is the ground's (the
// ground-material table), the same for every car.
#pragma once

#include <array>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "game/race/vehicle/car_controller.h"
#include "game/state/saved_state.h"
#include "game/world/car_shape.h"

namespace game {

inline constexpr int kTrafficKinds = 5;  // kCarCount (saved_state.h): ten cars

struct CarTuning {
  float mass = 1200;
  float engineTorque = 3000, maxspeed = 200, brake = 2500;
  WheelType drive = WheelType::RWD;
  float steerHelperStrength = 0.25f, tractionHelperStrength = 0.25f;
  float suspension = 0.25f;            // travel, m
  engine::Vector3 centreOfMass{0, 0.35f, 0.05f};
  float minEngineSoundPitch = 0.75f, maxEngineSoundPitch = 1.75f;
};

struct CarDesign {
  const char* model;
  int decalChild;  // 1 or 3
  CarShape shape;
  float spoilerZ;  // where the spoilers stand along the top (roof end or boot)
  engine::Vector3 exhaust;
  engine::Color paint;  // before a stored colour is applied
  engine::Color decalTint;
  CarTuning tuning;
};

// Car index 0..9 (clamped).
const CarDesign& carDesign(int index);
// The car index of a model name ("Car_12" -> 1), -1 for none; names compare exactly.
int carIndexOf(const char* model);

// The opponents' five cars for a player in car `playerCar`: the five nearest to it in price,
// never its own model, the dearer first at equal distance (car 0: 1 to 5; car 9: 8 down to 4).
std::array<int, 5> opponentCars(int playerCar);

// Traffic: a small hatch, a saloon, a van, a pickup and an estate, plain and cheap.
const CarShape& trafficShape(int kind);
// Everyday colours for traffic car `car` (0, 1, …): white, silver, navy, maroon, beige, charcoal, round again.
engine::Color trafficPaint(int car);

}  // namespace game
