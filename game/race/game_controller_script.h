// GameControllerScript: the race controller of a race scene. At creation it builds the race for the
// chosen mode (`whichlevel`), track (`ButtonsScript::Levels`) and car (`car_selection::COUNT`): the
// car model on its start pose, the sky, the opponents, the start and finish markers and the
// checkpoints; every frame it runs the nitro gauge (in frames: a burst drains 1, the gauge refills
// 0.1), the coin readout, the clock of the clock races (in game time) and their payouts. It holds
// the nitro button's, the time-bonus gates' and the pause's operations.
//
// Its object has one child per track root (track k: the start pose, inactive until chosen, its
// child 0 the route), and one more after the last track, so that root k + 1 marks track k's finish.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "game/state/process_values.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
class Material;
class Slider;
class Text;
}  // namespace engine

namespace game {

namespace appearance {
class Applier;
}

// Where the setup puts the player's car on track k (0 … 8), and the sky of that track.
struct StartPose {
  int sky = 0;
  engine::Vector3 position;
  engine::Vector3 euler;  // degrees
};
inline constexpr int kRaceTracks = 9;
extern const std::array<StartPose, kRaceTracks> kStartPoses;
// Track 7 ends at this local pose of the finish marker, whatever track 8's start is.
inline constexpr engine::Vector3 kTrack7FinishPosition{971.4f, 151.6f, 1056.4f};
inline constexpr engine::Vector3 kTrack7FinishEuler{18.188f, 53.919f, 1.828f};

class GameControllerScript : public engine::Behaviour {
  VELKARO_COMPONENT(GameControllerScript)
public:
  GameControllerScript() = default;
  GameControllerScript(const GameControllerScript&) = default;

  // Process-wide values.
  // Race mode: 1 classic, 2 elimination, 3 checkpoint, 4 duel
  VELKARO_PROCESS_VALUE(GameControllerScript, int, whichlevel, 0);
  // The race controller of the current race scene
  VELKARO_PROCESS_VALUE(GameControllerScript, engine::Ref<GameControllerScript>, instance);
  VELKARO_PROCESS_VALUE(GameControllerScript, float, timeLeft, 120.0f);  // race clock, seconds
  VELKARO_PROCESS_VALUE(GameControllerScript, bool, time_decrement, false);  // the clock counts
  VELKARO_PROCESS_VALUE(GameControllerScript, bool, nitropickup, false);  // a nitro pick-up was collected
  VELKARO_PROCESS_VALUE(GameControllerScript, float, nitrospeed, 0.0f);  // nitro build-up

  // The setup.
  // The start marker: "start" by name (start() is the component's start step).
  engine::Ref<engine::GameObject> startMarker;
  engine::Ref<engine::GameObject> End;    // finish marker, carrying the finish trigger
  engine::Ref<engine::GameObject> Car;    // the player's car, found at creation
  std::vector<engine::Ref<engine::GameObject>> EnmeyCars;
  engine::Ref<engine::GameObject> checkPoint;  // template: three variants as children, all hidden
  int totalCheckPoints = 10;  // one checkpoint fewer than this is scattered
  bool RemainTime = false;    // the clock is used
  engine::Ref<engine::GameObject> pic;
  engine::Ref<engine::GameObject> enemy_AI;  // the opponents' group
  std::vector<engine::Ref<engine::GameObject>> CARS;  // the ten car models, index = car index
  std::vector<std::shared_ptr<engine::Material>> Skybox;  // skies 0, 1, 2
  engine::Ref<engine::Slider> slidergo;  // the nitro gauge, 0..100
  engine::Ref<engine::GameObject> musicAudioSource;
  float topspeed = 0;  // latest speed at or above 100 km/h
  int count = 0;       // payouts made

  // Clock, speed and nitro.
  engine::Ref<engine::Text> TimeText;
  engine::Ref<engine::GameObject> Timer_add;          // time-bonus badge
  engine::Ref<engine::GameObject> timeleft_position;  // clock panel
  engine::Ref<engine::Text> score_text;
  engine::Ref<engine::Text> topspeedText;
  std::vector<engine::Ref<engine::GameObject>> flames;  // one per car model
  bool sliderpressbool = false;  // a nitro burst is under way
  bool IsGameOver = false;       // the checkpoint clock has run out
  engine::Ref<engine::GameObject> nitrobtn;  // carries the nitro button's UIController
  engine::Ref<engine::AudioSource> nitrosound;
  std::shared_ptr<engine::AudioClip> nitroclipqev;
  engine::Ref<engine::GameObject> pausepanelonhomepressgo;

  // Rewards: the checkpoint race's line and the elimination's column.
  engine::Ref<engine::GameObject> rewardHead;
  engine::Ref<engine::Text> reward1;
  engine::Ref<engine::GameObject> reward_Head;
  engine::Ref<engine::Text> reward_1, reward_2, reward_3, reward_4, reward_5, reward_6;
  int temp = 0;  // the new balance

  // The appearance applier's members.
  std::vector<engine::Ref<engine::GameObject>> Car_glass;  // windows per car index
  std::vector<std::shared_ptr<engine::Material>> decalarray_04, decalarray_06, decalarray_12, decalarray_18,
      decalarray_40, decalarray_60, decalarray_23, decalarray_49, decalarray_29, decalarray_54;
  float r = 0, g = 0, b = 0;  // the body colour about to be applied
  engine::Ref<engine::GameObject> MyCar;
  std::shared_ptr<engine::Material> currentMat;

  void ontimescaleoneqev();
  void Disablepic();
  void Enable();
  void onnitropressqev();
  void onnitroReleaseqev();
  void onnitroracepresinngoff();
  void onsliderpressboolmedthods();
  void onslidervaluedown();
  void slider();  // a nitro pick-up fills the gauge
  void add_time();
  void hide_watch();
  void Eleminate();
  void showMaxSpeedftn();
  void onpausehomepresstedtingqev();
  void ontimescalezeroqevii();
  void changecar_Materialftn();  // colour, wheels, windows, spoiler, decal of car_selection::COUNT
  void changeCarColor();
  void changewheels(int style);
  void WindowsColorFtn(int tint);
  void changespoilersFtn(int index);
  void changedecalsFtn(int index);

  float nitroGauge() const;  // 0 without a gauge

protected:
  void awake() override;
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override;
  void onApplicationFocus(bool focused) override;

private:
  appearance::Applier appearance();
  void setGauge(float value);
  void scatterCheckpoints(engine::Transform& track);
  void payElimination();
  void payCheckpoints();
  void focusLossPause();
  class CarController* playerController() const;
};

}  // namespace game
