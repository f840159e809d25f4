// The game's scene table. Build indices are fixed: 0 start-up, 1 menu (main menu, garage, mode and
// track selection), 2 race (modes 1 to 3), 3 duel (mode 4). Development scenes follow at 100 and up.
#pragma once

namespace engine {
class SceneManager;
}

namespace game {

enum SceneIndex : int {
  kStartupScene = 0,
  kMenuScene = 1,
  kRaceScene = 2,
  kDuelScene = 3,
};

void registerGameScenes(engine::SceneManager& scenes);

}  // namespace game
