// The effects in the race scenes as a player meets them: the puddle on the road of the track the
// race runs, the balloon over it, the minimap bound to the car the race picked (the other models'
// frames stay out of sight), the flipbook turning on the loading overlay, and no minimap frame
// left once the player's car is removed from the race.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/core/queries.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "game/effects/flipbook.h"
#include "game/effects/minimap.h"
#include "game/effects/mirror_reflection.h"
#include "game/effects/path_mover.h"
#include "game/effects/placements.h"
#include "tests/game/race/race_fixture.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// The nearest point of the race's live route to `at`.
float distanceToRoute(Race& race, Vector3 at) {
  engine::Transform* root = race.race->transform()->getChild(ButtonsScript::Levels);
  engine::Transform* route = root->getChild(0);
  float best = std::numeric_limits<float>::max();
  for (int i = 0; i < route->childCount(); ++i) best = std::min(best, (route->getChild(i)->position() - at).magnitude());
  return best;
}

std::vector<mapping*> liveMinimaps() {
  std::vector<mapping*> live;
  for (mapping* m : engine::findObjectsOfType<mapping>())
    if (m->isActiveAndEnabled()) live.push_back(m);
  return live;
}

TEST(RaceEffects, PuddleBalloonMinimapAndLoadingBadgeOnTheRaceThePlayerChose) {
  const RaceChoice choices[] = {{1, 0, 0}, {3, 5, 7}, {4, 0, 3}};
  for (const RaceChoice& choice : choices) {
    SCOPED_TRACE("mode " + std::to_string(choice.mode) + " track " + std::to_string(choice.track));
    Race race(choice);
    race.frames(25);  // half a second: past the loading badge's fourth picture

    const auto* puddle = engine::findGameObject("Puddle");
    ASSERT_TRUE(puddle && puddle->getComponent<MirrorReflection>());
    EXPECT_EQ(puddle->layer(), kMirrorLayer);
    EXPECT_LT(distanceToRoute(race, puddle->transform()->position()), 4.0f) << "on the road the race runs";

    const auto* balloon = engine::findObjectOfType<CarScript>();
    ASSERT_TRUE(balloon && balloon->waypointscontainer);
    EXPECT_EQ(balloon->waypointscontainer->getComponent<AIWayPoints>()->waypoints.size(), 6u);
    EXPECT_GT(balloon->time, 0) << "it drifts";

    const std::vector<mapping*> live = liveMinimaps();
    ASSERT_EQ(live.size(), 1u) << "only the picked model's minimap shows";
    GameObject* car = race.race->CARS[std::size_t(choice.car)].get();
    EXPECT_EQ(live[0]->player.get(), car);
    EXPECT_EQ(live[0]->canvas->worldCamera.get(), car->transform()->find("Camera")->gameObject()->getComponent<engine::Camera>());
    EXPECT_FALSE(live[0]->canvas->worldCamera->targetTexture()) << "drawn into the corner, not into a picture no one shows";

    GameObject* loading = race.object("Canvas/Loading");
    const auto* badge = loading->getComponentInChildren<horsseanim>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->tx.size(), 8u);
    EXPECT_EQ(badge->i, 4) << "0.12 s a picture";
  }
}

TEST(RaceEffects, TheMinimapGoesWithThePlayersCar) {
  Race race({2, 1, 4});
  race.frames(3);
  engine::destroy(race.race->CARS[4].get());
  race.frames(3);
  EXPECT_TRUE(liveMinimaps().empty());
  for (const engine::Canvas* canvas : engine::findObjectsOfType<engine::Canvas>())
    EXPECT_NE(canvas->gameObject()->name(), "Minimap") << "a frame without its camera would cover the whole screen";
}

}  // namespace
}  // namespace game::testing
