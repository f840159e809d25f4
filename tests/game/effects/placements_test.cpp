// The pieces the scenes place: on a road, the puddle lies where it is asked for and
// follows the road's slope, the balloon has its loop ahead, and the player's car gets its map
// camera with the minimap bound to it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/queries.h"
#include "engine/ui/canvas.h"
#include "game/effects/minimap.h"
#include "game/effects/path_mover.h"
#include "game/effects/placements.h"
#include "tests/game/effects/effects_world.h"

namespace game::testing {
namespace {

using engine::Vector3;

TEST(TrackEffects, APuddleOnTheRoadABalloonAheadAndTheMinimapOnTheCar) {
  EffectsWorld w;
  // A straight road along +z climbing 1 in 10, its centre every 2 m.
  std::vector<Vector3> road;
  for (int i = 0; i <= 150; ++i) road.push_back({5, 0.2f * float(i), 2.0f * float(i)});
  engine::GameObject* car = engine::GameObject::create("Car");
  car->setTag("Player");
  placeTrackEffects(road);
  placeMinimap(car);
  w.frames(1);

  const MirrorReflection* puddle = engine::findGameObject("Puddle")->getComponent<MirrorReflection>();
  ASSERT_TRUE(puddle);
  const Vector3 at = puddle->transform()->position();
  const Vector3 slope = Vector3{0, 1, -0.1f}.normalized();  // the road's up
  EXPECT_NEAR(at.z, 40, 0.5f) << "40 m along the road";
  EXPECT_NEAR(at.x, 7, 0.05f) << "2 m right of its centre";
  EXPECT_NEAR(Vector3::dot(at - road[20], slope), 0.06f, 0.01f) << "just above the road";
  EXPECT_GT(Vector3::dot(puddle->transform()->up(), slope), 0.9999f) << "lying on the slope: its mirror plane is the road's";
  EXPECT_EQ(puddle->gameObject()->layer(), kMirrorLayer);

  const auto* balloon = engine::findObjectOfType<CarScript>();
  ASSERT_TRUE(balloon && balloon->waypointscontainer);
  EXPECT_EQ(balloon->waypointscontainer->getComponent<AIWayPoints>()->waypoints.size(), 6u);

  const auto* map = engine::findObjectOfType<mapping>();
  ASSERT_TRUE(map && map->canvas);
  EXPECT_EQ(map->canvas->worldCamera.get(), car->transform()->find("Camera")->gameObject()->getComponent<engine::Camera>());
  EXPECT_EQ(map->canvas->worldCamera->cullingMask() & (1u << kMirrorLayer), 0u) << "no puddle reflections for the map";
}

}  // namespace
}  // namespace game::testing
