// Scene objects of a generated map: "Terrain" (its collider on the ground-material table's terrain
// material, its renderer blending grass, sand, dirt and rock), "Roads" with one child per map cell
// (the road mesh, and colliders on the asphalt and dirt materials), "Scenery" with one child per
// cell, "Horizon" (the far hills, no collider) and "Map Edge" (walls, no renderer). Every object
// sits under one root named after the map. The terrain and the roads are marked walkable for the
// navigation mesh, the scenery and the walls as obstacles.
#pragma once

#include <string>
#include <vector>

#include "game/world/map_geometry.h"

namespace engine {
class GameObject;
}

namespace game {

struct BuiltMap {
  engine::GameObject* root = nullptr;
  engine::GameObject* terrain = nullptr;
  // What the navigation mesh walks on (marked so): the terrain and the road cells.
  std::vector<engine::GameObject*> walkable;
};

BuiltMap buildMapObjects(const MapGeometry& geometry, const std::string& name);

}  // namespace game
