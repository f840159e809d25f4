// The showcase: a development scene ("showcase", build index 100) that shows what the renderer
// draws: blended terrain under a clear sky with fog, a glossy car on a road, rocks and trees,
// dust, a sun flare, and a roadside screen showing a second camera's view. The empty root
// "Canvas" takes a widget panel.
#pragma once

namespace engine {
class SceneManager;
}

namespace game {

inline constexpr int kShowcaseScene = 100;

void registerShowcaseScene(engine::SceneManager& scenes);

}  // namespace game
