// The world's maps as the scenes take them: generated once per process and kept, so that a
// restart or another view of the same map comes back at once.
#pragma once

namespace game {

struct RallyMap;
struct DuelMap;

const RallyMap& keptRallyMap();
const DuelMap& keptDuelMap();

}  // namespace game
