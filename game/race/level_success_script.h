// LevelSuccessScript: the race outcome object on the finish marker. Its trigger is the finish
// line: it counts the opponents over it, takes the classic and the checkpoint verdicts, and runs
// the result sequence of every verdict: with the verdict at t, the result panel at t + 1 s, the
// interstitial at t + 2.2 s, the freeze (time scale 0, listener muted) at t + 2.3 s. Once a race
// is decided, later verdicts change nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class LevelSuccessScript : public engine::Behaviour {
  VELKARO_COMPONENT(LevelSuccessScript)
public:
  LevelSuccessScript() = default;
  LevelSuccessScript(const LevelSuccessScript&) = default;

  // Process-wide values.
  VELKARO_PROCESS_VALUE(LevelSuccessScript, bool, game_succed, false);  // the race has been won
  VELKARO_PROCESS_VALUE(LevelSuccessScript, bool, game_failed, false);  // the race has been lost
  VELKARO_PROCESS_VALUE(LevelSuccessScript, bool, start_varible, false);  // the cars have been released

  engine::Ref<engine::GameObject> anim;  // shown when the player finishes a classic race
  int totalGetCheckPoints = 0;           // checkpoints the player's car collected (the cars count them)
  engine::Ref<engine::GameObject> myPlayerCar;
  engine::Ref<engine::Text> noofCheckPointsText, TimeTaken;
  engine::Ref<engine::GameObject> CheckPointsHead, timeTakenHead;
  engine::Ref<engine::GameObject> buttonAd;
  int playerPosition = 1;  // the finishing order: 1 + the opponents over the finish first
  engine::Ref<engine::GameObject> Panel;  // its parent is the result panel
  engine::Ref<engine::GameObject> levelclearHead, levelfailhead;
  int levelfailcount = 0;
  bool Adshow = false;     // the result sequence has started
  bool IsgameOver = false;  // the checkpoint verdict has been taken

  void LevelComplete();
  void CheckPointLevelComplete();
  void ShowSuccessPanel();
  void ShowLevelCompleteDialogElemination();
  void onlevelcompleteadsqev();
  void onlevelfailadsqev();
  void ontimescalezeroqev();

  // The outcome side of the elimination verdict, taken by the standings' frame step for the place
  // `place`: lost above 1 (the player's car stops driving), won at 1 (the next track unlocks); the
  // result sequence follows. False when no verdict was taken (another place, or already decided);
  // the standings then leave their own state as it is.
  bool EliminationVerdict(int place);

  static bool decided() { return game_succed || game_failed; }

protected:
  void start() override;
  void update() override;
  void onTriggerEnter(engine::Collider& other) override;

private:
  void decide(bool won);  // the heading, the flag and, on a win, the unlock
  void unlock();
};

}  // namespace game
