// The race rules against the cars, headless on one core.
//
// 1. Per frame, in the duel scene with 6 cars (the player and five opponents) and the eleven
//    traffic cars out: the race rules' frame step (every rule component's update, fixed and late
//    steps: controller, outcome, standings, buttons, triggers, countdown, traffic, HUD readouts)
//    against the cars' simulation step (every CarController's and CarWheel's fixed step and the
//    physics step), interleaved; prints the medians and their ratio.
// 2. A whole classic race (the player and five opponents, held on the throttle until the drivers
//    land, 60 s of game time at 60 frames a second from the scene load) as a multiple of real time,
//    with its cost split by subsystem: the rules', the drivers' and the cars' own steps timed by
//    direct calls every 30th frame of a second run (medians, times the race's frames or fixed
//    steps); the rest of the frame (camera, widgets, sound, the null renderer, the scheduler) is
//    what remains of the wall time.
//
//   taskset -c 0 build/bench/race/bench_race

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/race_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "game/race/game_controller_script.h"
#include "game/race/vehicle/car_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::set<std::string, std::less<>> kRules = {
    "GameControllerScript", "LevelSuccessScript", "PlayerPostionScript", "ButtonsScript", "levelcompletepositionss",
    "loadingamplayyyy", "HitMiss", "wrongPath", "stop_point", "EleminationScript", "carPositionScript",
    "threetwooneee", "trafficReset", "TimeBonusGate", "CountdownDisplay", "Speedometer", "TrafficDriver", "CarRescue"};
const std::set<std::string, std::less<>> kDrivers = {"AICarController"};
const std::set<std::string, std::less<>> kCars = {"CarController", "CarWheel"};

struct World {
  engine::Engine engine;
  engine::PhysicsWorld* physics = nullptr;
  World(int mode) {
    physics = &bench::addRaceServices(engine, engine::Renderer::createNull(1280, 720));
    bench::loadRace(engine, mode, 0);
    // Every car on the throttle where no driver drives it.
    for (game::CarController* car : engine::findObjectsOfType<game::CarController>())
      if (!car->getComponent<bench::BenchThrottle>()) car->gameObject()->addComponent<bench::BenchThrottle>()->gas = 0.8f;
  }
  void frames(int n, double seconds) {
    for (int i = 0; i < n; ++i) engine.frame(seconds);
  }
  std::vector<engine::Behaviour*> of(const std::set<std::string, std::less<>>& classes) const {
    std::vector<engine::Behaviour*> out;
    for (engine::Behaviour* b : engine.behaviours())
      if (b && b->isActiveAndEnabled() && classes.count(b->typeName())) out.push_back(b);
    return out;
  }
  void enable(const std::set<std::string, std::less<>>& classes, bool on) {
    for (engine::Behaviour* b : engine.behaviours())
      if (b && classes.count(b->typeName())) b->setEnabled(on);
  }
};

// One frame step of the rule components, called directly.
void rulesStep(const std::vector<engine::Behaviour*>& rules) {
  for (engine::Behaviour* b : rules) {
    b->fixedUpdate();
    b->update();
    b->lateUpdate();
  }
}
// One simulation step of the cars: their controllers' and wheels' fixed steps and the physics.
void carsStep(const std::vector<engine::Behaviour*>& cars, engine::PhysicsWorld& physics) {
  for (engine::Behaviour* b : cars) b->fixedUpdate();
  physics.physicsStep(0.02f);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double micros(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void stepRatio() {
  World w(4);
  w.frames(300, 0.02);  // past the release at 5 s
  // All eleven out at once, within reach of the player (farther than 205 m a car removes itself).
  engine::GameObject* traffic = engine::findGameObject("Traffic");
  const engine::Transform* player = game::GameControllerScript::instance->Car->transform();
  for (int i = 0; i < traffic->transform()->childCount(); ++i) {
    engine::GameObject* car = traffic->transform()->getChild(i)->gameObject();
    car->transform()->setPositionAndRotation(player->transformPoint({i % 2 ? 4.0f : -4.0f, 0.5f, 30.0f + 12 * float(i)}),
                                             player->rotation());
    car->setActive(true);
  }
  w.frames(50, 0.02);
  const auto rules = w.of(kRules);
  const auto cars = w.of(kCars);
  std::vector<double> ruleTimes, carTimes;
  for (int i = 0; i < 2000; ++i) {
    ruleTimes.push_back(micros([&] { rulesStep(rules); }));
    carTimes.push_back(micros([&] { carsStep(cars, *w.physics); }));
  }
  const double r = median(ruleTimes), c = median(carTimes);
  std::printf("frame step, 6 cars + 11 traffic (%zu rule components, %zu car components):\n", rules.size(), cars.size());
  std::printf("  race rules        %8.2f us\n  cars' simulation  %8.2f us\n  ratio             %8.2f %%  (aim: below 5 %%)\n\n",
              r, c, 100 * r / c);
}

// A classic race of `raceSeconds` at 60 frames a second; when `sample`, every 30th frame the
// subsystems' own steps are timed once more by direct calls (one extra step of each in that frame).
struct RaceCost {
  double wall = 0;                     // seconds
  double rules = 0, drivers = 0, cars = 0;  // sampled microseconds per frame (per fixed step: cars)
  bool haveDrivers = false;
};

RaceCost classicRace(double raceSeconds, bool sample) {
  World w(1);
  RaceCost cost;
  std::vector<double> rules, drivers, cars;
  const int frames = int(raceSeconds * 60);
  const auto t0 = Clock::now();
  for (int f = 0; f < frames; ++f) {
    w.frames(1, 1.0 / 60);
    if (!sample || f % 30 != 29) continue;
    const auto r = w.of(kRules), d = w.of(kDrivers), c = w.of(kCars);
    cost.haveDrivers = !d.empty();
    rules.push_back(micros([&] { rulesStep(r); }));
    drivers.push_back(micros([&] {
      for (engine::Behaviour* b : d) b->fixedUpdate();
    }));
    cars.push_back(micros([&] { carsStep(c, *w.physics); }));
  }
  cost.wall = std::chrono::duration<double>(Clock::now() - t0).count();
  if (sample) {
    cost.rules = median(rules);
    cost.drivers = median(drivers);
    cost.cars = median(cars);
  }
  return cost;
}

void wholeRace() {
  const double race = 60;
  double wall = 1e9;
  for (int i = 0; i < 3; ++i) wall = std::min(wall, classicRace(race, false).wall);
  const RaceCost sampled = classicRace(race, true);
  const double frames = race * 60, steps = race / 0.02;
  const double rules = sampled.rules * frames / 1e6, drivers = sampled.drivers * steps / 1e6,
               cars = sampled.cars * steps / 1e6;
  std::printf("a classic race, player and 5 opponents, %.0f s of game time at 60 frames/s:\n", race);
  std::printf("  wall time %.3f s: %.0f x real time (aim: 500 x)\n", wall, race / wall);
  auto share = [&](const char* what, double seconds) {
    std::printf("  %-22s %7.3f s  %5.1f %%\n", what, seconds, 100 * seconds / wall);
  };
  share("race rules", rules);
  if (sampled.haveDrivers)
    share("drivers", drivers);
  else
    std::printf("  %-22s (no drivers in the scene: the cars are held on the throttle)\n", "drivers");
  share("cars' physics", cars);
  share("rest of the frame", wall - rules - drivers - cars);
}

}  // namespace

namespace bench {
VELKARO_REGISTER(BenchThrottle) {}
}  // namespace bench

int main() {
  stepRatio();
  wholeRace();
  return 0;
}
