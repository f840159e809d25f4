// How the race's rules reach the standings on the player's car (PlayerPostionScript): by the names
// of its members and operations, so that the rules hold whatever the standings carry.
#pragma once

#include <string_view>

namespace engine {
class GameObject;
class Behaviour;
}  // namespace engine

namespace game {

// The standings component on `car` (enabled or not), null without one.
engine::Behaviour* standingsOn(const engine::GameObject* car);
// Calls an operation of the current standings (`posinstance`); nothing without standings.
void callStandings(std::string_view operation);
// Raises `Elemination` on the standings of `car`: the elimination verdict is due.
void raiseElimination(const engine::GameObject* car);

}  // namespace game
