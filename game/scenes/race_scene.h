// The race scenes: scene 2 ("race", modes 1 to 3, the rally map's nine tracks) and scene 3
// ("duel", mode 4, the duel map's highway with eleven traffic cars). Both hold the race controller with its track roots, the ten
// car models of the player (top-level objects tagged "Player", named after their model, all
// inactive until the setup picks one), five opponents tagged "Enemy" in the opponents' group, the
// start and finish markers, the checkpoint template, the chase camera and the canvas with the
// on-screen driving controls and the pause and result panels, whose buttons the button handler
// takes (with the race's keys and the panels' keyboard way beside it).
//
// What the scenes decide:
// - the time-bonus gates (at a third and two thirds of each route) are live in the elimination and
//   in the duel only, where a bonus is how the race is decided; in the classic race a bonus would
//   end it 10 s later, in the checkpoint race it would stretch its clock;
// - totalCheckPoints is 5 (four checkpoints, the result screen counts against 4);
// - the player's entry is the selected car's model; the opponents drive the five models nearest it
//   in price; the traffic is the traffic set (car_models.h);
// - each opponent and traffic car keeps one collider (its body's hull, a traffic car's box), so
//   that an opponent over the finish counts once; every collider's object is tagged "Enemy";
// - the traffic cars drive along their lane at a steady speed (TrafficDriver); each brings in the
//   next car of the duel map's chain (trafficReset) when it falls too far from the player;
// - on every track the wrong-way check passes a waypoint within 12 m (the route points stand 3.5 m
//   apart; the highway 20 m), and an elimination zone removes the sixth car entry.
// - every opponent is driven by a computer driver (addDriver) on its track's route, which runs on
//   to a point 40 m past the finish so that a driver at the last point drives over the line; the
//   drivers pass a route point within 30 m (the points stand 25 m apart: a tighter radius leaves
//   a driver that runs wide circling its point) and their rays look past the ground's layer (a
//   rise in the road is no obstacle); the world maps build the drivers' navigation mesh;
// - the finish trigger reaches 23 m below its gate: track 7's gate stands 11.5 m over the road.
#pragma once

namespace engine {
class GameObject;
class SceneManager;
}  // namespace engine

namespace game {

// The scenes on the world's maps; on the plain test map (race_test_map.h) for tests that want the
// race's structure without the map.
enum class RaceMap { World, Test };
void buildRaceScene(RaceMap map = RaceMap::World);
void buildDuelScene(RaceMap map = RaceMap::World);
void registerRaceScenes(engine::SceneManager& scenes, RaceMap map = RaceMap::World);

// Scene data per scene: the wrong-way check's pass radius and the elimination zones' car number.
inline constexpr int kRaceWaypointPassRadius = 12;
inline constexpr int kDuelWaypointPassRadius = 20;
inline constexpr int kEliminationDeleteCar = 6;  // the last of the six cars through a zone is out
inline constexpr int kRaceTotalCheckPoints = 5;
inline constexpr int kRaceOpponents = 5;
inline constexpr int kGroundLayer = 9;  // the world maps' terrain and roads

// A computer driver for a car of the race, with the scene's pass radius and ray layers.
class AICarController;
AICarController* addDriver(engine::GameObject& car);

}  // namespace game
