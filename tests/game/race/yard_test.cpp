// The test yard itself: ground wherever a car can get to, walls that keep it in, the R key that
// puts it back on the runway, and the telemetry readout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphic.h"
#include "tests/game/race/yard_fixture.h"

namespace game::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;
using L = YardLayout;

TEST(Yard, ThereIsGroundOutToTheHorizon) {
  Yard yard;
  const Vector3 points[] = {
      {0, 0, L::runwayEnd + 50},                   // past the runway's end
      {L::barrierSide + 20, 0, 0},                 // just over a wall
      {-L::groundReach + 5, 0, L::groundSouth + 5},  // the far corners
      {L::groundReach - 5, 0, L::groundNorth - 5},
      {399, 0, 399},                               // on the terrain, by its corner
      {401, 0, 401},                               // off it
  };
  for (const Vector3& p : points) {
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::raycast(p + Vector3{0, 50, 0}, Vector3::down(), hit, 100)) << p.x << ", " << p.z;
    EXPECT_NEAR(hit.point.y, -0.05f, 0.01f) << p.x << ", " << p.z;
  }
}

TEST(Yard, ACarDrivenAtAWallStaysInTheYard) {
  AssetGuard guard;
  VehicleSettings::instance().controllerType = ControllerType::Custom;
  Yard yard;
  yard.car->transform()->setPositionAndRotation({L::barrierSide - 60, 0.35f, 100}, Quaternion::euler(0, 90, 0));
  yard.release();
  yard.car->gasInput = 1;
  yard.step(8);
  const Vector3 p = yard.car->transform()->position();
  EXPECT_GT(p.x, L::barrierSide - 10) << "it got there";
  EXPECT_LT(p.x, L::barrierSide - 1) << "the wall stops it";
  EXPECT_GT(p.y, -1.0f);
}

// R: on the runway's centre line abreast of the car (inside the runway's ends), upright, heading
// as before, standing still, and still standing a second later.
TEST(Yard, RPutsTheCarBackOnTheRunwayUprightAndAtRest) {
  struct Case {
    const char* what;
    Vector3 at;
    Vector3 euler;
    Vector3 velocity;
    float expectedZ;
    float expectedYaw;  // the heading it had
  };
  const Case cases[] = {
      {"on its roof on the sand pad", {-40, 1.2f, 500}, {0, 30, 175}, {3, 0, 8}, 500, 30},
      {"nose down past the runway's end", {5, 3, L::runwayEnd + 40}, {60, 200, 0}, {0, -12, 20}, L::runwayEnd - 10, 200},
      {"in the air behind the start", {20, 6, L::runwayStart - 80}, {10, 300, 40}, {-5, 4, -9}, L::runwayStart + 10, 300},
  };
  for (const Case& c : cases) {
    Yard yard;
    yard.release();
    yard.car->transform()->setPositionAndRotation(c.at, Quaternion::euler(c.euler));
    yard.body().setVelocity(c.velocity);
    yard.body().setAngularVelocity({1, 0.5f, 0});
    yard.input().keyDown(engine::KeyCode::R);
    yard.step(0.02f);  // one physics step on, then the key
    yard.input().keyUp(engine::KeyCode::R);
    const engine::Transform* t = yard.car->transform();
    EXPECT_GT(t->up().y, 0.999f) << c.what;
    EXPECT_LT(yard.body().velocity().magnitude() + yard.body().angularVelocity().magnitude(), 1e-3f) << c.what;
    yard.step(1);  // it settles on its springs, and no further
    EXPECT_LT(yard.kmh(), 0.5f) << c.what;
    EXPECT_GT(t->up().y, 0.99f) << c.what;
    EXPECT_NEAR(t->position().x, 0, 0.2f) << c.what;
    EXPECT_NEAR(t->position().z, c.expectedZ, 0.3f) << c.what;
    EXPECT_NEAR(engine::Mathf::deltaAngle(t->eulerAngles().y, c.expectedYaw), 0, 3) << c.what;
  }
}

TEST(Yard, TheReadoutIsATextWidgetShownWithTheTelemetryFlag) {
  AssetGuard guard;
  VehicleSettings::instance().controllerType = ControllerType::Custom;
  Yard yard;
  engine::Transform* readout = engine::findGameObject("Readout")->transform();
  engine::GameObject* panel = readout->find("Panel")->gameObject();
  auto* text = readout->find("Panel/Telemetry")->gameObject()->getComponent<engine::Text>();
  ASSERT_TRUE(text);
  yard.step(0.1f);
  EXPECT_FALSE(panel->activeSelf());
  VehicleSettings::instance().useTelemetry = true;
  yard.release();
  yard.car->gasInput = 1;
  yard.step(3);
  EXPECT_TRUE(panel->activeSelf());
  const std::string speed = "Speed " + std::to_string(int(std::lround(yard.car->speed))) + " km/h\n";
  EXPECT_EQ(text->text.rfind(speed, 0), 0u) << text->text;
  EXPECT_NE(text->text.find("Slip RL"), std::string::npos) << text->text;
}

}  // namespace
}  // namespace game::testing
