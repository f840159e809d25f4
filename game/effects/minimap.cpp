/*
 * Looks up the player and its camera child once at start and hands that camera to the canvas,
 * leaving early when a link is missing.
 */
#include "game/effects/minimap.h"

#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace game {

void mapping::start() {
  player = engine::findWithTag("Player");
  if (!player) return;
  engine::Transform* child = player->transform()->find("Camera");
  mapcam = child ? child->gameObject() : nullptr;
  // mapcam is already stored here, even when no canvas is set.
  if (!mapcam || !canvas) return;
  if (auto* camera = mapcam->getComponent<engine::Camera>()) canvas->worldCamera = camera;
}

VELKARO_REGISTER(mapping) {
  r.field("player", &mapping::player);
  r.field("mapcam", &mapping::mapcam);
  r.field("canvas", &mapping::canvas);
}

}  // namespace game
