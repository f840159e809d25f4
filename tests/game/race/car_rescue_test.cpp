// When a car counts as off the map, and which route point it goes back to.
#include <gtest/gtest.h>

#include "game/race/car_rescue.h"

namespace game {
namespace {

using engine::Vector3;

TEST(CarRescueRules, OffTheMapIsNoGroundOrFallenThroughIt) {
  struct Case {
    float y;
    std::optional<float> ground;
    bool off;
  };
  const Case cases[] = {{10.5f, 10, false},  // on the road
                        {60, 10, false},     // airborne over a crest
                        {7.5f, 10, false},   // a carved road just under the terrain's surface
                        {6.9f, 10, true},    // through it
                        {10, std::nullopt, true}};  // beyond the terrain
  for (const Case& c : cases) EXPECT_EQ(rules::offTheMap({0, c.y, 0}, c.ground), c.off) << c.y;
}

TEST(CarRescueRules, BackToThePointPassedElseTheNearestToWhereTheCarLeft) {
  const std::vector<rules::RouteMark> route = {{{0, 0, 0}, 4}, {{0, 0, 25}, 3}, {{0, 5, 50}, 2}, {{0, 5, 75}, 1}};
  EXPECT_EQ(rules::rescuePoint(route, 3, {0, 0, 70}), 1u) << "progress wins over nearness";
  EXPECT_EQ(rules::rescuePoint(route, std::nullopt, {4, -40, 58}), 2u) << "nearest along the ground, whatever the depth";
  EXPECT_EQ(rules::rescuePoint(route, 9, {0, 0, 80}), 3u) << "a number of another route";
  EXPECT_FALSE(rules::rescuePoint({}, 3, {}));
  // Another car on the point: back along the route, else ahead, else the point all the same.
  EXPECT_EQ(rules::rescuePoint(route, 2, {}, {{1, 0, 51}, {-2, 0, 27}}), 0u);
  EXPECT_EQ(rules::rescuePoint(route, 3, {}, {{0, 0, 24}, {0, 0, 1}}), 2u);
  EXPECT_EQ(rules::rescuePoint({route[0]}, 4, {}, {{0, 0, 0}}), 0u);
}

}  // namespace
}  // namespace game
