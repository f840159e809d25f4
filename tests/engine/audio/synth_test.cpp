// The built-in clips: audible, not clipping, loops without a seam; written to WAV files under the
// temporary directory (velkaro-audio-clips/) for listening.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using testing::peak;
using testing::rms;
using testing::toneLevel;

TEST(BuiltinClips, EachIsAudibleUnclippedAndWrittenForListening) {
  const auto dir = std::filesystem::temp_directory_path() / "velkaro-audio-clips";
  // This does not fail when the directory is left over from an earlier run. The files are kept on
  // purpose, to be listened to.
  std::filesystem::create_directories(dir);
  for (const BuiltinClipInfo& info : builtinClips()) {
    auto clip = builtinClip(info.name);
    ASSERT_NE(clip, nullptr) << info.name;
    EXPECT_EQ(clip->name(), info.name);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GT(rms(clip->samples()), 0.03) << info.name;
    // A peak below 1 also means that writeWav, which clips beyond full scale, leaves the waveform
    // unflattened.
    EXPECT_LT(peak(clip->samples()), 1.0f) << info.name;
    EXPECT_GT(peak(clip->samples()), 0.3f) << info.name;
    EXPECT_TRUE(writeWav(dir / (std::string(info.name) + ".wav"), clip->samples(), 1, clip->frequency()));
  }
}

TEST(BuiltinClips, LoopsJoinWithoutAClick) {
  for (const BuiltinClipInfo& info : builtinClips()) {
    if (!info.loops) continue;
    auto s = builtinClip(info.name)->samples();
    // The step from the last sample to the first is no bigger than the clip's usual steps: a tone
    // that is not whole cycles of the loop, or a note tail cut at the end, jumps far beyond that.
    double sum = 0.0;
    // Squaring the differences between neighbours and taking the root of their mean gives the
    // usual step. A clip of n samples has n - 1 of them.
    for (std::size_t i = 1; i < s.size(); ++i) sum += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    const double typicalStep = std::sqrt(sum / double(s.size() - 1));
    // With a usual step of 0.01, for example, the seam may jump by 0.0401. The small constant
    // keeps the limit above zero for a clip that hardly moves.
    EXPECT_LE(std::abs(s.front() - s.back()), 4.0 * typicalStep + 1e-4) << info.name;
  }
}

TEST(BuiltinClips, EngineLayersAreHarmonicOn110HzAndMusicLoopsLast8To20Seconds) {
  for (const char* name : {"engine_on", "engine_off", "engine_idle"}) {
    auto clip = builtinClip(name);
    // The level at 110 Hz must be five times that at 80 and at 140 Hz, 30 Hz to either side, so
    // broad noise or a shifted pitch fails.
    const double fundamental = toneLevel(clip->samples(), 110.0, clip->frequency());
    EXPECT_GT(fundamental, 5.0 * toneLevel(clip->samples(), 80.0, clip->frequency())) << name;
    EXPECT_GT(fundamental, 5.0 * toneLevel(clip->samples(), 140.0, clip->frequency())) << name;
  }
  for (const char* name : {"music_menu", "music_race"}) {
    const float length = builtinClip(name)->length();
    EXPECT_GE(length, 8.0f) << name;
    EXPECT_LE(length, 20.0f) << name;
  }
}

TEST(BuiltinClips, KnowTheirLengthAtOnceAndSynthesiseTheSameSamplesOnRequest) {
  for (const BuiltinClipInfo& info : builtinClips()) {
    auto clip = builtinClip(info.name);
    auto fresh = synthesizeClip(info.name);
    // The comparison below takes no end for the fresh clip, so unequal lengths must stop the test
    // before it reads past the end.
    ASSERT_EQ(clip->frameCount(), fresh->frameCount()) << info.name;
    // The match is exact, so any noise in the synthesis has to repeat from run to run.
    EXPECT_TRUE(std::equal(clip->samples().begin(), clip->samples().end(), fresh->samples().begin())) << info.name;
  }
}

TEST(BuiltinClips, AreMadeOnceAndUnknownNamesGiveNone) {
  // This compares pointers: both calls must return the same clip object, not two equal ones.
  EXPECT_EQ(builtinClip("ui_click"), builtinClip("ui_click"));
  EXPECT_EQ(builtinClip("horn"), nullptr);
}

TEST(Wav, WritesSixteenBitPcmClippingOutOfRangeSamples) {
  const auto path = std::filesystem::temp_directory_path() / "velkaro-wav-test.wav";
  // Read as two channels, the six samples make three frames, or 12 bytes of data.
  const float samples[] = {1.0f, -1.0f, 1.5f, -2.0f, 0.0f, 0.5f};
  ASSERT_TRUE(writeWav(path, samples, 2, 22050));
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
  // A canonical WAV header takes 44 bytes. The readers below index without checks and rely on this
  // assertion.
  ASSERT_EQ(bytes.size(), 44u + 12u);
  // WAV numbers are little-endian, so they are put together byte by byte, whatever the byte order
  // of the host.
  auto u16 = [&](std::size_t at) { return unsigned(bytes[at] | bytes[at + 1] << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // Sample i starts at byte 44 + 2i; the last one, i = 5, fills bytes 54 and 55.
  auto s16 = [&](std::size_t i) { return std::int16_t(u16(44 + 2 * i)); };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(u16(22), 2u);         // channels
  EXPECT_EQ(u32(24), 22050u);     // rate
  EXPECT_EQ(u16(34), 16u);        // bits
  EXPECT_EQ(u32(40), 12u);        // data bytes
  EXPECT_EQ(s16(0), 32767);
  // The scale is 32767 in both directions, so -1 does not reach -32768.
  EXPECT_EQ(s16(1), -32767);
  EXPECT_EQ(s16(2), 32767);
  EXPECT_EQ(s16(3), -32767);
  // 0.5 x 32767 is 16383.5, which has to round up and not be cut off.
  EXPECT_EQ(s16(5), 16384);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine
