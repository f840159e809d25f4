/*
 * Lays out plain tracks by arithmetic. The two plan functions turn start poses into routes, nitro
 * spots and bonus gates and close the list with a bare root past the last track; buildTestMap()
 * then puts a solid, visible plate under each root. The plans are only data and create no scene
 * objects.
 */
#include "game/scenes/race_test_map.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/procedural_textures.h"
#include "game/race/game_controller_script.h"
#include "game/race/vehicle/ground_materials.h"

namespace game {

using namespace engine;

namespace {

constexpr float kPlateWidth = 40, kPlateBehind = 50;

TrackPlan track(Vector3 position, Quaternion rotation, bool withRoute) {
  TrackPlan t{position, rotation, {}, {}, {}};
  if (!withRoute) return t;
  const Vector3 forward = rotation * Vector3::forward();
  for (int i = 0; i < kTestRoutePoints; ++i)
    t.route.push_back({position + forward * (8 + kTestRouteSpacing * float(i)), rotation, kTestRoutePoints - i});
  // These are indices into the route just built, so they must stay below kTestRoutePoints. Index
  // 20 lies 8 + 3.5 * 20 = 78 m ahead, and its spot 4 m to the right.
  for (int i : {20, 60, 95}) t.nitroSpots.push_back({t.route[std::size_t(i)].position + rotation * Vector3{4, 0, 0}, rotation, 0});
  // Integer division gives indices 38 and 76, which carry the numbers 77 and 39.
  for (int i : {kTestRoutePoints / 3, 2 * kTestRoutePoints / 3}) t.bonusGates.push_back(t.route[std::size_t(i)]);
  return t;
}

}  // namespace

std::vector<TrackPlan> rallyTestTracks() {
  std::vector<TrackPlan> tracks;
  for (const StartPose& pose : kStartPoses) tracks.push_back(track(pose.position, Quaternion::euler(pose.euler), true));
  const StartPose& last = kStartPoses.back();
  const Quaternion heading = Quaternion::euler(last.euler);
  // The last route point is 8 + 3.5 * 114 = 407 m out, so this closing root lies 13 m past it.
  tracks.push_back(track(last.position + heading * Vector3{0, 0, 420}, heading, false));
  return tracks;
}

std::vector<TrackPlan> duelTestTracks() {
  const StartPose& first = kStartPoses.front();
  const Quaternion heading = Quaternion::euler(first.euler);
  return {track(first.position, heading, true), track(first.position + heading * Vector3{0, 0, 420}, heading, false)};
}

void buildTestMap(const std::vector<TrackPlan>& tracks, float plateLength) {
  GameObject* map = GameObject::create("Test Map");
  auto asphalt = Material::lit({0.32f, 0.33f, 0.35f, 1});
  asphalt->setMainTexture(ProceduralTextures::asphalt());
  asphalt->setMainTextureScale({kPlateWidth / 15, plateLength / 15});
  const Vector3 size{kPlateWidth, 1, plateLength};
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const TrackPlan& t = tracks[i];
    // With a plateLength of 500 the centre sits 500 / 2 - 50 = 200 m ahead, so the plate runs from
    // -50 to 450 m.
    GameObject* plate = GameObject::create("Plate " + std::to_string(i), map->transform());
    // The plate's top 10 cm under the start pose, so that a car put there drops a little.
    plate->transform()->setPositionAndRotation(t.position + t.rotation * Vector3{0, -0.6f, plateLength / 2 - kPlateBehind},
                                               t.rotation);
    plate->addComponent<BoxCollider>(size)->setMaterial(GroundMaterials::asphalt());
    plate->addComponent<MeshFilter>(Primitives::cube(size));
    plate->addComponent<MeshRenderer>(asphalt);
  }
}

}  // namespace game
