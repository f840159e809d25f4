#include "game/race/race_modes.h"

#include <array>

#include "game/race/game_controller_script.h"

namespace game {

namespace {

// Scenes 2 and 3 of the scene table. The classic race and the elimination end with the end table
// and the place readout; the clock races carry the time-bonus gates only where a bonus decides the
// race (elimination and duel): in the classic race a bonus would end it 10 s later.
constexpr std::array<RaceMode, 4> kModes{{
    {.number = 1, .name = "classic", .scene = 2, .timeLimit = 0, .end = RaceEnd::Finish,
     .payout = Payout::StandingsPlace, .opponents = Opponents::Detached, .standings = StandingsStart::AtStart,
     .hasFinish = true, .scattersCheckpoints = false, .timeBonus = false, .endTable = true, .placeReadout = true},
    {.number = 2, .name = "elimination", .scene = 2, .timeLimit = 40, .end = RaceEnd::ClockLead,
     .payout = Payout::ResultPlace, .opponents = Opponents::Detached, .standings = StandingsStart::AtStart,
     .hasFinish = false, .scattersCheckpoints = false, .timeBonus = true, .endTable = true, .placeReadout = true},
    {.number = 3, .name = "checkpoint", .scene = 2, .timeLimit = 150, .end = RaceEnd::CheckpointsClock,
     .payout = Payout::TimeLeft, .opponents = Opponents::Removed, .standings = StandingsStart::Never,
     .hasFinish = true, .scattersCheckpoints = true, .timeBonus = false, .endTable = false, .placeReadout = false},
    {.number = 4, .name = "duel", .scene = 3, .timeLimit = 0, .end = RaceEnd::BonusLead,
     .payout = Payout::Nothing, .opponents = Opponents::Grouped, .standings = StandingsStart::NextFrame,
     .hasFinish = true, .scattersCheckpoints = false, .timeBonus = true, .endTable = false, .placeReadout = false},
}};
static_assert(kModes.size() == kModeCount, "every mode has its unlock key");

}  // namespace

std::span<const RaceMode> raceModes() { return kModes; }

const RaceMode* raceMode(int number) {
  for (const RaceMode& m : kModes)
    if (m.number == number) return &m;
  return nullptr;
}

const RaceMode* currentRaceMode() { return raceMode(GameControllerScript::whichlevel); }

}  // namespace game
