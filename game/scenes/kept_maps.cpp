/*
 * Function-local statics get each map on the first call and hold it by shared pointer, so the
 * returned references stay valid until the process exits.
 */
#include "game/scenes/kept_maps.h"

#include "game/world/duel_map.h"
#include "game/world/map_store.h"
#include "game/world/rally_map.h"

namespace game {

const RallyMap& keptRallyMap() {
  static MapStore<RallyMap> maps(generateRallyMap);
  static std::shared_ptr<const RallyMap> map = maps.get(kRallySeed);
  return *map;
}

const DuelMap& keptDuelMap() {
  static MapStore<DuelMap> maps(generateDuelMap);
  static std::shared_ptr<const DuelMap> map = maps.get(kDuelSeed);
  return *map;
}

}  // namespace game
