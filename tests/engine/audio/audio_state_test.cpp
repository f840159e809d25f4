// The rules the game relies on when it reads sources back, on the null backend (what headless
// runs and automation scripts use).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/platform/settings.h"
#include "engine/core/time.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using testing::sineClip;

constexpr double kFrame = 1.0 / 60.0;

class NullAudio : public ::testing::Test {
protected:
  // The listener volume is shared by the whole process, and one test below sets it to 0.4 and
  // above, so every test starts and ends at 1.
  NullAudio() { AudioListener::setVolume(1.0f); }
  ~NullAudio() override { AudioListener::setVolume(1.0f); }

  AudioSource* makeSource(std::shared_ptr<AudioClip> clip, bool loop = false, const char* name = "Source") {
    auto* source = GameObject::create(name)->addComponent<AudioSource>();
    source->setClip(std::move(clip));
    source->setLoop(loop);
    return source;
  }
  // Rounding gives whole frames, such as 27 for 0.45 seconds and 6 for 0.1. Truncating could lose
  // a frame when the division lands just under a whole number.
  void run(double seconds) {
    for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) engine.frame(kFrame);
  }

  Engine engine;
  AudioSystem& audio = engine.addService(std::make_unique<AudioSystem>(AudioOptions{AudioOutput::Null, "", 48000}));
};

TEST_F(NullAudio, VolumeIsStoredClampedAndPitchAsSet) {
  AudioSource* source = makeSource(sineClip(440, 1));
  // NaN has to come out as 0. It fails every ordered comparison, so a plain clamp would let it
  // through.
  struct Case { float set, volume; } volumes[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f},
                                                  {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const Case& c : volumes) {
    source->setVolume(c.set);
    EXPECT_FLOAT_EQ(source->volume(), c.volume) << "set " << c.set;
  }
  // Pitch is kept exactly as set, negative values included; what a pitch of zero or less means is
  // left to playback.
  for (float pitch : {-1.0f, 0.0f, 2.5f, 3.7f}) {
    source->setPitch(pitch);
    EXPECT_EQ(source->pitch(), pitch);
  }
}

TEST_F(NullAudio, PitchZeroOrLessHoldsThePlaybackWhichStillCountsAsPlaying) {
  AudioSource* source = makeSource(sineClip(440, 2));
  source->play();
  run(0.5);
  EXPECT_NEAR(source->time(), 0.5, 1e-3);
  // The position is read after the pitch change, and up to one more frame of progress is allowed
  // for the first pass, where the pitch was still 1.
  for (float held : {0.0f, -1.0f}) {
    source->setPitch(held);
    const float at = source->time();
    run(0.5);
    EXPECT_TRUE(source->isPlaying()) << "pitch " << held;
    EXPECT_NEAR(source->time(), at, kFrame + 1e-4) << "pitch " << held;  // the change lands at the frame's end
  }
  source->setPitch(2.0f);
  const float at = source->time();
  run(0.25);
  // A quarter second at pitch 2 advances the clip by 0.5. If the first of the 15 frames is still
  // held, the advance is 14/60 x 2, about 0.467, which the two-frame tolerance covers.
  EXPECT_NEAR(source->time(), at + 0.5, 2 * kFrame + 1e-3);
}

TEST_F(NullAudio, PlayingWithoutAClipDoesNothing) {
  AudioSource* source = makeSource(nullptr);
  source->play();
  // A null clip is accepted here as well, and neither call may leave a voice behind.
  source->playOneShot(nullptr);
  run(0.1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(NullAudio, AClipThatDoesNotLoopStopsAtItsEndAndALoopWraps) {
  AudioSource* once = makeSource(sineClip(440, 0.5), false, "Once");
  AudioSource* looped = makeSource(sineClip(440, 0.5), true, "Looped");
  once->play();
  looped->play();
  // The clips last 30 frames. After 27 both still play; 6 more make 33, so the single one has
  // ended and gone back to time 0, while the loop stands at 0.55 - 0.5 = 0.05.
  run(0.45);
  EXPECT_TRUE(once->isPlaying());
  run(0.1);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_EQ(once->time(), 0.0f);
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_NEAR(looped->time(), 0.05, 1e-3);
  // The remaining voice belongs to the loop; the finished clip has given its own back.
  EXPECT_EQ(audio.voiceCount(), 1);
}

TEST_F(NullAudio, ADeferredClipPlaysItsLengthWithoutEverMakingItsSamples) {
  int made = 0;
  // The length comes from the declared 24000 frames at 48000 Hz, 0.5 seconds, without calling the
  // generator. The counter is captured by reference to catch any call.
  auto clip = AudioClip::deferred("hum", 24000, 1, 48000, [&made] {
    ++made;
    return std::vector<float>(24000, 0.25f);
  });
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  AudioSource* once = makeSource(clip);
  once->play();
  once->playOneShot(clip);
  run(0.45);
  EXPECT_TRUE(once->isPlaying());
  run(0.1);
  EXPECT_FALSE(once->isPlaying()) << "ends at its length";
  EXPECT_EQ(describeAudioSources(*once->gameObject())[0].clip, "hum");
  // Playing, a one-shot, running to the end and describing the source have all happened by now,
  // and none of them may ask for samples.
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(clip->samplesReady());
  // This first request runs the generator; the size check after it must reuse the same samples.
  EXPECT_EQ(clip->samples()[0], 0.25f);
  EXPECT_EQ(clip->samples().size(), 24000u);
  EXPECT_EQ(made, 1) << "made once, on the first request";
}

TEST_F(NullAudio, OneShotsOverlapOnOneSourceAndEndByThemselves) {
  // With no clip of its own, the source counts as playing only through its one-shots.
  AudioSource* source = makeSource(nullptr);
  auto click = sineClip(1000, 0.3);
  source->playOneShot(click, 0.5f);
  run(0.1);
  source->playOneShot(click);
  EXPECT_EQ(audio.voiceCount(), 2);
  EXPECT_TRUE(source->isPlaying());
  // The first click is now 0.35 seconds old and past its 0.3, the second only 0.25. A further 0.1
  // seconds ends that one too.
  run(0.25);
  EXPECT_EQ(audio.voiceCount(), 1);
  run(0.1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(NullAudio, PlayOnAwakePlaysOnEveryEnableAndDisablingStops) {
  GameObject* object = GameObject::create("Car");
  // Adding the sources to an inactive object delays their awake until they are set up. On an
  // active object they would be enabled before the clip or the play-on-awake flag was in place.
  object->setActive(false);
  auto* source = object->addComponent<AudioSource>();
  source->setClip(sineClip(440, 1));
  source->setLoop(true);
  auto* quiet = object->addComponent<AudioSource>();
  quiet->setClip(sineClip(440, 1));
  quiet->setPlayOnAwake(false);

  object->setActive(true);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(quiet->isPlaying());
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->play();  // a disabled source refuses
  EXPECT_FALSE(source->isPlaying());
  // Enabling again starts playback without a call to play, so play on awake applies to each enable
  // and not just the first.
  source->setEnabled(true);
  EXPECT_TRUE(source->isPlaying());
  object->setActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(NullAudio, PauseHoldsThePositionAndANewClipStops) {
  AudioSource* source = makeSource(sineClip(440, 2));
  source->play();
  run(0.5);
  source->pause();
  // Unlike a held pitch, a pause makes the source report that it is not playing, although it keeps
  // its position.
  EXPECT_FALSE(source->isPlaying());
  run(0.5);
  EXPECT_NEAR(source->time(), 0.5, 1e-3);
  source->unPause();
  run(0.25);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.75, 1e-3);

  // Setting a clip stops the source even in mid-play. A time set while stopped is then where the
  // next play begins.
  source->setClip(sineClip(880, 2));
  EXPECT_FALSE(source->isPlaying());
  source->setTime(1.5f);
  source->play();
  EXPECT_NEAR(source->time(), 1.5, 1e-3);
}

TEST_F(NullAudio, PlaybackRunsInRealTimeAtTimeScaleZeroAndHoldsOnApplicationPause) {
  AudioSource* source = makeSource(sineClip(440, 5));
  source->play();
  // Game time stands still from here on, yet playback must still advance by the real length of
  // each frame.
  Time::setTimeScale(0.0f);
  run(0.5);
  EXPECT_NEAR(source->time(), 0.5, 1e-3);
  engine.applicationPause(true);
  run(0.5);
  EXPECT_NEAR(source->time(), 0.5, 1e-3);
  // An application pause freezes the position but not the state: the source still reads as
  // playing, which it does not after its own pause.
  EXPECT_TRUE(source->isPlaying());
  engine.applicationPause(false);
  run(0.5);
  EXPECT_NEAR(source->time(), 1.0, 1e-3);
}

TEST_F(NullAudio, DestroyedSourcesGiveTheirVoicesBack) {
  AudioSource* source = makeSource(sineClip(440, 1), true);
  source->play();
  // The looping clip and the one-shot each hold a voice, and both must come back.
  source->playOneShot(sineClip(440, 1));
  EXPECT_EQ(audio.voiceCount(), 2);
  destroy(source->gameObject());
  // The object goes at the end of a frame, so the voices are counted only after one has run.
  engine.frame(kFrame);
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(NullAudio, DescribesEverySourceUnderAnObjectForScripts) {
  GameObject* car = GameObject::create("Car");
  GameObject* sounds = GameObject::create("All Audio Sources", car->transform());
  auto* engineOn = GameObject::create("Engine Sound On AudioSource", sounds->transform())->addComponent<AudioSource>();
  engineOn->setClip(sineClip(110, 1, 48000, "engine_on"));
  engineOn->setLoop(true);
  engineOn->setVolume(0.25f);
  engineOn->setPitch(1.5f);
  engineOn->play();
  GameObject* blow = GameObject::create("NOS Blow", sounds->transform());
  blow->addComponent<AudioSource>();
  // Sources on inactive objects are listed too, and one without a clip reports an empty name.
  blow->setActive(false);

  auto states = describeAudioSources(*car);
  // The entries are read by index below, so a wrong count has to end the test here.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].object, "Engine Sound On AudioSource");
  EXPECT_EQ(states[0].clip, "engine_on");
  EXPECT_TRUE(states[0].playing);
  EXPECT_FLOAT_EQ(states[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(states[0].pitch, 1.5f);
  EXPECT_EQ(states[1].object, "NOS Blow");
  EXPECT_EQ(states[1].clip, "");
  EXPECT_FALSE(states[1].playing);
}

TEST_F(NullAudio, ListenerVolumeIsAProcessWideValueByName) {
  const FieldInfo* field = registry().findField("AudioListener.volume");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->processWide);
  // A process-wide field belongs to no object, so get and set take null.
  field->set(nullptr, Value(0.4f));
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.4f);
  // Setting by name goes through the same clamp as the direct setter: 3 reads back as 1.
  field->set(nullptr, Value(3.0f));
  EXPECT_FLOAT_EQ(field->get(nullptr).asFloat(), 1.0f);
}

TEST(AudioSettings, HeadlessOrDisabledRunsChooseTheNullOutput) {
  SettingsSchema schema;
  declareAudioSettings(schema);
  Settings settings = Settings::fromDefaults(schema);
  // The second argument marks a headless run, which overrides the default settings that would
  // otherwise open a device.
  EXPECT_EQ(audioOptionsFromSettings(settings, true).output, AudioOutput::Null);
  EXPECT_EQ(audioOptionsFromSettings(settings, false).output, AudioOutput::Device);
  // The result of set is false when the value was taken, so this assertion checks success.
  ASSERT_FALSE(settings.set("audio.device", std::string("Headphones")));
  EXPECT_EQ(audioOptionsFromSettings(settings, false).device, "Headphones");
  ASSERT_FALSE(settings.set("audio.enabled", false));
  EXPECT_EQ(audioOptionsFromSettings(settings, false).output, AudioOutput::Null);
}

}  // namespace
}  // namespace engine
