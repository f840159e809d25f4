// ButtonsScript: the button handler of the menu scene and of both race scenes. It moves between
// scenes (start a race after the interstitial, restart, leave for the menu or the track
// selection), selects the mode and track, shows the coins and the start-text countdown (3 s by
// default), pauses and resumes (the freeze 1 s after Pause, the second network's video 0.2 s
// after it), switches the sound, keeps the steering control mode (0 buttons, 1 tilt, 2 wheel,
// stored under "controlmode" every frame), sets the drag threshold from the screen's density
// (6 px at 210 dpi), opens the store pages and checks the hidden unlock code. Its `instance` and
// three flags tell the race whether it is complete, lost or paused by the pause button.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace engine {
class AsyncOperation;
class GameObject;
class Image;
class InputField;
class Text;
}  // namespace engine

namespace game {

class ButtonsScript : public engine::Behaviour {
  VELKARO_COMPONENT(ButtonsScript)
public:
  ButtonsScript() = default;
  ButtonsScript(const ButtonsScript&) = default;

  // Process-wide values.
  VELKARO_PROCESS_VALUE(ButtonsScript, int, Levels, 0);  // track index within the mode, 0-based
  // Driving control mode: 0 buttons, 1 tilt, 2 steering wheel
  VELKARO_PROCESS_VALUE(ButtonsScript, int, indexvalue, 0);
  // The button handler of the current scene
  VELKARO_PROCESS_VALUE(ButtonsScript, engine::Ref<ButtonsScript>, instance);

  float timeLeft = 3;  // the start-text countdown, seconds (not the race clock)
  engine::Ref<engine::Text> startText;
  bool IsGameStart = false;  // not used
  int baseTH = 6;            // drag threshold in pixels at basePPI
  int basePPI = 210;
  int dragTH = 0;
  std::vector<engine::Ref<engine::Image>> Controller;  // the mode buttons 0, 1, 2; child 0 their marker
  std::string controlmode = "controlmode";              // the key the mode is stored under
  engine::Ref<engine::Text> score_text;
  engine::Ref<engine::GameObject> game_sound;
  engine::Ref<engine::GameObject> car_cam;  // not used
  std::vector<engine::Ref<engine::Image>> sound;  // the two sound buttons
  engine::Ref<engine::GameObject> classiclevelsgo, Eliminationlevelsgo, checkpointlevelsgo, deullevslsgo;
  engine::Ref<engine::GameObject> buttonAd;  // shown at the pause ad point
  bool compeleteboolqev = false;  // the race is complete
  bool failboolqev = false;       // the race is lost
  bool pauseboolqev = false;      // the race is paused by the pause button

  // Scene moves.
  void LoadMainScene();
  void Continue();
  void Restart();
  void LoadLevl(int LevelNo);
  void LoadLevelonNextbtn();
  void showadHere();
  void onloadingadsssssss();
  // Selection.
  void CategorySelection(int Category);
  void panelssettingsqev();
  // Pause.
  void Pause();
  void Addshow();
  void onlevelpauseadsqev();
  void ontimescalezeroqevii();
  void Resume();
  // Sound and control modes.
  void SoundOn();
  void SoundOff();
  void UI();
  void Tilting();
  void Steering();
  void checkControlPref();
  // The rest.
  void CheckUnlockCode(engine::Ref<engine::InputField> field);
  void More();
  void Rateit();
  void yes();

  // A race start is under way (the next button was pressed): further presses are ignored.
  bool raceStartPending() const;

protected:
  void awake() override;
  void start() override;
  void update() override;

private:
  void setMode(int mode);
  bool startRequested_ = false;
};

// The unlock code's rule: the whole text, exactly as set ([cheats] unlock_code, "Qim").
bool isUnlockCode(std::string_view text);

}  // namespace game
