// PlayerPostionScript: the race standings, on the player's car. Every frame it ranks the player
// against the opponents by progress (the number of the next target, lower is further along, then
// the distance to the target after it) and shows the place as "2 / 6". The place freezes once the
// race is decided. It also takes the elimination verdict, pays the classic race by place (1000,
// 500, 300, 100, then 0 coins), shows the player's statistics at pause, and fills the end table:
// six rows of "You" and five names picked from five fixed lists.
//
// It is disabled in the scene; the race setup enables it (classic and elimination at once, the
// duel one frame later, never the checkpoint race). What a race scene gives it:
// - the standings triggers: objects tagged "checkPoint", named by plain integers numbered down
//   the direction of travel, siblings under one parent (the route's waypoints can be them), with
//   trigger colliders the player's car passes through;
// - the chosen track's route container active when it starts (its child 0 is the first target);
// - the opponents' drivers active when it starts (traffic that comes later is not ranked);
// - the readout, the end table's 18 texts and 2 headings, the reward column, the pause panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/state/process_values.h"

namespace engine {
class Text;
}

namespace game {

class AICarController;
class LevelSuccessScript;

namespace rules {

// One row of the ranking: the number of the next target and the distance to the one after it.
struct Progress {
  float waypoint = 0;
  float distance = 0;
};
// The player's place among the opponents, 1 = first, in the ascending order of (waypoint,
// distance): one more than the rows strictly ahead, so an exact tie gives the player the better
// place. Nothing when the player's own row cannot be ordered (not a number).
std::optional<int> placeAmong(Progress player, const std::vector<Progress>& opponents);

// Coins a race pays for a place by the standings: 1000, 500, 300, 100, else 0.
int placePayout(int place);

// The end table's name column for a place 1 to 6: "You" in that row and the five picks in order
// in the others. Nothing for any other place.
std::optional<std::vector<std::string>> endTableNames(int place, const std::vector<std::string>& picks);

}  // namespace rules

class PlayerPostionScript : public engine::Behaviour {
  VELKARO_COMPONENT(PlayerPostionScript)
public:
  PlayerPostionScript();
  PlayerPostionScript(const PlayerPostionScript&) = default;

  int WayPoint = 0;  // the number of the last standings trigger touched, minus 1
  float DistanceRemain = 0;
  int PlayerPostion = 0;  // the player's place, 1 = first; 0 until the first ranking
  engine::Ref<engine::GameObject> NextCheck;  // the trigger the distance is measured to
  engine::Ref<engine::Text> nearMissText;
  engine::Ref<engine::GameObject> playerspecs;
  engine::Ref<engine::GameObject> positionHead, playernameHead;
  engine::Ref<engine::GameObject> rewardHead;
  engine::Ref<engine::Text> postionText;
  engine::Ref<engine::GameObject> position_bg;
  std::vector<engine::Ref<AICarController>> AICar;  // the opponents taking part
  bool Elemination = false;  // the elimination verdict is due
  engine::Ref<LevelSuccessScript> levelSuccess;
  int count = 0;  // payouts made
  engine::Ref<engine::Text> text1, text2, text3, text4, text5, text6;
  engine::Ref<engine::Text> model1, model2, model3, model4, model5, model6;
  engine::Ref<engine::Text> reward1, reward2, reward3, reward4, reward5, reward6;
  std::vector<std::string> gamerplayers1, gamerplayers2, gamerplayers3, gamerplayers4, gamerplayers5;

  void ActiveText();             // the place readout appears (not in the checkpoint race or the duel)
  void neardisplayText();        // pause statistics: near misses and top speed
  void displayPositionsAtEnd();  // the end table

  // Process-wide values.
  // The standings component of the current race
  VELKARO_PROCESS_VALUE(PlayerPostionScript, engine::Ref<PlayerPostionScript>, posinstance);
  VELKARO_PROCESS_VALUE(PlayerPostionScript, int, nearMissCount, 0);  // near misses in this race

protected:
  void start() override;
  void update() override;
  void onTriggerStay(engine::Collider& other) override;

private:
  void rank();
  void eliminationVerdict();
  void classicPayout();
  std::vector<rules::Progress> table_;  // the opponents' rows, kept between frames
};

}  // namespace game
