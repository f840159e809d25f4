// The computer drivers in the race scene: every opponent drives the chosen track's route, which
// runs on past the finish, and an opponent that comes round over the line again counts once.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/transform.h"
#include "game/race/vehicle/ai_car_controller.h"
#include "game/race/vehicle/ai_route.h"
#include "tests/game/race/race_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

TEST(AiDriverInTheRace, OpponentsDriveTheChosenTracksRouteOnPastTheFinish) {
  Race r({1, 1});
  r.frames(1);
  auto* route = engine::findObjectOfType<AIWaypointsContainer>();
  ASSERT_NE(route, nullptr);
  engine::Transform* points = route->transform();
  EXPECT_EQ(points->parent(), r.race->transform()->getChild(1)) << "the chosen track's route";
  ASSERT_EQ(int(route->waypoints.size()), points->childCount() + 1);
  for (int i = 0; i < points->childCount(); ++i) EXPECT_EQ(route->waypoints[std::size_t(i)].get(), points->getChild(i));
  const engine::Transform& last = *points->getChild(points->childCount() - 1);
  const engine::Transform& past = *route->waypoints.back();
  EXPECT_EQ(past.gameObject()->name(), "0") << "numbered on as the numbers fall";
  EXPECT_GT(Vector3::dot(past.position() - last.position(), last.forward()), 30.0f) << "ahead, over the line";

  ASSERT_EQ(r.race->EnmeyCars.size(), std::size_t(kRaceOpponents));
  for (const auto& car : r.race->EnmeyCars) {
    const auto* driver = car->getComponent<AICarController>();
    ASSERT_NE(driver, nullptr) << car->name();
    EXPECT_EQ(driver->waypointsContainer.get(), route) << car->name();
    EXPECT_TRUE(driver->carController->AIController) << car->name();
  }
}

TEST(AiDriverInTheRace, AnOpponentOverTheFinishAgainCountsOnce) {
  Race r({1, 0});
  r.frames(90);  // the clock runs from 1.6 s on, and the triggers with it
  engine::GameObject* opponent = r.race->EnmeyCars[0].get();
  const Vector3 line = r.outcome->transform()->position(), along = r.outcome->transform()->forward();
  for (int pass = 0; pass < 2; ++pass) {
    opponent->transform()->setPosition(line - along * 20.0f + Vector3{0, 1, 0});
    r.frames(3);
    opponent->transform()->setPosition(line + Vector3{0, 1, 0});
    r.frames(3);
  }
  EXPECT_TRUE(opponent->getComponent<AICarController>()->triggercrossed);
  EXPECT_EQ(r.outcome->playerPosition, 2);
}

}  // namespace
}  // namespace game::testing
