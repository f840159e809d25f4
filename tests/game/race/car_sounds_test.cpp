// The car sounds' rules as plain functions: engine layers, wind, reversing, one-shots and turbo.
#include <gtest/gtest.h>

#include <cmath>

#include "game/race/vehicle/car_sounds.h"

namespace game::rules {
namespace {

TEST(Sounds, EnginePitchAndLayerVolumes) {
  // The target climbs from 0.75 to 1.75 over a fixed span of 7000 rpm and is held at the top
  // beyond it.
  EXPECT_FLOAT_EQ(engineSoundPitchTarget(0, 0.75f, 1.75f), 0.75f);
  EXPECT_FLOAT_EQ(engineSoundPitchTarget(7000, 0.75f, 1.75f), 1.75f);
  EXPECT_FLOAT_EQ(engineSoundPitchTarget(9000, 0.75f, 1.75f), 1.75f) << "whatever maxEngineRPM is";
  EXPECT_FLOAT_EQ(idleLayerVolume(0, 7000, 1), 1);
  // The idle layer is gone by half of the maximum rpm, here 3500, and must not turn negative above
  // that, as 6000 shows.
  EXPECT_FLOAT_EQ(idleLayerVolume(3500, 7000, 1), 0);
  EXPECT_FLOAT_EQ(idleLayerVolume(6000, 7000, 1), 0);
  EXPECT_FLOAT_EQ(onLayerVolume(1, 1), 1);
  EXPECT_FLOAT_EQ(offLayerVolume(1, idleLayerVolume(5000, 7000, 1), 1), 0);
  for (float v : {onLayerVolume(1, 0), offLayerVolume(0, 0, 0), idleLayerVolume(0, 7000, 0), windVolume(200, 0.1f, 0)})
    EXPECT_EQ(v, 0) << "SoundVol 0";
  // A speed of 150 gives half of the 0.1 passed in.
  EXPECT_FLOAT_EQ(windVolume(150, 0.1f, 1), 0.05f);
}


TEST(Sounds, ReversingOneShotsAndTheTurboBlowOff) {
  EXPECT_FLOAT_EQ(reversingVolume(0, 1), 0);
  // 30 gives half volume, and 90 is held at 1 instead of growing past it.
  EXPECT_FLOAT_EQ(reversingVolume(30, 1), 0.5f);
  EXPECT_FLOAT_EQ(reversingVolume(90, 1), 1);
  EXPECT_EQ(reversingVolume(90, 0), 0) << "SoundVol 0";
  // SoundVol at 0.3 does not scale the 0.25; only a SoundVol of 0 changes it, to silence.
  EXPECT_FLOAT_EQ(effectVolume(0.25f, 0.3f), 0.25f) << "a one-shot keeps its own level";
  EXPECT_EQ(effectVolume(0.25f, 0), 0);
  struct Row {
    float boost, turboVolume;
    bool blowing, due;
  };
  // The source's volume stands for the boost it last followed, with 30 as full. At 27 the share is
  // 0.9: a volume of 1 lies above it, so the pressure is falling, and 0.8 lies below it, so the
  // pressure is rising.
  const Row rows[] = {{27, 1, false, true},    // falling from 30
                      {27, 0.8f, false, false},  // rising: the source is still below the pressure
                      {24, 1, false, false},   // below 25
                      {27, 1, true, false}};   // one blow-off at a time
  for (const Row& r : rows)
    EXPECT_EQ(turboBlowOffDue(r.boost, r.turboVolume, r.blowing), r.due) << r.boost << " " << r.turboVolume;
}

using Layers = std::array<EngineLayer, 3>;
// The layers stand in the order on, off, idle, and each holds whether it exists, its volume and
// its pitch.
constexpr Layers kFresh = {EngineLayer{true, 0, 1}, EngineLayer{true, 0, 1}, EngineLayer{true, 0, 1}};

TEST(EngineSound, OneStepSetsTheLayersFromGasRpmAndSoundVol) {
  struct Row {
    const char* what;
    Layers layers;
    EngineSoundInputs in;
    float on, off, idle, pitch;
  };
  // In the second row the off layer is 1 - 0.4 = 0.6, from the idle volume before the step, while
  // idle itself moves to 1 - 1750 / 3500 = 0.5 and the pitch to 0.75 + 1750 / 7000 = 1.0. In the
  // last row the missing layer keeps its 0.7, yet the off layer is worked out as if it were 0.
  const Row rows[] = {
      {"full throttle at rest: idle full, off silent", kFresh, {true, 1, 0, 7000, 0.75f, 1.75f, 1}, 1, 0, 1, 0.75f},
      {"off throttle: the off layer makes room for the idle layer as it was",
       {EngineLayer{true, 0, 1}, EngineLayer{true, 0, 1}, EngineLayer{true, 0.4f, 1}},
       {true, 0, 1750, 7000, 0.75f, 1.75f, 1}, 0, 0.6f, 0.5f, 1.0f},
      {"silent from 3500 rpm, pitch 1.75 from 7000 whatever the red line", kFresh,
       {true, 0.5f, 9000, 9000, 0.75f, 1.75f, 1}, 0.5f, 0.5f, 0, 1.75f},
      {"SoundVol 0 silences every layer", kFresh, {true, 1, 0, 7000, 0.75f, 1.75f, 0}, 0, 0, 0, 0.75f},
      {"a missing idle layer counts as silent",
       {EngineLayer{true, 0, 1}, EngineLayer{true, 0, 1}, EngineLayer{false, 0.7f, 1.3f}},
       {true, 0.25f, 0, 7000, 0.75f, 1.75f, 1}, 0.25f, 0.75f, 0.7f, 0.75f},
  };
  for (const Row& r : rows) {
    Layers l = r.layers;
    // A step of 0.02 s covers the whole way to the pitch target, so the rows can state the target
    // itself. Shorter steps cover only part of it.
    EXPECT_TRUE(engineSoundStep(l, r.in, 0.02f)) << r.what;
    EXPECT_NEAR(l[0].volume, r.on, 1e-5f) << r.what;
    EXPECT_NEAR(l[1].volume, r.off, 1e-5f) << r.what;
    EXPECT_NEAR(l[2].volume, r.idle, 1e-5f) << r.what;
    EXPECT_NEAR(l[0].pitch, r.pitch, 1e-5f) << r.what;
  }
}

TEST(EngineSound, AStoppedEngineWindsDownAndStopsKeepingItsVolumes) {
  Layers l = {EngineLayer{true, 0.8f, 1.4f}, EngineLayer{true, 0.1f, 1.4f}, EngineLayer{true, 0.1f, 1.4f}};
  // The false result reports that the sound has wound down to pitch 0. The step then leaves the
  // volumes alone, so the on layer keeps its 0.8.
  EXPECT_FALSE(engineSoundStep(l, {false, 0, 0, 7000, 0.75f, 1.75f, 1}, 0.02f));
  for (const EngineLayer& layer : l) EXPECT_EQ(layer.pitch, 0);
  EXPECT_FLOAT_EQ(l[0].volume, 0.8f);
  // A short step winds down part of the way; the levels are then set as for a running engine.
  l = kFresh;
  // At 0.005 s a step covers a quarter of the way. The target at 3500 rpm is 0.75 + 0.5 = 1.25, so
  // the pitch goes from 1 to 0.75 and then up by 0.125.
  EXPECT_TRUE(engineSoundStep(l, {false, 0, 3500, 7000, 0.75f, 1.75f, 1}, 0.005f));
  EXPECT_FLOAT_EQ(l[0].pitch, 0.875f) << "down to 0.75, then a quarter of the way to 1.25";
  EXPECT_FLOAT_EQ(l[1].volume, 1);
}

TEST(EngineSound, FourDrivenWheelsBringThePitchToItsTargetFasterThanTwo) {
  // The step runs once per driven wheel, and each run leaves three quarters of the gap. From pitch
  // 1 the gap to 1.75 is 0.75: two runs end near 1.33, four near 1.51.
  const EngineSoundInputs in{true, 1, 7000, 7000, 0.75f, 1.75f, 1};
  auto after = [&](int wheels) {
    Layers l = kFresh;
    for (int i = 0; i < wheels; ++i) engineSoundStep(l, in, 0.005f);
    return l[0].pitch;
  };
  EXPECT_NEAR(after(2), 1.75f - 0.75f * std::pow(0.75f, 2.0f), 1e-5f);
  EXPECT_NEAR(after(4), 1.75f - 0.75f * std::pow(0.75f, 4.0f), 1e-5f);
}

}  // namespace
}  // namespace game::rules
