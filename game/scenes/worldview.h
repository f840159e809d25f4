// World view: development scenes for looking at the generated race maps with the procedural car.
// "worldview" (build index 102) puts the car on the start of track ButtonsScript::Levels under
// that track's sky; "rally0" … "rally8" (103 … 111) on track 0 … 8; "duelview" (112) on the duel
// highway. Drive with the arrows or WASD; the chase camera follows (C changes the view).
#pragma once

namespace engine {
class SceneManager;
}

namespace game {

inline constexpr int kWorldViewScene = 102;

void registerWorldViewScenes(engine::SceneManager& scenes);

}  // namespace game
