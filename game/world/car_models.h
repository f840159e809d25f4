// The ten cars as scene objects, in the two shapes the appearance rules read, plus the
// opponents' cars and the traffic. Every car is built from its catalogue entry (car_catalogue.h)
// with the scene's CarKit; everything sits on the cars' layer (8).
//
// Race entry (buildRaceCar), a top-level object named after its model ("Car_12"), tagged "Player"
// (an opponent: "Enemy"), its children in this order:
//   0 "Body"       the painted body mesh (paint + trim sub-meshes); dents
//   1 or 3         "Decal", the decal mesh, on the child the model's decal row names; dents;
//                  drawn only while a decal is on it (DecalSwitch)
//   "Glass"        the windows, with their own material (GameControllerScript.Car_glass); dents
//   "Spoilers"     children 0-4, the five spoilers, all inactive unless one is chosen
//   "Chassis"      children 0-3 the wheel models FL, FR, RL, RR, each with ten children: the ten
//                  wheel styles, one active
//   "Wheel FL" … "Wheel RR"  WheelCollider + CarWheel; "COM"; "Hood Camera" (HoodCamera);
//   "Wheel Camera" (WheelCamera); "Camera", a top-down camera drawing into its own texture for the
//   minimap (enabled on the player's car only; it sees everything but the cars' and the mirrors' layers); "Map
//   Marker", an arrow 40 m above the car facing up (layer 0), which is what the minimap shows of a
//   car; "Flames", inactive: the nitro flames, the entry for GameControllerScript.flames
// and on the root a Rigidbody, one convex MeshCollider (the only collider, so a trigger sees the
// car once) and the CarController with the car's tuning.
//
// What the race scene builder adds, through RaceCarOptions::attachRaceParts (it runs before the
// car wakes, with the car's parts at hand):
//   - on the player's root: PlayerPostionScript (disabled: the race setup enables it) and
//     wrongPath (its `wrongway` text wired with the HUD; it finds the waypoint container itself);
//   - on the player's root too, the near-miss zones "nearmiss" and "farmiss" with HitMiss
//     (trigger colliders that move with the car);
//   - on an opponent's root: its computer driver.
// enterRace then puts the entry into the race controller's lists at its car index: CARS, flames,
// Car_glass and RaceCar::decals into the decal list of the model (decalarray_12 for "Car_12").
//
// Garage entry (buildGarageCar): a root tagged "Player" with child 0 "Wheels" (the four wheels,
// ten styles each, as in "Chassis") and child 1 the model, named after it, whose children are
// those of the race entry's first four (child 0 the body, the decal on child 1 or 3, "Glass"
// tagged "glass", "Spoilers" tagged "spoiler"). No physics: it stands on show.
//
// Traffic (buildTrafficCar): a plain body (paint + trim, windows dark) on four wheels, a kinematic
// Rigidbody the traffic rules move, one BoxCollider; tagged "Enemy".
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {
class GameObject;
class Material;
class Transform;
}  // namespace engine

namespace game {

class CarController;
class CarKit;
class GameControllerScript;

// On a decal mesh: draws it only while it shows a decal. The plain body's material shows nothing
// over the paint, so a car without a decal costs no blended pass over its panels.
class DecalSwitch : public engine::Behaviour {
  VELKARO_COMPONENT(DecalSwitch)
public:
  DecalSwitch() = default;
  DecalSwitch(const DecalSwitch&) = default;

  std::shared_ptr<engine::Material> plain;  // the model's decal list's last entry

protected:
  void start() override { lateUpdate(); }
  void lateUpdate() override;
};

struct RaceCar {
  engine::GameObject* root = nullptr;
  engine::GameObject* body = nullptr;
  engine::GameObject* decal = nullptr;
  engine::GameObject* glass = nullptr;
  engine::GameObject* spoilers = nullptr;
  engine::GameObject* chassis = nullptr;
  engine::GameObject* flames = nullptr;
  engine::GameObject* minimap = nullptr;  // the child "Camera"
  CarController* controller = nullptr;
  std::vector<std::shared_ptr<engine::Material>> decals;  // the model's decal list: 5 decals, then the plain body
};

// Where a car stands and how it looks before any stored choice is applied.
struct CarPlacement {
  engine::Transform* parent = nullptr;
  engine::Vector3 position{};  // local to the parent
  engine::Quaternion rotation = engine::Quaternion::identity();
  engine::Color paint{0, 0, 0, 0};  // alpha 0: the model's own colour
  int wheelStyle = 0, spoiler = 5, decal = 5;  // 5: no spoiler, the plain body
};

struct RaceCarOptions : CarPlacement {
  bool player = true;  // tagged "Player"; false: an opponent, tagged "Enemy"
  bool active = true;  // the race's CARS are built inactive: the race setup activates the chosen one
  bool minimap = true;  // the player's "Camera" draws (opponents never)
  std::function<void(RaceCar&)> attachRaceParts;
};

struct GarageCar {
  engine::GameObject* root = nullptr;
  engine::GameObject* model = nullptr;
  engine::GameObject* body = nullptr;
  engine::GameObject* decal = nullptr;
  engine::GameObject* glass = nullptr;
  engine::GameObject* spoilers = nullptr;
  engine::GameObject* wheels = nullptr;
  std::vector<std::shared_ptr<engine::Material>> decals;
};

struct GarageCarOptions : CarPlacement {
  bool active = false;  // the garage shows one car at a time
};

RaceCar buildRaceCar(CarKit& kit, int index, const RaceCarOptions& options = {});
// Puts a player's race entry into the race controller's lists at its car index: CARS, flames,
// Car_glass and the decal list of its model (decalarray_12 for "Car_12").
void enterRace(GameControllerScript& race, int index, const RaceCar& car);
GarageCar buildGarageCar(CarKit& kit, int index, const GarageCarOptions& options = {});
// kind 0..4 (car_catalogue.h); the pose is in the world. Built inactive, as the duel's traffic
// list wants its cars until their wave comes.
engine::GameObject* buildTrafficCar(CarKit& kit, int kind, engine::Color paint, engine::Vector3 position,
                                    engine::Quaternion rotation = engine::Quaternion::identity(), bool active = false);

}  // namespace game
