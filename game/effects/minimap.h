// mapping: binds a minimap canvas to the map camera the player's car carries. At its start it
// takes the object tagged "Player", its child named "Camera" as `mapcam`, and gives `canvas` the
// camera on it as its world camera, so the canvas (a frame, a marker) covers the camera's corner
// of the screen. Nothing happens per frame. Without the player's car, or without the child or its
// camera, it binds nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Canvas;
class GameObject;
}  // namespace engine

namespace game {

class mapping : public engine::Behaviour {
  VELKARO_COMPONENT(mapping)
public:
  mapping() = default;
  mapping(const mapping&) = default;

  engine::Ref<engine::GameObject> player;
  engine::Ref<engine::GameObject> mapcam;
  engine::Ref<engine::Canvas> canvas;

protected:
  void start() override;
};

}  // namespace game
