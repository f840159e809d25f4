// The race modes: one row per mode, read by the race setup, the verdicts, the result screen and the
// menus. `GameControllerScript::whichlevel` holds a row's number (1 classic race, 2 elimination,
// 3 checkpoint race, 4 duel), the saved key "NUnlock" its progress; a new mode is one new row and
// the rules that its columns name.
#pragma once

#include <span>
#include <string_view>

#include "game/state/saved_state.h"

namespace game {

// How the race ends with a verdict.
enum class RaceEnd {
  Finish,            // the finish line: at most one opponent over it before the player wins
  ClockLead,         // the clock runs out, or 10 s after a time bonus: won when leading
  CheckpointsClock,  // the finish line or the clock: won with 4 checkpoints and time left
  BonusLead,         // 10 s after a time bonus: won when leading
};

// Who pays, and by what.
enum class Payout {
  StandingsPlace,  // the standings pay by place, into their own reward column
  ResultPlace,     // the race controller pays by standings place, into the result panel's column
  TimeLeft,        // the race controller pays by the time left on the clock
  Nothing,
};

enum class Opponents {
  Detached,  // the group lets them go at the start pose; they race to the finish
  Removed,   // destroyed at the start
  Grouped,   // they stay children of the group
};

enum class StandingsStart { AtStart, NextFrame, Never };

struct RaceMode {
  int number = 0;  // whichlevel
  std::string_view name;
  int scene = 0;          // build index of the scene that runs it
  float timeLimit = 0;    // seconds on the clock; 0: no clock
  RaceEnd end = RaceEnd::Finish;
  Payout payout = Payout::Nothing;
  Opponents opponents = Opponents::Detached;
  StandingsStart standings = StandingsStart::Never;
  bool hasFinish = true;          // the setup moves the finish marker into place
  bool scattersCheckpoints = false;
  bool timeBonus = false;         // the scene's time-bonus gates are live
  bool endTable = false;          // the result panel reveals the end table
  bool placeReadout = false;      // the place readout shows 10 s in

  bool usesClock() const { return timeLimit > 0; }
  IntKey unlockKey() const { return saved::unlock(number); }
};

std::span<const RaceMode> raceModes();
// The row of a mode number; null for a number that is no mode (0 before any mode was chosen).
const RaceMode* raceMode(int number);
// The row of the mode being played (GameControllerScript::whichlevel).
const RaceMode* currentRaceMode();

}  // namespace game
