// Mainmenuscruptad: the main menu of the menu scene. On start it opens the main menu, or the
// track selection after a race's Continue (levelSelection); every frame it feeds the music and
// sound sliders (0..1, 1 on a fresh install) into their sources and the keys "musicVol" and
// "SoundVol"; the back key opens and closes the quit dialog while no panel, the garage, the track
// selection or the update dialog is open. It also opens and closes the feedback, settings,
// more-games and daily-reward panels and shares the game's store page ("Share Via").
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/state/process_values.h"

namespace engine {
class AudioSource;
class GameObject;
class Slider;
}  // namespace engine

namespace game {

class Mainmenuscruptad : public engine::Behaviour {
  VELKARO_COMPONENT(Mainmenuscruptad)
public:
  Mainmenuscruptad() = default;
  Mainmenuscruptad(const Mainmenuscruptad&) = default;

  // Process-wide values.
  // The menu scene opens on the track selection
  VELKARO_PROCESS_VALUE(Mainmenuscruptad, bool, levelSelection, false);
  VELKARO_PROCESS_VALUE(Mainmenuscruptad, bool, isStoreSelection, false);  // the garage is open
  VELKARO_PROCESS_VALUE(Mainmenuscruptad, bool, IsversionOpen, false);  // the update dialog is open
  // The main menu of the menu scene
  VELKARO_PROCESS_VALUE(Mainmenuscruptad, engine::Ref<Mainmenuscruptad>, instance);

  engine::Ref<engine::GameObject> mainmenupanel, carshowroompanel, modeselectionpanel, levelselection,
      DailyRewardPanel, Canvas, buttonad;
  bool isSetting = false, isfeedback = false, isQuit = false, moregamesbool = false;
  engine::Ref<engine::GameObject> feedbackpanel;
  int continueint = 0;  // set by the race setup; not read
  engine::Ref<engine::GameObject> quitpanel, settingPanel;
  bool ispaused = false;  // the last application-pause state; not read
  engine::Ref<engine::GameObject> shopModels, carspecs;
  engine::Ref<engine::GameObject> musicaudioSource, soundaudioSource;
  engine::Ref<engine::Slider> musicSlider, soundSlider;
  engine::Ref<engine::AudioSource> musicAS, soundAS;

  void musicSliderftn();
  void soundSliderftn();
  void onquitgame();
  void onquitgameyesss();
  void onquitgameNooooo();
  void onfeedbackpanelon();
  void onfeedbackpaneloff();
  void openSettingPanelftn();
  void offSetting();
  void playClicked();
  void openMoreGamePanelftn();
  void closeMoreGamePanelftn();
  void MoreGamesftn();
  void OpenDailyRewardPanelFtn();
  void sharebtnftn();
  void onfeedbackpanelyeesss() {}
  void playbtnClick() {}

  // Any flag that leaves the back key to a panel's own buttons.
  bool backKeyBlocked() const;

protected:
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override { ispaused = paused; }

private:
  engine::Routine shareRoutine();
};

}  // namespace game
