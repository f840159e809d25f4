/*
 * Retires a traffic car by its distance from the object tagged "Player", looked up once at start.
 * Past 200 the successor is activated, again in each frame until the car passes 205 and is
 * destroyed.
 */
#include "game/race/traffic_reset.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"

namespace game {

void trafficReset::start() { target = engine::findWithTag("Player"); }

void trafficReset::update() {
  if (!target) return;
  const float d = engine::Vector3::distance(transform()->position(), target->transform()->position());
  if (d > 200 && nextcar) nextcar->setActive(true);
  if (d > 205) engine::destroy(gameObject());
}

VELKARO_REGISTER(trafficReset) {
  r.field("target", &trafficReset::target);
  r.field("nextcar", &trafficReset::nextcar);
}

}  // namespace game
