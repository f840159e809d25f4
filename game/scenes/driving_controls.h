// The race's on-screen driving controls under a scene's canvas, in the widgets' look: the steering
// buttons bottom left (or the steering wheel there in the wheel mode), the gas, brake and handbrake
// bottom right, with MobileButtons to show them by the control mode and feed the player's car. The
// nitro button is the HUD's: pass it in (null without one). The race scenes add RaceKeys beside it.
#pragma once

namespace engine {
class GameObject;
}

namespace game {

class MobileButtons;
class UIController;

struct DrivingControls {
  engine::GameObject* root = nullptr;  // "Driving Controls" under the canvas
  MobileButtons* buttons = nullptr;
};

DrivingControls buildDrivingControls(engine::GameObject* canvas, UIController* nitro);

}  // namespace game
