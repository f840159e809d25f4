// The effects yard: a development scene ("effects", build index 140) with every presentation
// effect at work. A showroom floor that mirrors (on layer 4, so no mirror shows it) and a shop
// window mirror beside it; a show car tagged "Player" on a turntable with spinning wheels, its
// head-light flares lit by a turning ring of clouds (the sky sphere) and a top-down map camera
// whose corner a minimap canvas frames; a fan spinning by the frame; a balloon drifting round a
// closed path overhead; a flipbook on the loading badge; a gently swaying main camera. A marker
// on layer 4 floats over the floor and never shows in a reflection. The race scenes carry the effects a player meets on a track (placeRaceEffects).
#pragma once

namespace engine {
class SceneManager;
}

namespace game {

inline constexpr int kEffectsYardScene = 140;

void registerEffectsYardScene(engine::SceneManager& scenes);
// Build into the scene being made (for tests that want a scene without the table).
void buildEffectsYard();

}  // namespace game
