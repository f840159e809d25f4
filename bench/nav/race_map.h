// A rally map of 1500 x 1500 m for the navigation benchmark, made as a scene would: a terrain of
// gentle hills (1025 x 1025 heights), a mesa whose walls are too steep to drive, a lake, about
// 6 km of 10 m roads (a winding loop and two straights across), and rocks, each marked with a
// NavMark.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/nav/nav_mark.h"
#include "engine/physics/collider.h"

namespace bench {

inline constexpr float kMapSize = 1500;
inline constexpr int kMapResolution = 1025;
inline constexpr float kRoadHalfWidth = 5;
struct Circle {
  float x, z, radius;
};
inline constexpr Circle kLake{1250, 250, 110};
inline constexpr Circle kMesa{300, 300, 120};

inline float distanceTo(const Circle& c, float x, float z) { return std::hypot(x - c.x, z - c.z); }

// Ground height in metres at a map position, before the lake is dug.
inline float hills(float x, float z) {
  const float rolling = 8.0f * std::sin(x / 170.0f) * std::cos(z / 210.0f);
  const float bumps = 6.0f * engine::Mathf::perlinNoise(x / 90.0f, z / 90.0f);
  // The mesa: 25 m up over a 12 m wall, about 64 degrees.
  const float mesa = engine::Mathf::smoothStep(25.0f, 0.0f, (distanceTo(kMesa, x, z) - kMesa.radius) / 12.0f);
  return 20.0f + rolling + bumps + mesa;
}

inline float lakeLevel() { return hills(kLake.x, kLake.z) - 4.0f; }

inline float groundHeight(float x, float z) {
  const float dig = engine::Mathf::smoothStep(10.0f, 0.0f, (distanceTo(kLake, x, z) - 40.0f) / 60.0f);
  return hills(x, z) - dig;
}

// A road of two triangles per 4 m along a polyline, lying 0.15 m above the ground.
inline void addRoad(const std::vector<engine::Vector3>& line, std::vector<engine::Vector3>& vertices,
                    std::vector<int>& indices) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const engine::Vector3 along = line[std::min(i + 1, line.size() - 1)] - line[i == 0 ? 0 : i - 1];
    const engine::Vector3 side = engine::Vector3{along.z, 0, -along.x}.normalized() * kRoadHalfWidth;
    for (engine::Vector3 p : {line[i] - side, line[i] + side})
      vertices.push_back({p.x, groundHeight(p.x, p.z) + 0.15f, p.z});
    if (i == 0) continue;
    const int b = int(vertices.size()) - 4;
    indices.insert(indices.end(), {b, b + 2, b + 1, b + 1, b + 2, b + 3});
  }
}

inline std::vector<engine::Vector3> roadLoop() {
  std::vector<engine::Vector3> line;
  const int points = 850;  // about 4 m apart
  for (int i = 0; i <= points; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * float(i) / float(points);
    const float r = 520.0f + 80.0f * std::sin(3.0f * a);
    line.push_back({750.0f + r * std::cos(a), 0, 750.0f + r * std::sin(a)});
  }
  return line;
}

inline std::vector<engine::Vector3> straight(engine::Vector3 from, engine::Vector3 to) {
  std::vector<engine::Vector3> line;
  const int points = int((to - from).magnitude() / 4.0f);
  for (int i = 0; i <= points; ++i) line.push_back(from + (to - from) * (float(i) / float(points)));
  return line;
}

// Builds the map's objects in the current engine's active scene.
inline void buildRaceMap() {
  using namespace engine;
  auto terrain = std::make_shared<TerrainData>();
  terrain->fillHeights(kMapResolution, {kMapSize, 80, kMapSize}, [](float x, float z) { return groundHeight(x, z) / 80.0f; });
  GameObject* ground = GameObject::create("Terrain");
  ground->addComponent<TerrainCollider>(terrain);
  ground->addComponent<NavMark>(NavUse::walkable);

  std::vector<Vector3> vertices;
  std::vector<int> indices;
  addRoad(roadLoop(), vertices, indices);
  addRoad(straight({100, 0, 750}, {1400, 0, 750}), vertices, indices);
  addRoad(straight({750, 0, 100}, {750, 0, 1400}), vertices, indices);
  GameObject* roads = GameObject::create("Roads");
  roads->addComponent<MeshCollider>(vertices, indices);
  roads->addComponent<NavMark>(NavUse::walkable);

  std::vector<Vector3> disc;
  std::vector<int> fan;
  disc.push_back({kLake.x, lakeLevel(), kLake.z});
  for (int i = 0; i < 32; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * float(i) / 32.0f;
    disc.push_back({kLake.x + 100.0f * std::cos(a), lakeLevel(), kLake.z + 100.0f * std::sin(a)});
    fan.insert(fan.end(), {0, 1 + (i + 1) % 32, 1 + i});
  }
  GameObject* lake = GameObject::create("Lake");
  auto* water = lake->addComponent<MeshCollider>(disc, fan);
  water->setIsTrigger(true);
  lake->addComponent<NavMark>(NavUse::excluded);

  GameObject* rocks = GameObject::create("Rocks");
  rocks->addComponent<NavMark>(NavUse::obstacle);
  Random random(7);
  for (int i = 0; i < 150; ++i) {
    const float x = random.range(50.0f, kMapSize - 50.0f), z = random.range(50.0f, kMapSize - 50.0f);
    GameObject* rock = GameObject::create("Rock");
    rock->transform()->setParent(rocks->transform());
    rock->transform()->setPosition({x, groundHeight(x, z), z});
    rock->transform()->setRotation(Quaternion::euler(0, random.range(0.0f, 90.0f), 0));
    rock->addComponent<BoxCollider>(Vector3{3, 2.5f, 4});
  }
}

}  // namespace bench
