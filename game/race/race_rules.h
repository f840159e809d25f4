// The race's rules as plain functions: what the race controller, the race outcome and the
// standings compute, apart from the scene they act on.
#pragma once

#include <string>
#include <vector>

namespace game::rules {

// Coins for a standings place: placePayout of the standings (player_postion_script.h).

struct TimePayout {
  int coins;
  const char* text;  // the reward line
};
// The checkpoint race pays by the time left: 60 s or more 1000, 40 s or more 800, 20 s or more
// 500, any time left below that 300, and 100 when the clock ran out.
TimePayout timeLeftPayout(float timeLeft);

// The route points that carry a checkpoint: for k = 1 … C − 1, point (k × (N − 15)) ÷ C − 1 of an
// N-point route; none when C < 2. The last 15 points never carry one.
std::vector<int> checkpointPoints(int routePoints, int totalCheckPoints);

// Readouts: the clock rounded with halves away from zero ("12"); the top speed rounded with halves
// to even ("104   km/h"); the checkpoint lines ("3 / 4", "45 sec").
std::string clockReadout(float timeLeft);
std::string topSpeedReadout(float topspeed);
std::string checkpointsReadout(int collected);
std::string timeTakenReadout(float timeLeft);

// The classic race is won with at most one opponent over the finish first (the finishing order
// starts at 1 and grows by one for each).
bool classicWon(int playerPosition);
// The checkpoint race is won with 4 checkpoints and time left.
inline constexpr int kCheckpointsToWin = 4;
bool checkpointsWon(int collected, float timeLeft);

// "NUnlock" after a win on `track`: the greater of the stored value and track + 1.
int unlockedAfterWin(int stored, int track);

}  // namespace game::rules
