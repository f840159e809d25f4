// A small race world for the standings, the track triggers, the countdown and the traffic: cars
// as top-level boxes with a body, trigger zones, HUD texts and opponents whose published progress
// a test sets directly. Physics runs for real, so the triggers fire as in a race.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {

class RaceWorld : public Headless {
public:
  // A car: a top-level object with a body that does not fall, and a box collider on a child
  // "Body" that carries the car's tag (as every collider object of an opponent does).
  engine::GameObject* car(const std::string& name, const std::string& tag, engine::Vector3 position) {
    engine::GameObject* car = engine::GameObject::create(name);
    car->setTag(tag);
    car->transform()->setPosition(position);
    auto* body = car->addComponent<engine::Rigidbody>();
    body->setUseGravity(false);
    engine::GameObject* shape = engine::GameObject::create("Body", car->transform());
    shape->setTag(tag);
    shape->addComponent<engine::BoxCollider>(engine::Vector3(1.8f, 1.2f, 4.2f));
    return car;
  }
  // An opponent with its driver's progress set.
  AICarController* opponent(const std::string& name, int wayPointName, float remains, engine::Vector3 position = {}) {
    auto* driver = car(name, "Enemy", position)->addComponent<AICarController>();
    driver->wayPointName = wayPointName;
    driver->RemainsDistance = remains;
    return driver;
  }
  engine::GameObject* zone(const std::string& name, const std::string& tag, engine::Vector3 position,
                           engine::Transform* parent = nullptr, engine::Vector3 size = {6, 4, 2}) {
    engine::GameObject* z = engine::GameObject::create(name, parent);
    z->setTag(tag);
    z->transform()->setPosition(position);
    z->addComponent<engine::BoxCollider>(size)->setIsTrigger(true);
    return z;
  }
  engine::Text* text(const std::string& name, const std::string& content = "") {
    engine::GameObject* o = engine::GameObject::create(name);
    o->setActive(false);
    return o->addComponent<engine::Text>(content);
  }
  // A route container whose waypoints are its children, at the given positions, named in order.
  AIWaypointsContainer* route(const std::vector<std::pair<std::string, engine::Vector3>>& points) {
    engine::GameObject* r = engine::GameObject::create("Route");
    auto* container = r->addComponent<AIWaypointsContainer>();
    for (const auto& [name, position] : points) {
      engine::GameObject* w = engine::GameObject::create(name, r->transform());
      w->transform()->setPosition(position);
      container->waypoints.push_back(w->transform());
    }
    return container;
  }
  // Frames of 0.02 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.02);
  }
};

}  // namespace game::testing
