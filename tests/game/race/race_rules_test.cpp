// The race rules: the mode table, the payouts and readouts as plain rules, then the race scene's
// setup, frame step, nitro, time bonus, pause, verdicts and result sequence, as a player sees them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/ads/ads_manager.h"
#include "game/menus/ui_controller.h"
#include "game/race/chase_camera.h"
#include "game/race/race_modes.h"
#include "game/race/player_postion_script.h"
#include "game/race/race_rules.h"
#include "tests/game/race/race_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

// Expects exactly four modes, numbered 1 to 4. The numbers on either side, 0 and 5, must give a
// null pointer rather than a neighbouring row.
TEST(RaceModes, EveryModeHasOneRowWithItsSceneClockAndKey) {
  struct Row {
    int number;
    int scene;
    float clock;
    const char* key;
  };
  const Row rows[] = {{1, kRaceScene, 0, "1Unlock"}, {2, kRaceScene, 40, "2Unlock"}, {3, kRaceScene, 150, "3Unlock"},
                      {4, kDuelScene, 0, "4Unlock"}};
  // The sizes must match before the loop runs, so a mode added to the table without a row here
  // fails at once instead of going unchecked.
  ASSERT_EQ(raceModes().size(), std::size(rows));
  for (const Row& row : rows) {
    const RaceMode* mode = raceMode(row.number);
    // Stops the test on a null pointer, because the lines below dereference it.
    ASSERT_TRUE(mode) << row.number;
    EXPECT_EQ(mode->scene, row.scene) << row.number;
    EXPECT_EQ(mode->timeLimit, row.clock) << row.number;
    EXPECT_EQ(mode->unlockKey().name(), row.key);
  }
  EXPECT_EQ(raceMode(0), nullptr);
  EXPECT_EQ(raceMode(5), nullptr);
}

TEST(RaceRules, PayoutsByPlaceAndByTimeLeft) {
  // Place 5 and below pay nothing, and numbers that are no real place, such as 0 and 7, also give
  // 0 rather than an error.
  for (auto [place, coins] : {std::pair{1, 1000}, {2, 500}, {3, 300}, {4, 100}, {5, 0}, {6, 0}, {0, 0}, {7, 0}})
    EXPECT_EQ(rules::placePayout(place), coins) << place;
  struct Case {
    float timeLeft;
    int coins;
    const char* text;
  };
  // Each limit is tried on the value and just under it: 60 pays 1000 and 59.9 pays 800, 40 pays
  // 800 and 39.5 pays 500, 20 pays 500 and 19.9 pays 300. The 300 step needs a clock above 0;
  // exactly 0 and negative clocks get 100.
  for (const Case& c : {Case{70, 1000, "1000 $"}, {60, 1000, "1000 $"}, {59.9f, 800, "800 $"}, {45, 800, "800 $"},
                        {40, 800, "800 $"}, {39.5f, 500, "500 $"}, {20, 500, "500 $"}, {19.9f, 300, "300 $"},
                        {0.1f, 300, "300 $"}, {0, 100, "100 $"}, {-3, 100, "100 $"}}) {
    EXPECT_EQ(rules::timeLeftPayout(c.timeLeft).coins, c.coins) << c.timeLeft;
    // The text is a C string, so its characters are compared and not its address.
    EXPECT_STREQ(rules::timeLeftPayout(c.timeLeft).text, c.text) << c.timeLeft;
  }
}

TEST(RaceRules, CheckpointScatterAndReadouts) {
  // An argument of 5 gives four indices, 20 apart and starting at 19. That is one fewer than the
  // argument, which fits the empty result for 1 on the next line.
  EXPECT_EQ(rules::checkpointPoints(115, 5), (std::vector<int>{19, 39, 59, 79}));
  EXPECT_TRUE(rules::checkpointPoints(115, 1).empty());
  EXPECT_EQ(rules::checkpointPoints(17, 5).front(), -1) << "a route too short puts the first one off it";
  // This readout rounds halves away from zero: 11.5 becomes 12 and -2.5 becomes -3. The speed
  // readout below rounds them to the even number instead, 104.5 down and 105.5 up, so the two
  // can't share one rounding call.
  EXPECT_EQ(rules::clockReadout(11.5f), "12");
  EXPECT_EQ(rules::clockReadout(-2.5f), "-3");
  EXPECT_EQ(rules::topSpeedReadout(104.5f), "104   km/h");
  EXPECT_EQ(rules::topSpeedReadout(105.5f), "106   km/h");
  EXPECT_EQ(rules::timeTakenReadout(44.5f), "44 sec");
  EXPECT_EQ(rules::checkpointsReadout(3), "3 / 4");
  // The stored count comes first and the track just won second; the result is the larger of the
  // count and the track plus one. With 5 stored, winning track 2 gives 3, so 5 stays; winning
  // track 5 gives 6.
  EXPECT_EQ(rules::unlockedAfterWin(5, 2), 5);
  EXPECT_EQ(rules::unlockedAfterWin(5, 5), 6);
  EXPECT_EQ(rules::unlockedAfterWin(0, 0), 1);
}

// ---- Setup.

TEST(RaceSetup, EveryTrackPutsTheCarOnItsStartPoseUnderItsSky) {
  // The braces hold the mode, the track and the car. No frame runs before the pose, the sky and
  // the zero time scale are read, so creation alone must have set them.
  for (int track = 0; track < kRaceTracks; ++track) {
    Race r({1, track, 3});
    const StartPose& pose = kStartPoses[std::size_t(track)];
    ASSERT_TRUE(r.race->Car);
    EXPECT_EQ(r.race->Car.get(), r.race->CARS[3].get()) << "car 3 is the one driven";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.race->CARS[std::size_t(i)]->activeSelf(), i == 3);
    const Vector3 at = r.race->Car->transform()->position();
    EXPECT_NEAR((at - pose.position).magnitude(), 0, 1e-3f) << track;
    const Vector3 forward = r.race->Car->transform()->forward();
    // Two unit vectors have a dot product of 1 only when they point the same way. This compares
    // the heading and leaves a roll about it unchecked.
    EXPECT_NEAR(Vector3::dot(forward, engine::Quaternion::euler(pose.euler) * Vector3::forward()), 1, 1e-4f) << track;
    EXPECT_EQ(engine::Renderer::active()->settings().skybox, r.race->Skybox[std::size_t(pose.sky)]) << track;
    EXPECT_EQ(engine::Time::timeScale(), 0) << "creation holds the time";
    r.frames(1);
    EXPECT_EQ(engine::Time::timeScale(), 1) << "the outcome's start sets it back";
    EXPECT_TRUE(r.race->transform()->getChild(track)->gameObject()->activeSelf());
  }
}

TEST(RaceSetup, TheStoredColourPaintsTheCarBeforeItRuns) {
  // The colour is stored by the function handed to the fixture, and no frame runs before the
  // check, so the paint must come from creating the scene.
  Race r({1, 0, 3}, [] { saved::carColor(3).set("grey"); });
  const auto* body = r.race->CARS[3]->transform()->getChild(0)->gameObject()->getComponent<engine::MeshRenderer>();
  EXPECT_NEAR(body->sharedMaterial()->color().r, 29 / 255.0f, 1e-5f);
}

TEST(RaceSetup, ModesPlaceTheFinishTheOpponentsTheCheckpointsAndTheClock) {
  {
    // Each block has its own scope, so one race is gone before the next is built. The clock and
    // the time scale are static and would otherwise be shared by two live races.
    Race r({1, 7});
    r.frames(1);
    // Track 7 takes its finish from a constant of its own, unlike track 2 in the next block, which
    // uses the following track's start pose.
    EXPECT_NEAR((r.race->End->transform()->position() - kTrack7FinishPosition).magnitude(), 0, 1e-2f);
    EXPECT_EQ(r.race->End->transform()->parent(), nullptr);
    EXPECT_EQ(r.race->enemy_AI->transform()->childCount(), 0) << "the opponents are let go";
    EXPECT_TRUE(r.race->Car->getComponent<PlayerPostionScript>()->enabled());
    EXPECT_FALSE(r.race->RemainTime);
  }
  {
    Race r({1, 2});
    r.frames(1);
    EXPECT_NEAR((r.race->End->transform()->position() - kStartPoses[3].position).magnitude(), 0, 1e-2f)
        << "the finish of track 2 is the start of track 3";
  }
  {
    Race r({2, 4});
    // Read before the first frame, because that frame is where the other modes move the finish.
    const Vector3 before = r.race->End->transform()->position();
    r.frames(1);
    EXPECT_EQ(r.race->End->transform()->position(), before) << "the elimination has no finish";
    EXPECT_EQ(GameControllerScript::timeLeft, 40);
    EXPECT_TRUE(r.race->RemainTime);
  }
  {
    Race r({3, 0});
    r.frames(1);
    EXPECT_EQ(GameControllerScript::timeLeft, 150);
    // The list keeps its entries; it is the handles in it that turn false once their cars are
    // gone.
    for (const auto& enemy : r.race->EnmeyCars) EXPECT_FALSE(enemy) << "the opponents are gone";
    engine::Transform* route = r.race->transform()->getChild(0)->getChild(0);
    ASSERT_EQ(route->childCount(), 115);
    std::vector<int> carrying;
    // A checkpoint is a copy hung under a route point, so the points with a child are the ones
    // that carry one.
    for (int i = 0; i < route->childCount(); ++i)
      if (route->getChild(i)->childCount() > 0) {
        carrying.push_back(i);
        engine::Transform* copy = route->getChild(i)->getChild(0);
        int shown = 0;
        // An active variant adds 1 and an inactive one 0, so the sum is the number of variants
        // shown.
        for (int v = 0; v < copy->childCount(); ++v) shown += copy->getChild(v)->gameObject()->activeSelf();
        EXPECT_EQ(shown, 1) << "one variant per checkpoint";
      }
    EXPECT_EQ(carrying, (std::vector<int>{19, 39, 59, 79}));
    EXPECT_FALSE(r.race->Car->getComponent<PlayerPostionScript>()->enabled());
  }
  {
    Race r({3, 0});
    // Set after creation but before the first frame, which is early enough for the scatter to use
    // it: a total of 1 leaves every route point empty.
    r.race->totalCheckPoints = 1;
    r.frames(1);
    engine::Transform* route = r.race->transform()->getChild(0)->getChild(0);
    for (int i = 0; i < route->childCount(); ++i) EXPECT_EQ(route->getChild(i)->childCount(), 0);
  }
  {
    Race r({4, 0});
    // The frames are run one at a time because the standings are still off after the first and on
    // after the second. In mode 1 they are already on after one frame.
    r.frames(1);
    EXPECT_FALSE(r.race->Car->getComponent<PlayerPostionScript>()->enabled()) << "not in the first frame";
    r.frames(1);
    EXPECT_TRUE(r.race->Car->getComponent<PlayerPostionScript>()->enabled());
    EXPECT_EQ(r.race->enemy_AI->transform()->childCount(), 5) << "the duel keeps the group";
  }
}

// ---- Nitro.

TEST(RaceNitro, AFullGaugeBurnsEightySevenFramesAndALowOneNone) {
  Race r;
  r.frames(2);
  // Set straight on the slider, so the press starts from a known gauge. The press takes 2 at once,
  // before any frame: 100 becomes 98 here and 11 becomes 9 below.
  r.race->slidergo->value = 100;
  r.race->onnitropressqev();
  EXPECT_FLOAT_EQ(r.race->nitroGauge(), 98);
  EXPECT_TRUE(r.race->getComponent<engine::AudioSource>()->isPlaying());
  EXPECT_TRUE(r.race->nitrobtn->getComponent<UIController>()->pressing);
  engine::GameObject* flames = r.race->flames[0].get();
  // framesToFull stays 0 until the boost first reaches 1, then keeps that frame's number counted
  // from 1. Later frames can't overwrite it.
  int flameFrames = 0, framesToFull = 0;
  for (int i = 0; i < 120; ++i) {
    r.frames(1);
    if (flames->activeSelf()) ++flameFrames;
    if (!framesToFull && GameControllerScript::nitrospeed >= 1) framesToFull = i + 1;
  }
  EXPECT_EQ(flameFrames, 87);
  EXPECT_EQ(framesToFull, 10);
  // The flames burn for 87 of the 120 frames, which leaves 33 for the boost to fall back to
  // exactly 0.
  EXPECT_EQ(GameControllerScript::nitrospeed, 0);

  Race low;
  low.frames(2);
  // The press still costs its 2 at this level, but neither the sound nor the flames start.
  low.race->slidergo->value = 11;
  low.race->onnitropressqev();
  EXPECT_FLOAT_EQ(low.race->nitroGauge(), 9);
  EXPECT_FALSE(low.race->getComponent<engine::AudioSource>()->isPlaying());
  low.frames(1);
  EXPECT_FALSE(low.race->flames[0]->activeSelf());
}

TEST(RaceNitro, ReleaseHoldsTheBoostFiveSecondsAndTheGaugeFour) {
  Race r;
  r.frames(2);
  // Press and release come with no frame between them, so both holds run from the same moment.
  r.race->onnitropressqev();
  r.race->onnitroReleaseqev();
  auto* press = r.race->nitrobtn->getComponent<UIController>();
  EXPECT_TRUE(press->needleSpeedControl);
  // The two waits land just past each limit. At 4.1 s the gauge's hold is over while the boost
  // still counts as pressed; at 5.1 s the boost has ended too.
  r.step(4.1f);
  EXPECT_FALSE(r.race->sliderpressbool);
  EXPECT_TRUE(press->pressing);
  r.step(1.0f);
  EXPECT_FALSE(press->pressing);
  EXPECT_FALSE(press->needleSpeedControl);
}

// ---- Clock, bonus, top speed, pause.

TEST(RaceClock, ABonusAtTwoSecondsShowsTwelveAndSchedulesTheVerdict) {
  Race r({2, 0});
  r.step(5.2f);
  // Overwrites the running clock so that the sum is exact: 2 plus the bonus of 10 is 12, read
  // before a frame can take anything off.
  GameControllerScript::timeLeft = 2;
  r.race->add_time();
  EXPECT_EQ(GameControllerScript::timeLeft, 12);
  EXPECT_TRUE(r.race->Timer_add->activeSelf());
  // The call is looked up by its name as text, so the odd spelling has to match the scheduled one
  // letter for letter.
  EXPECT_TRUE(r.race->isInvoking("Eleminate"));
  r.frames(1);
  // A frame has passed and the clock is slightly under 12, but the readout rounds it back to 12.
  EXPECT_EQ(r.race->TimeText->text, "12");
  EXPECT_TRUE(r.race->timeleft_position->activeSelf());
  r.step(1.9f);
  EXPECT_FALSE(r.race->Timer_add->activeSelf()) << "the badge goes after 1.8 s";

  Race lost({2, 0});
  lost.frames(1);
  // Set by hand to stand for a race already lost. The bonus must then add no time and schedule no
  // verdict.
  LevelSuccessScript::game_failed = true;
  const float before = GameControllerScript::timeLeft;
  lost.race->add_time();
  EXPECT_EQ(GameControllerScript::timeLeft, before);
  EXPECT_FALSE(lost.race->isInvoking("Eleminate"));
}

TEST(RaceClock, TopSpeedRoundsHalvesToEven) {
  Race r;
  // The same halves as in the rule's own test, this time through the scene's method and its text,
  // so the method can't round in a way of its own.
  for (auto [speed, text] : {std::pair{104.5f, "104   km/h"}, {105.5f, "106   km/h"}}) {
    r.race->topspeed = speed;
    r.race->showMaxSpeedftn();
    EXPECT_EQ(r.race->topspeedText->text, text);
  }
}

TEST(RacePause, LeavingTheAppPausesUnlessTheRaceEndedOrIsPaused) {
  // Pass 0 sets no flag and is the only one that should pause. The others set one flag each, so
  // every flag is shown to be enough by itself.
  for (int flag = 0; flag < 4; ++flag) {
    Race r;
    r.frames(2);
    if (flag == 1) r.buttons->compeleteboolqev = true;
    if (flag == 2) r.buttons->failboolqev = true;
    if (flag == 3) r.buttons->pauseboolqev = true;
    r.engine.applicationPause(true);
    EXPECT_EQ(r.race->pausepanelonhomepressgo->activeSelf(), flag == 0) << flag;
    // Read with no step after the pause event: leaving the app freezes the time at once, while the
    // pause button does so only after a delay.
    EXPECT_EQ(engine::Time::timeScale(), flag == 0 ? 0 : 1) << flag;
  }
}

TEST(RacePause, ResumingBeforeTheFreezeCancelsIt) {
  Race r;
  r.frames(2);
  // Schedules the freeze instead of applying it. The resume comes at 0.5 s and the check at 1.5 s,
  // well after the freeze would have fallen due.
  r.race->onpausehomepresstedtingqev();
  r.step(0.5f);
  r.buttons->Resume();
  r.step(1.0f);
  EXPECT_EQ(engine::Time::timeScale(), 1) << "resumed, not frozen with no panel";
  r.buttons->Pause();
  r.step(0.5f);
  r.buttons->Resume();
  r.step(1.0f);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  // The control case. Without it the checks above would also pass if a pause never froze anything.
  r.buttons->Pause();
  r.step(1.1f);
  EXPECT_EQ(engine::Time::timeScale(), 0) << "a pause left alone freezes";
}

// ---- Verdicts and payouts.

TEST(RaceOutcome, ClassicVerdictByFinishingOrderOnce) {
  for (auto [ahead, won] : {std::pair{0, true}, {1, true}, {2, false}}) {
    Race r({1, 2});
    r.frames(1);
    // The place is set right before the verdict, with no frame between in which the standings
    // could write their own value over it.
    r.outcome->playerPosition = 1 + ahead;
    r.outcome->LevelComplete();
    EXPECT_EQ(LevelSuccessScript::game_succed, won) << ahead;
    EXPECT_EQ(LevelSuccessScript::game_failed, !won) << ahead;
    // Winning track 2 stores 3, and a loss stores nothing, so the default 0 comes back. The losing
    // pass follows two wins, so it relies on each race starting from cleared saves.
    EXPECT_EQ(saved::unlock(1).get(0), won ? 3 : 0) << ahead;
    // The finish entered again before the freeze: nothing changes.
    r.outcome->playerPosition = 5;
    // Place 5 would lose if it were judged again, so it is the two winning passes that show the
    // first verdict holds.
    r.outcome->LevelComplete();
    EXPECT_EQ(LevelSuccessScript::game_succed, won) << ahead;
    EXPECT_EQ(r.outcome->levelclearHead->activeSelf(), won);
    EXPECT_EQ(r.outcome->levelfailhead->activeSelf(), !won);
  }
}

TEST(RaceOutcome, CheckpointVerdictAndItsPayout) {
  struct Case {
    int checkpoints;
    float timeLeft;
    bool won;
    int coins;
    const char* lines[2];
  };
  // A win needs all four checkpoints and time on the clock; each losing row lacks one of them. The
  // payout follows the clock alone, so the loser with 70 s left still gets 1000.
  const Case cases[] = {{3, 70, false, 1000, {"3 / 4", "70 sec"}},
                        {4, 45, true, 800, {"4 / 4", "45 sec"}},
                        {4, 0, false, 100, {"4 / 4", "0 sec"}}};
  for (const Case& c : cases) {
    Race r({3, 0});
    r.frames(1);
    r.outcome->totalGetCheckPoints = c.checkpoints;
    GameControllerScript::timeLeft = c.timeLeft;
    r.outcome->LevelComplete();
    EXPECT_EQ(LevelSuccessScript::game_succed, c.won);
    EXPECT_EQ(r.outcome->noofCheckPointsText->text, c.lines[0]);
    EXPECT_EQ(r.outcome->TimeTaken->text, c.lines[1]);
    // The default is -1 so that a missing key can be told from a stored number.
    EXPECT_EQ(saved::unlock(3).get(-1), c.won ? 1 : -1) << "3Unlock absent until a win stores 1";
    // The coins are paid in the frames after the verdict, so they are read only once two have run.
    r.frames(2);
    EXPECT_EQ(saved::coins().get(0), c.coins) << c.timeLeft;
    EXPECT_EQ(r.race->reward1->text, rules::timeLeftPayout(c.timeLeft).text);
    // The clock reaching 0 after the finish changes nothing, and the race pays once.
    GameControllerScript::timeLeft = -1;
    // A clock of -1 would pay 100 by the rule, so unchanged coins show that no second payout was
    // made.
    r.outcome->CheckPointLevelComplete();
    r.frames(2);
    EXPECT_EQ(LevelSuccessScript::game_succed, c.won);
    EXPECT_EQ(saved::coins().get(0), c.coins);
  }
}

TEST(RaceOutcome, EliminationFirstWinsThirdLosesAndStopsTheCar) {
  for (auto [place, coins] : {std::pair{1, 1000}, {3, 300}}) {
    Race r({2, 1});
    r.frames(1);
    // The standings are arranged to agree with the place handed to the verdict, because the payout
    // follows in later frames.
    r.standingsPlace(place);
    // Returns true when the call decides the race. The last check in the loop gets false, since
    // the result already stands.
    EXPECT_TRUE(r.outcome->EliminationVerdict(place));
    EXPECT_EQ(LevelSuccessScript::game_succed, place == 1);
    EXPECT_EQ(r.race->Car->getComponent<CarController>()->enabled(), place == 1);
    EXPECT_EQ(saved::unlock(2).get(0), place == 1 ? 2 : 0);
    r.frames(2);
    EXPECT_EQ(saved::coins().get(0), coins);
    // The reward table lists what each place pays, so these rows read the same whether the player
    // came first or third.
    EXPECT_EQ(r.race->reward_1->text, "1000 $");
    EXPECT_EQ(r.race->reward_6->text, "0 $");
    EXPECT_FALSE(r.outcome->EliminationVerdict(1)) << "decided: a later verdict changes nothing";
  }
}

TEST(RaceOutcome, TheDuelIgnoresTheFinish) {
  Race r({4, 0});
  r.frames(2);
  // Neither the won nor the lost flag may be set by crossing the finish in mode 4.
  r.outcome->LevelComplete();
  EXPECT_FALSE(LevelSuccessScript::decided());
}

TEST(RaceOutcome, ResultSequenceTimings) {
  Race r({1, 0});
  r.step(2.1f);  // past the loading overlay, which lets the sound back in at 2 s
  // The ads manager is a shared instance, so the test counts from the present value and not from
  // 0.
  const int ads = AdsManager::instance().interstitialsAsked;
  // One failure is already stored, so the loss below makes it 2, the count at which it returns to
  // 0.
  saved::drop1().set(1);
  r.outcome->playerPosition = 3;
  r.outcome->LevelComplete();  // lost, at t
  // The steps add up from the verdict and land on both sides of each event: 0.98 and 1.02 around
  // the panel, then 1.14 and 1.44 for the reveals, 2.24 for the ad and 2.34 for the freeze.
  r.step(0.98f);
  EXPECT_FALSE(r.active("Canvas/Result Panel"));
  r.step(0.04f);
  EXPECT_TRUE(r.active("Canvas/Result Panel")) << "t + 1 s";
  EXPECT_TRUE(r.buttons->failboolqev);
  EXPECT_EQ(saved::drop1().get(-1), 0) << "the failure counter goes back to 0 at 2";
  r.step(0.12f);
  EXPECT_TRUE(r.active("Canvas/Result Panel/Panel/Reveal 1"));
  EXPECT_FALSE(r.active("Canvas/Result Panel/Panel/Reveal 3"));
  r.step(0.3f);
  EXPECT_TRUE(r.active("Canvas/Result Panel/Panel/Reveal 3"));
  r.step(0.8f);  // t + 2.24
  EXPECT_EQ(AdsManager::instance().interstitialsAsked, ads + 1);
  EXPECT_TRUE(r.outcome->buttonAd->activeSelf());
  EXPECT_EQ(engine::Time::timeScale(), 1);
  r.step(0.1f);
  EXPECT_EQ(engine::Time::timeScale(), 0) << "t + 2.3 s";
  EXPECT_EQ(engine::AudioListener::volume(), 0);
  r.engine.applicationPause(true);
  EXPECT_FALSE(r.race->pausepanelonhomepressgo->activeSelf()) << "no pause panel over the result";
}

// ---- The player's car or a traffic car gone.

TEST(RaceOutcome, RaceGoesOnWhenThePlayersCarOrATrafficCarIsDestroyed) {
  Race r({2, 0});
  r.step(5.5f);
  // The calls that follow have no car to act on. Most of them are followed by no check of their
  // own: running through without a crash is what is tested.
  engine::destroy(r.race->Car.get());
  r.frames(2);
  EXPECT_FALSE(r.race->Car);
  r.race->onnitropressqev();
  r.race->onnitroReleaseqev();
  r.race->add_time();
  r.step(11);  // the bonus's elimination falls due with no car
  EXPECT_EQ(r.object("Canvas/HUD/Speed/Value")->getComponent<engine::Text>()->text, "0");

  Race duel({4, 0});
  duel.step(1);
  // Taken from under its parent and switched on by hand, then given a second to drive before it is
  // destroyed together with the player's car.
  engine::GameObject* traffic = duel.object("Traffic")->transform()->find("Traffic 0")->gameObject();
  traffic->setActive(true);
  duel.step(1);
  engine::destroy(traffic);
  engine::destroy(duel.race->Car.get());
  duel.step(2);
  // The camera must outlive its target: it has run for two seconds with no car to follow.
  EXPECT_TRUE(duel.object("Main Camera")->getComponent<ChaseCamera>());
}

}  // namespace
}  // namespace game::testing
