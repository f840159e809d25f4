/*
 * Turns race numbers into payouts, checkpoint placements, readout text and win decisions. The
 * functions work from their arguments alone and keep no state, so they can be called in any order.
 */
#include "game/race/race_rules.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace game::rules {

// The thresholds run from high to low and the first match returns: 45 fails 60, passes 40 and pays
// 800.
TimePayout timeLeftPayout(float timeLeft) {
  if (timeLeft >= 60) return {1000, "1000 $"};
  if (timeLeft >= 40) return {800, "800 $"};
  if (timeLeft >= 20) return {500, "500 $"};
  if (timeLeft > 0) return {300, "300 $"};
  return {100, "100 $"};
}

std::vector<int> checkpointPoints(int routePoints, int totalCheckPoints) {
  std::vector<int> points;
  if (totalCheckPoints < 2) return points;
  const int step = routePoints - 15;
  // Multiplying before the integer division keeps the spacing even: 115 points and 5 checkpoints
  // give step 100 and points 19, 39, 59, 79. The first is a valid index only when step is at least
  // totalCheckPoints.
  for (int k = 1; k < totalCheckPoints; ++k) points.push_back(k * step / totalCheckPoints - 1);
  return points;
}

std::string clockReadout(float timeLeft) { return std::to_string(engine::Mathf::roundToIntHalfAway(timeLeft)); }

std::string topSpeedReadout(float topspeed) {
  return std::to_string(engine::Mathf::roundToIntHalfEven(topspeed)) + "   km/h";
}

std::string checkpointsReadout(int collected) { return std::to_string(collected) + " / 4"; }

std::string timeTakenReadout(float timeLeft) {
  return std::to_string(engine::Mathf::roundToIntHalfEven(timeLeft)) + " sec";
}

bool classicWon(int playerPosition) { return playerPosition <= 2; }

bool checkpointsWon(int collected, float timeLeft) { return collected >= kCheckpointsToWin && timeLeft > 0; }

int unlockedAfterWin(int stored, int track) { return std::max(stored, track + 1); }

}  // namespace game::rules
