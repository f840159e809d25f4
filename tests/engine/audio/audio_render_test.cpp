// What is heard, through OpenAL Soft's loopback device: the mix rendered into memory.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_filter.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using testing::rms;
using testing::sineClip;
using testing::toneLevel;

struct Stereo {
  std::vector<float> left, right;
};

class OfflineMix : public ::testing::Test {
protected:
  // Listener volume is static and outlives the engine, so it is put back to 1 on both sides of a
  // test; otherwise a case that leaves it at 0 would silence whatever runs next.
  OfflineMix() { AudioListener::setVolume(1.0f); }
  ~OfflineMix() override { AudioListener::setVolume(1.0f); }

  void SetUp() override {
    // The skip returns from SetUp, so the test body never runs with listener still null.
    if (audio.output() != AudioOutput::Offline)
      GTEST_SKIP() << "OpenAL Soft's loopback device is unavailable; the offline mix cannot be tested here";
    listener = GameObject::create("Main Camera")->addComponent<AudioListener>();
  }

  // Sources loop because the one-second test clips have to last through several calls to listen,
  // each of which uses up 0.3 seconds. The caller still has to call play.
  AudioSource* makeSource(std::shared_ptr<AudioClip> clip, Vector3 position = {}, float spatialBlend = 0.0f) {
    auto* source = GameObject::create("Source")->addComponent<AudioSource>();
    source->transform()->setPosition(position);
    source->setSpatialBlend(spatialBlend);
    source->setClip(std::move(clip));
    source->setLoop(true);
    return source;
  }

  // A quarter second of the mix, after the voices had time to settle.
  Stereo listen() {
    // The first twentieth of a second, 2400 frames at 48000 Hz, is rendered and dropped, so a
    // volume or pitch changed just before the call is not measured halfway through its change.
    audio.renderOffline(audio.offlineRate() / 20);
    std::vector<float> mix = audio.renderOffline(audio.offlineRate() / 4);
    Stereo out;
    // The mix is interleaved, left sample first. Testing i + 1 keeps the pair in range and copes
    // with an empty mix.
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
      out.left.push_back(mix[i]);
      out.right.push_back(mix[i + 1]);
    }
    return out;
  }

  Engine engine;
  // The initialiser uses engine, so this member has to stay declared after it.
  AudioSystem& audio = engine.addService(std::make_unique<AudioSystem>(AudioOptions{AudioOutput::Offline, "", 48000}));
  AudioListener* listener = nullptr;
};

TEST_F(OfflineMix, APlayingToneIsHeardAtItsFrequencyAndPitchTwoDoublesIt) {
  AudioSource* source = makeSource(sineClip(440, 1));
  source->play();
  Stereo heard = listen();
  const int rate = audio.offlineRate();
  EXPECT_GT(toneLevel(heard.left, 440, rate), 0.1);
  // A quarter second resolves about 4 Hz, and the main lobe of the Hann window reaches 8 Hz to
  // each side, so a 440 Hz tone leaves next to nothing at 400 Hz.
  EXPECT_LT(toneLevel(heard.left, 400, rate), 0.01 * toneLevel(heard.left, 440, rate));
  EXPECT_LT(toneLevel(heard.left, 880, rate), 0.01 * toneLevel(heard.left, 440, rate));

  source->setPitch(2.0f);
  heard = listen();
  EXPECT_GT(toneLevel(heard.left, 880, rate), 0.1);
  EXPECT_LT(toneLevel(heard.left, 440, rate), 0.01 * toneLevel(heard.left, 880, rate));
}

TEST_F(OfflineMix, SilencedWaysRenderSilence) {
  struct Case {
    const char* name;
    void (*silence)(AudioSource&);
  } cases[] = {
      {"listener volume 0", [](AudioSource&) { AudioListener::setVolume(0.0f); }},
      {"muted source", [](AudioSource& s) { s.setMute(true); }},
      {"source volume 0", [](AudioSource& s) { s.setVolume(0.0f); }},
      {"pitch 0", [](AudioSource& s) { s.setPitch(0.0f); }},
      {"paused", [](AudioSource& s) { s.pause(); }},
  };
  for (const Case& c : cases) {
    // The first case leaves the listener at 0, which would fail the audibility check of the next
    // one.
    AudioListener::setVolume(1.0f);
    AudioSource* source = makeSource(sineClip(440, 1));
    source->play();
    // Hearing the source first proves that the later silence comes from the case and not from a
    // source that never sounded.
    EXPECT_GT(rms(listen().left), 0.05) << c.name;
    c.silence(*source);
    EXPECT_LT(testing::peak(listen().left), 1e-4) << c.name;
    // Without this, the source from the listener volume case would sound again once the volume is
    // back at 1 and spoil the muted case.
    destroyImmediate(source->gameObject());
  }
}

TEST_F(OfflineMix, DistanceFadesFromFullWithinTheMinimumToSilenceBeyondTheMaximum) {
  AudioSource* flat = makeSource(sineClip(440, 1));
  flat->play();
  // Levels are compared as ratios to this non-spatial source, which cancels the loudness of the
  // clip itself.
  const double full = rms(listen().left);
  flat->stop();

  // At 5 the expected 0.25 is minimum over distance, 2/5, times what is left of the range, (10 -
  // 5) / (10 - 2) = 5/8. The bounds are wide, so only the rough shape of the curve is fixed.
  struct Case { float distance; double lo, hi; } cases[] = {
      {1.0f, 0.9, 1.1},    // within minDistance 2
      {5.0f, 0.05, 0.5},   // 2/5 x 5/8 = 0.25
      {12.0f, 0.0, 1e-4},  // beyond maxDistance 10
  };
  for (const Case& c : cases) {
    AudioSource* source = makeSource(sineClip(440, 1), {0, 0, c.distance}, 1.0f);
    source->setMinDistance(2.0f);
    source->setMaxDistance(10.0f);
    source->play();
    const double level = rms(listen().left) / full;
    EXPECT_GE(level, c.lo) << "at " << c.distance << " m";
    EXPECT_LE(level, c.hi) << "at " << c.distance << " m";
    destroyImmediate(source->gameObject());
  }
}

TEST_F(OfflineMix, SoundsArePlacedRelativeToTheListenersFacing) {
  // The listener faces +x, so +z is on its left and -z on its right.
  listener->transform()->setEulerAngles({0, 90, 0});
  struct Case { Vector3 at; bool leftLouder; } cases[] = {{{0, 0, 3}, true}, {{0, 0, -3}, false}};
  for (const Case& c : cases) {
    AudioSource* source = makeSource(sineClip(440, 1), c.at, 1.0f);
    source->setMaxDistance(50.0f);
    source->play();
    Stereo heard = listen();
    const double left = rms(heard.left), right = rms(heard.right);
    // Comparing the channels with each other leaves distance fading out of the result; a factor of
    // 2 is about 6 dB.
    if (c.leftLouder)
      EXPECT_GT(left, 2.0 * right) << "source at z " << c.at.z;
    else
      EXPECT_GT(right, 2.0 * left) << "source at z " << c.at.z;
    destroyImmediate(source->gameObject());
  }
}

TEST_F(OfflineMix, AHighPassFilterTakesTheLowsAndLeavesTheHighs) {
  // Both tones lie below the 10000 Hz cutoff set further down. The low one must drop to 30 percent
  // or less, while the one close to the cutoff stays within 30 percent of its open level.
  struct Case { double hz; double lo, hi; } cases[] = {{100.0, 0.0, 0.3}, {8000.0, 0.7, 1.3}};
  for (const Case& c : cases) {
    AudioSource* source = makeSource(sineClip(c.hz, 1));
    source->play();
    const double open = rms(listen().left);
    // The filter joins a source that is already playing, so it has to act on the running voice
    // without a new play.
    auto* filter = source->gameObject()->addComponent<AudioHighPassFilter>();
    filter->setCutoffFrequency(10000.0f);
    filter->setHighpassResonanceQ(10.0f);
    const double filtered = rms(listen().left) / open;
    EXPECT_GE(filtered, c.lo) << c.hz << " Hz";
    EXPECT_LE(filtered, c.hi) << c.hz << " Hz";
    destroyImmediate(source->gameObject());
  }
}

TEST_F(OfflineMix, AClipThatDoesNotLoopEndsInTheMixToo) {
  AudioSource* source = makeSource(sineClip(440, 0.1));
  source->setLoop(false);
  source->play();
  // This renders 0.3 seconds, past the end of the 0.1 second clip. No engine frame runs, so
  // rendering alone must end the voice.
  listen();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0);
}

}  // namespace
}  // namespace engine
