// Where a player sees the presentation effects: ready-made pieces the scene builders place.
//
// - placeMirrorFloor: a showroom floor that mirrors (a square plane on layer 4, the mirrors'
//   layer, which no reflection shows).
// - placeLoadingBadge: a ring of eight dots chasing round (a flipbook) on a loading or menu widget.
// - placeBalloon: a hot-air balloon drifting round a closed path of waypoints.
// - placeMinimap: a top-down map camera on a player's car (its child "Camera", 60 m up, 45 m
//   across, or the one the car model brings) drawn into a corner of the screen, left under the place readout by default, with a
//   canvas framing it (a border and a dot for the car) bound by `mapping`. The canvas hangs under
//   the map camera, so it shows only while that car is in the race.
// - placeTrackEffects: on a road (its centre line in driving order), a puddle that mirrors 40 m
//   after the start and a balloon circling above the road ahead.
// - placeRaceEffects: the track's effects, a minimap on each of the player's car models (the one
//   the race picks is the one that shows) and the loading badge on the loading overlay.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class Transform;
}  // namespace engine

namespace game {

class CarScript;
class MirrorReflection;
class horsseanim;
class mapping;

inline constexpr int kMirrorLayer = 4;

// A drawn object: `mesh` in `material`, at local `position`, `scale` and Euler angles `euler`.
engine::GameObject* placeShape(const std::string& name, engine::Transform* parent, std::shared_ptr<engine::Mesh> mesh,
                               std::shared_ptr<engine::Material> material, engine::Vector3 position,
                               engine::Vector3 scale = engine::Vector3::one(), engine::Vector3 euler = engine::Vector3::zero());

MirrorReflection* placeMirrorFloor(const std::string& name, engine::Vector3 centre, float size, engine::Color tint,
                                   float reflectivity);
// An 80-unit badge at `offset` from `anchor` of `parent` (a canvas or a panel).
horsseanim* placeLoadingBadge(engine::Transform* parent, engine::Vector2 anchor, engine::Vector2 offset, engine::Color tint);
CarScript* placeBalloon(const std::string& name, const std::vector<engine::Vector3>& path, float speed, float tangentLengths);
mapping* placeMinimap(engine::GameObject* playerCar, engine::Rect screenPart = {0.015f, 0.47f, 0.17f, 0.3f});
// A puddle `metresAhead` along the road and `side` metres right of its centre; none on a road of
// fewer than three points.
MirrorReflection* placePuddle(const std::vector<engine::Vector3>& road, float metresAhead, float side);
void placeTrackEffects(const std::vector<engine::Vector3>& road);
void placeRaceEffects(const std::vector<engine::Ref<engine::GameObject>>& playerCars, const std::vector<engine::Vector3>& road,
                      engine::GameObject* loadingOverlay);

}  // namespace game
