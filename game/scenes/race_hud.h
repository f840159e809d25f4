// The race scenes' canvas ("Canvas", 1280 x 720 reference): the HUD (place top left, clock top
// centre, coins top right, nitro gauge and button and the pause button on the right, the
// speedometer bottom centre), the time-bonus badge, the countdown, the pause panel (the steering mode,
// resume, restart, menu), the result panel with its headings, reward columns, checkpoint lines, end table and its
// buttons (menu, retry, next), and the loading overlay.
#pragma once

#include <array>

#include "game/scenes/driving_controls.h"

namespace engine {
class GameObject;
class Text;
class Slider;
}  // namespace engine

namespace game {

struct RaceHud {
  engine::GameObject* canvas = nullptr;
  // HUD.
  engine::GameObject* clockPanel = nullptr;
  engine::Text* clock = nullptr;
  engine::GameObject* placePanel = nullptr;
  engine::Text* place = nullptr;
  engine::Text* coins = nullptr;
  engine::Slider* nitroGauge = nullptr;
  engine::GameObject* nitroButton = nullptr;
  engine::GameObject* pauseButton = nullptr;
  engine::GameObject* bonusBadge = nullptr;
  engine::GameObject* countdown = nullptr;
  engine::GameObject* pic = nullptr;
  engine::GameObject* wrongWay = nullptr;
  // Pause panel.
  engine::GameObject* pausePanel = nullptr;
  engine::GameObject* resumeButton = nullptr;
  engine::GameObject* restartButton = nullptr;
  engine::GameObject* pauseMenuButton = nullptr;
  std::array<engine::GameObject*, 3> steeringModes{};  // buttons, tilt, wheel; child 0 the marker
  engine::GameObject* playerSpecs = nullptr;
  engine::Text* nearMisses = nullptr;
  engine::Text* topSpeed = nullptr;
  // Result panel: the object whose child is `Panel`.
  engine::GameObject* resultPanel = nullptr;
  engine::GameObject* panel = nullptr;
  engine::GameObject* wonHeading = nullptr;
  engine::GameObject* lostHeading = nullptr;
  engine::GameObject* anim = nullptr;
  engine::GameObject* buttonAd = nullptr;
  engine::GameObject* checkpointsHeading = nullptr;
  engine::Text* checkpoints = nullptr;
  engine::GameObject* timeHeading = nullptr;
  engine::Text* timeTaken = nullptr;
  engine::GameObject* rewardHeading = nullptr;        // the race controller's (checkpoint race)
  engine::Text* reward = nullptr;
  engine::GameObject* columnHeading = nullptr;        // the race controller's (elimination)
  std::array<engine::Text*, 6> column{};
  engine::GameObject* standingsRewardHeading = nullptr;  // the standings' (classic race)
  std::array<engine::Text*, 6> standingsColumn{};
  engine::GameObject* positionHeading = nullptr;
  engine::GameObject* nameHeading = nullptr;
  std::array<engine::Text*, 6> places{};
  std::array<engine::Text*, 6> names{};
  std::array<engine::GameObject*, 4> revealImages{};
  engine::GameObject* resultMenuButton = nullptr;  // ButtonsScript.LoadMainScene
  engine::GameObject* retryButton = nullptr;       // ButtonsScript.Restart
  engine::GameObject* nextButton = nullptr;        // ButtonsScript.Continue: the track selection
  // The on-screen driving controls, under the panels.
  DrivingControls controls;
  // Loading overlay.
  engine::GameObject* loading = nullptr;
};

RaceHud buildRaceHud();

}  // namespace game
