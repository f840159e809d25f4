// Scene 0, the start-up screen: the game's title over a sunset sky with the menu music, a bar that
// fills while the start-up loader waits for the start interstitial and counts down, the ad
// initialisation, and the player's stored display and input settings applied.
#pragma once

namespace game {

void buildStartupScene();

}  // namespace game
