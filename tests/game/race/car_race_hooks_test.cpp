// The race hooks' rules as plain functions: start hold, trigger contacts, nitro, speed, top speed
// and engine volume.
#include <gtest/gtest.h>

#include "game/race/vehicle/car_race_hooks.h"

namespace game::rules {
namespace {

TEST(RaceHooks, CarsFreezeAt3SecondsOnTracks7And8AndAt2Point1Elsewhere) {
  struct Row {
    int track;
    float seconds;
  };
  // Tracks 6 and 9 are the neighbours on either side of the longer hold, and 0 shows that a number
  // below the first track gets the usual time.
  for (const Row r : {Row{0, 2.1f}, Row{3, 2.1f}, Row{6, 2.1f}, Row{7, 3}, Row{8, 3}, Row{9, 2.1f}})
    EXPECT_FLOAT_EQ(startHoldSeconds(r.track), r.seconds) << "track " << r.track;
}

TEST(RaceHooks, CheckpointsCountForEveryCarAndNitroPickUpsOnlyForThePlayer) {
  struct Row {
    const char* name;
    bool player;
    TriggerHook hook;
  };
  // Names are compared with their case: "checkPoints" is a checkpoint, "checkpoints" is nothing.
  const Row rows[] = {{"checkPoints", true, TriggerHook::Checkpoint},  {"checkPoints", false, TriggerHook::Checkpoint},
                      {"nitropickup", true, TriggerHook::NitroPickup}, {"nitropickup", false, TriggerHook::None},
                      {"checkpoints", true, TriggerHook::None},        {"finish", true, TriggerHook::None}};
  for (const Row& r : rows) EXPECT_EQ(triggerHook(r.name, r.player), r.hook) << r.name << (r.player ? " player" : "");
}

TEST(RaceHooks, BoostOnlyWithAReservoirGasAndAFullGauge) {
  struct Row {
    bool useNOS;
    float NoS, gas, gauge, expected;
  };
  // Rows two to five each spoil one condition of the first row, and the boost falls back to 1,
  // which means none. The last row shows that a gas of exactly 0.5 is enough, while 0.4 is not.
  const Row rows[] = {{true, 50, 1, 1, 2.5f}, {false, 50, 1, 1, 1},  {true, 5, 1, 1, 1},
                      {true, 50, 0.4f, 1, 1}, {true, 50, 1, 0.5f, 1}, {true, 50, 0.5f, 100, 2.5f}};
  for (const Row& r : rows) EXPECT_FLOAT_EQ(effectiveBoost(2.5f, r.useNOS, r.NoS, r.gas, r.gauge), r.expected);
}

TEST(RaceHooks, NitroReservoirBurnsThenRefillsAfterThreeSeconds) {
  NitroReservoir r{50, 0, false};
  // One second of boost at a consumption of 25 takes the reservoir from 50 to 25.
  r = nitroStep(r, 2.5f, 1, 25, 1);
  EXPECT_FLOAT_EQ(r.NoS, 25);
  EXPECT_TRUE(r.burning);
  // The wait is compared before the step's own time is added. The fourth step starts at exactly 3,
  // which is not more than 3, so it only brings the time to 4; the next step refills.
  for (int i = 0; i < 4; ++i) r = nitroStep(r, 1, 1, 25, 1);
  EXPECT_FLOAT_EQ(r.NoS, 25) << "waits more than 3 s";
  EXPECT_FLOAT_EQ(r.NoSRegenerateTime, 4);
  r = nitroStep(r, 1, 1, 25, 1.5f);
  EXPECT_FLOAT_EQ(r.NoS, 50);
  EXPECT_FALSE(r.burning);
}

TEST(RaceHooks, SpeedTopSpeedAndEngineVolume) {
  // 10 m/s is 36 km/h at 3.6 per unit; with the flag set the factor is 5, giving 50.
  EXPECT_FLOAT_EQ(speedFromVelocity(10, false), 36);
  EXPECT_FLOAT_EQ(speedFromVelocity(10, true), 50);
  float top = 0;
  // Each reading is fed into the result of the one before. A reading under 100 leaves the record
  // alone, so 80 does not replace 120, while 105 does replace 130.
  for (float s : {120.0f, 80.0f}) top = topSpeedAfter(top, s);
  EXPECT_FLOAT_EQ(top, 120) << "cruising at 120 then slowing to 80";
  top = 0;
  for (float s : {130.0f, 105.0f, 60.0f}) top = topSpeedAfter(top, s);
  EXPECT_FLOAT_EQ(top, 105) << "the latest reading at or above 100, not the greatest";
  // SoundVol switches this value rather than scaling it: 110 / 220 stays 0.5 and is not halved
  // again by the 0.5.
  EXPECT_FLOAT_EQ(engineVolumeValue(110, 220, 0.5f), 0.5f) << "soundstar at half of maxspeed";
  EXPECT_FLOAT_EQ(engineVolumeValue(200, 220, 0), 0) << "SoundVol 0 silences whatever the speed";
}

}  // namespace
}  // namespace game::rules
