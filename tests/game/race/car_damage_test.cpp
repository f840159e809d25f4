// The damage rules as plain functions: how hard a hit is, dents, repair and which sparkles start.
#include <gtest/gtest.h>

#include "game/race/vehicle/car_damage.h"

namespace game {
namespace {

using engine::Vector3;

// Each row gives a velocity and a contact normal, with the car's up axis held at (0, 1, 0). Here c
// is the cosine between velocity and normal, whichever way the normal points: in the glancing row
// 0.3 / 20.002 gives 0.015. A normal along the up axis must cancel the whole hit, speed and c
// alike.
TEST(Damage, AHitCountsAsSquareAsItMeetsTheContactAndNotAlongTheCarsUpAxis) {
  struct Row {
    const char* what;
    Vector3 velocity, normal;
    float speed, c;
  };
  const Row rows[] = {
      {"head on", {0, 0, 15}, {0, 0, -1}, 15, 1},
      {"at 45 degrees", {10, 0, 10}, {0, 0, 1}, 14.142f, 0.7071f},
      {"glancing, along the surface", {20, 0, 0.3f}, {0, 0, -1}, 20.002f, 0.015f},
      {"contact normal along the up axis", {0, 0, 15}, {0, 1, 0}, 0, 0},
  };
  for (const Row& r : rows) {
    const HitStrength h = measureHit(r.velocity, {0, 1, 0}, r.normal);
    EXPECT_NEAR(h.velocity.magnitude(), r.speed, 1e-3f) << r.what;
    EXPECT_NEAR(h.c, r.c, 1e-3f) << r.what;
  }
}

TEST(Damage, VerticesNearAContactMoveMoreTheCloserTheyAre) {
  std::vector<Vector3> vertices = {{0, 0, 0}, {0, 0, 0.25f}, {0, 0, 0.5f}, {0, 0, 0.75f}};
  const auto original = vertices;
  engine::Random random(1);
  // The reach is 0.5 and the scatter is off, so the 0.1 push fades in a straight line with
  // distance: at 0.25 it is 0.1 x (1 - 0.25 / 0.5) = 0.05, and from 0.5 on nothing moves.
  dentVertices(vertices, original, {{0, 0, 0}}, {0, 0, -0.1f}, 1, {0.5f, 0, 0.5f}, random);
  const float moved[] = {0.1f, 0.05f, 0, 0};
  for (std::size_t i = 0; i < vertices.size(); ++i)
    EXPECT_NEAR((vertices[i] - original[i]).magnitude(), moved[i], 1e-6f) << "vertex " << i;

  // The scatter is randomizeVertices / 500 in a random direction.
  vertices = original;
  // With no push at all, what remains is the scatter alone: 1 / 500 = 0.002.
  dentVertices(vertices, original, {{0, 0, 0}}, {}, 1, {0.5f, 1, 0.5f}, random);
  EXPECT_NEAR((vertices[0] - original[0]).magnitude(), 0.002f, 1e-6f);
}

TEST(Damage, RepeatedHitsStopAtMaximumDamageUnlessItIsZero) {
  // Ten hits of 0.3 add up to 3.0. A limit of 0.5 holds the vertex at 0.5, while a limit of 0
  // means no limit and lets the full 3.0 through.
  for (const float limit : {0.5f, 0.0f}) {
    std::vector<Vector3> vertices = {{0, 0, 0}};
    const auto original = vertices;
    engine::Random random(1);
    for (int i = 0; i < 10; ++i)  // each hit right on the vertex
      dentVertices(vertices, original, {vertices[0]}, {0, 0, -0.3f}, 1, {0.5f, 0, limit}, random);
    EXPECT_NEAR(vertices[0].magnitude(), limit > 0 ? limit : 3.0f, 1e-5f) << "maximumDamage " << limit;
  }
}

TEST(Damage, ARepairEasesBackAtTwiceTheDistancePerSecondUntilEveryVertexIsClose) {
  const std::vector<Vector3> original = {{0, 0, 0}, {1, 0, 0}};
  std::vector<Vector3> vertices = {{0, 0, -1}, {1, 0, 0}};
  // One step of 0.1 s takes off 2 x 0.1 of the distance, so 1 becomes 0.8. The result is false
  // because that is still above the 0.002 that counts as close.
  EXPECT_FALSE(repairVertices(vertices, original, 0.1f, 0.002f));
  EXPECT_NEAR(vertices[0].z, -0.8f, 1e-6f);
  // The call above was the first frame, so the count starts at 1. The bound of 100 turns a repair
  // that never finishes into a failure instead of a hang.
  int frames = 1;
  do ++frames;
  while (!repairVertices(vertices, original, 0.1f, 0.002f) && frames < 100);
  EXPECT_EQ(frames, 28) << "0.8^28 < 0.002 <= 0.8^27";
}

TEST(Damage, SparklesStartFromTheFrontOfTheListUpToTheFirstStillPlaying) {
  struct Row {
    std::vector<bool> playing;
    int start;
  };
  const Row rows[] = {{{}, 0},
                      {{false, false, false, false, false}, 5},
                      {{true, false, false}, 0},
                      {{false, false, true, false}, 2}};
  for (const Row& r : rows) EXPECT_EQ(sparklesToStart(r.playing), r.start) << r.playing.size();
}

}  // namespace
}  // namespace game
