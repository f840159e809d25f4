// Scene 1, the menu scene: the main menu (play, settings, feedback and rating, daily rewards,
// leaderboard, more games, share, quit), the garage's place, the mode selection with the four
// modes, a track panel per mode with its grid of nine tracks (locked ones grey with a padlock), the
// start button, and the dialogs (quit, more games, daily rewards, the share chooser, the update
// panel's place), over a sunset sky with the menu music. Mouse, touch and keyboard (arrows, Return,
// Escape) all work it.
#pragma once

namespace game {

void buildMenuScene();

}  // namespace game
