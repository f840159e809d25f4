/*
 * Sets up a race and runs its frame-by-frame bookkeeping. awake() stops time, switches on the
 * chosen car and puts it at its start pose; start() then turns on the track's root, places
 * opponents, finish and checkpoints as the race mode asks, and schedules the return of time. After
 * that update() works the nitro gauge, pays the reward once when the race is decided and runs the
 * countdown. Button handlers and delayed callbacks talk to update() through shared flags, above
 * all sliderpressbool, and coins and settings go through the saved values.
 */
#include "game/race/game_controller_script.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/queries.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/platform/log.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/garage/appearance.h"
#include "game/garage/car_selection.h"
#include "game/menus/buttons_script.h"
#include "game/menus/pause_freeze.h"
#include "game/menus/ui_controller.h"
#include "game/race/level_success_script.h"
#include "game/race/player_postion_script.h"
#include "game/race/race_modes.h"
#include "game/race/race_rules.h"
#include "game/race/standings_link.h"
#include "game/race/vehicle/car_controller.h"
#include "game/state/saved_state.h"

namespace game {

using engine::GameObject;
using engine::Ref;

// Indexed by ButtonsScript::Levels, so the row order must match the order of the track roots under
// this object. Each row holds an index into Skybox, a position and Euler angles in degrees.
const std::array<StartPose, kRaceTracks> kStartPoses{{
    {0, {1361.49f, 107.02f, 855.1f}, {0, -180, 0}},
    {1, {166.7f, 121.022f, 364}, {0, -25.898f, 0}},
    {2, {693.76f, 123.14f, 1189.51f}, {0, 264.548f, 0}},
    {2, {848.5f, 122.77f, 1179.33f}, {7.633f, 18.998f, -1.308f}},
    {0, {686.7f, 160.52f, 666.29f}, {0, 155.326f, 0}},
    {1, {1358.1f, 106.53f, 912.2f}, {0, 170.42f, 0}},
    {0, {446.91f, 135.34f, 1178.25f}, {0, 252.114f, 0}},
    {1, {701.2f, 158.87f, 632.07f}, {0, 180, 0}},
    {2, {1035.13f, 136.89f, 1107.5f}, {0, 231.48f, 0}},
}};

namespace {

// An empty reference is passed over, here and in setText(), so a scene may leave such a slot
// unset.
void setActive(const Ref<GameObject>& go, bool active) {
  if (go) go->setActive(active);
}
void setText(const Ref<engine::Text>& text, std::string value) {
  if (text) text->text = std::move(value);
}
UIController* pressController(const Ref<GameObject>& button) {
  return button ? button->getComponent<UIController>() : nullptr;
}
bool raceDecided() { return LevelSuccessScript::game_succed || LevelSuccessScript::game_failed; }
// Zero means that there are no standings; payElimination() takes it as no place and pays nothing.
int standingsPlace() {
  return PlayerPostionScript::posinstance ? PlayerPostionScript::posinstance->PlayerPostion : 0;
}

}  // namespace

// ---- Creation and start.

void GameControllerScript::awake() {
  nitropickup = false;
  saved::playser().set(1);
  topspeed = 0;
  setGauge(100);
  // Time stands still during setup; start() schedules ontimescaleoneqev() to set it going again.
  engine::Time::setTimeScale(0);
  instance = this;
  // Only a number that names a race mode is saved, so an unknown whichlevel leaves the earlier
  // saved value alone.
  if (raceMode(whichlevel)) saved::whichlevel().set(whichlevel);
  // Opens the payout for this race: both pay methods do their work only while count is 0.
  count = 0;
  // update() leaves the countdown alone while this is false, even in a mode that uses the clock.
  time_decrement = false;

  changecar_Materialftn();
  // A choice outside the known cars or the list leaves every car's active state as the scene has
  // it.
  const int car = car_selection::COUNT;
  if (car >= 0 && car < kCarCount && car < int(CARS.size()))
    for (int i = 0; i < int(CARS.size()); ++i) setActive(CARS[std::size_t(i)], i == car);
  // Comes after the loop, so the tag is looked up once the chosen car has been switched on and the
  // others off.
  Car = engine::findWithTag("Player");

  const int track = ButtonsScript::Levels;
  if (track >= 0 && track < kRaceTracks) {
    const StartPose& pose = kStartPoses[std::size_t(track)];
    // The pose is still applied when the sky is missing from the list or no renderer is active.
    if (pose.sky < int(Skybox.size()))
      if (engine::Renderer* renderer = engine::Renderer::active())
        renderer->settings().skybox = Skybox[std::size_t(pose.sky)];
    if (Car) Car->transform()->setPositionAndRotation(pose.position, engine::Quaternion::euler(pose.euler));
  }
  if (musicAudioSource)
    if (auto* music = musicAudioSource->getComponent<engine::AudioSource>()) music->setVolume(saved::musicVol().get(0.0f));
}

void GameControllerScript::start() {
  invoke("ontimescaleoneqev", 1.6f);
  const int scene = engine::Engine::current().scenes().activeBuildIndex();
  if (scene == 2 || scene == 3) invoke("Disablepic", 3);
  // A starting value only; a mode that uses the clock replaces it with its own limit below.
  timeLeft = 150;

  const int track = ButtonsScript::Levels;
  engine::Transform* self = transform();
  // The track roots are this object's children, picked by number. Without a root the rest of the
  // setup is skipped: no opponents placed, no finish, no checkpoints and no standings enabled.
  if (track < 0 || track >= self->childCount()) {
    engine::logOnce("race.track", spdlog::level::err, "race setup: no track root " + std::to_string(track));
    return;
  }
  engine::Transform* root = self->getChild(track);
  root->gameObject()->setActive(true);
  // The opponents' group goes 12 units above the player's start and faces opposite to the track
  // root's yaw. awake() has to have moved the car to its start pose by now, as its position is
  // read here.
  if (enemy_AI && Car) {
    const engine::Vector3 at = Car->transform()->position();
    const engine::Vector3 e = root->eulerAngles();
    enemy_AI->transform()->setPositionAndRotation({at.x, at.y + 12, at.z}, engine::Quaternion::euler(e.x, e.y + 180, e.z));
  }
  if (startMarker) {
    startMarker->transform()->setParent(root);
    startMarker->transform()->setLocalPositionAndRotation({}, engine::Quaternion::identity());
  }

  // Everything below depends on the race mode; without one, the track and the start marker are all
  // that is set up.
  const RaceMode* mode = currentRaceMode();
  if (!mode) return;
  // The finish takes the place of the next track's root, so track 2 ends where root 3 stands.
  // Track 7 has its own fixed pose instead, and a track with no root after it keeps the finish
  // where the scene put it.
  if (mode->hasFinish && End) {
    if (track == 7) {
      End->transform()->setLocalPositionAndRotation(kTrack7FinishPosition, engine::Quaternion::euler(kTrack7FinishEuler));
    } else if (track + 1 < self->childCount()) {
      End->transform()->setParent(self->getChild(track + 1));
      End->transform()->setLocalPositionAndRotation({}, engine::Quaternion::identity());
    }
    // Only the chosen root is switched on here, so the finish is let go rather than left to share
    // the active state of the next track's root.
    End->transform()->setParent(nullptr);
  }
  if (mode->usesClock()) {
    RemainTime = true;
    timeLeft = mode->timeLimit;
  }
  // Runs after the group was placed above, so detached opponents have already been carried to the
  // start with their parent. Removed destroys the listed cars, and Grouped leaves them under it.
  switch (mode->opponents) {
    case Opponents::Detached:
      if (enemy_AI) enemy_AI->transform()->detachChildren();
      break;
    case Opponents::Removed:
      for (const Ref<GameObject>& enemy : EnmeyCars)
        if (enemy) engine::destroy(enemy.get());
      break;
    case Opponents::Grouped: break;
  }
  if (mode->scattersCheckpoints) scatterCheckpoints(*root);
  // The player's standings can be enabled at once, through a zero-delay callback, or not at all by
  // this class.
  switch (mode->standings) {
    case StandingsStart::AtStart: Enable(); break;
    case StandingsStart::NextFrame: invoke("Enable", 0); break;
    case StandingsStart::Never: break;
  }
}

// The track's first child is taken as the route, and its children as the points in order. Each
// copy becomes a child of its point with a zero local pose, so it sits exactly on the point and
// turns with it.
void GameControllerScript::scatterCheckpoints(engine::Transform& track) {
  if (!checkPoint || track.childCount() == 0) return;
  engine::Transform* route = track.getChild(0);
  for (int point : rules::checkpointPoints(route->childCount(), totalCheckPoints)) {
    // A route too short for its checkpoints (fewer than 15 + totalCheckPoints points) would put
    // the first one before the route's start: that one is left out.
    if (point < 0 || point >= route->childCount()) {
      engine::logOnce("race.checkpoints", spdlog::level::warn,
                      "checkpoints: route point " + std::to_string(point) + " is off the route");
      continue;
    }
    GameObject* copy = engine::instantiate(*checkPoint, route->getChild(point));
    copy->transform()->setLocalPositionAndRotation({}, engine::Quaternion::identity());
    const int variants = copy->transform()->childCount();
    const int variant = engine::Engine::current().random().range(0, 3);
    // Switches on one child of the copy at random; a draw beyond its children is ignored, so a
    // checkpoint with fewer variants still works.
    if (variant < variants) copy->transform()->getChild(variant)->gameObject()->setActive(true);
  }
}

void GameControllerScript::ontimescaleoneqev() { engine::Time::setTimeScale(1); }
void GameControllerScript::Disablepic() { setActive(pic, false); }
void GameControllerScript::Enable() {
  if (engine::Behaviour* standings = standingsOn(Car.get())) standings->setEnabled(true);
}

// ---- The frame.

void GameControllerScript::update() {
  // The gauge moves per frame, not per second: 1 down while sliderpressbool is set, 0.1 up
  // otherwise. With a 0 to 100 slider, a press from full starts at 98 and the burst ends on the
  // 88th frame, when the gauge reaches 10.
  if (sliderpressbool) setGauge(nitroGauge() - 1);
  const bool burst = sliderpressbool && nitroGauge() > 10;
  const int car = car_selection::COUNT;
  // Null when the chosen car has no entry in flames; the burst then works without a flame.
  const Ref<GameObject>* flame = car >= 0 && car < int(flames.size()) ? &flames[std::size_t(car)] : nullptr;
  if (burst) {
    // Builds up by 0.1 a frame to about 100 and drops straight back to 0 when the burst ends.
    if (nitrospeed <= 100) nitrospeed += 0.1f;
    if (flame) setActive(*flame, true);
  } else {
    if (flame) setActive(*flame, false);
    if (nitrospeed >= 0) nitrospeed = 0;
  }
  // A pickup holds back the refill until onsliderpressboolmedthods() clears nitropickup.
  if (!sliderpressbool && !nitropickup) setGauge(nitroGauge() + 0.1f);

  const RaceMode* mode = currentRaceMode();
  // Reached on every frame once the race is decided; count inside the pay methods keeps the reward
  // from being paid again.
  if (mode && raceDecided()) {
    if (mode->payout == Payout::ResultPlace) payElimination();
    if (mode->payout == Payout::TimeLeft) payCheckpoints();
  }
  // Written after the payout, so the new total shows in the same frame.
  setText(score_text, std::to_string(saved::coins().get(0)));

  // Three switches must agree: the mode uses the clock, the race is not over, and time_decrement
  // has been set to let it run.
  if (RemainTime && !IsGameOver && time_decrement) {
    timeLeft -= engine::Time::deltaTime();
    setActive(timeleft_position, true);
    setText(TimeText, rules::clockReadout(timeLeft));
    // Only this kind of race is ended here by the clock. IsGameOver is set in the same step, so
    // the outcome is raised once and the countdown stops.
    if (timeLeft <= 0 && mode && mode->end == RaceEnd::CheckpointsClock) {
      if (auto* outcome = engine::findObjectOfType<LevelSuccessScript>()) outcome->CheckPointLevelComplete();
      IsGameOver = true;
    }
  }
}

// Shows the reward table and adds the coins for the player's place.
void GameControllerScript::payElimination() {
  if (count != 0) return;
  // Set before the place is checked, so a race without a valid place is closed as well and is not
  // tried again on the next frame.
  count = 1;
  setActive(reward_Head, true);
  const Ref<engine::Text>* column[] = {&reward_1, &reward_2, &reward_3, &reward_4, &reward_5, &reward_6};
  for (const auto* text : column)
    if (*text) (*text)->gameObject()->setActive(true);
  const int place = standingsPlace();
  if (place < 1 || place > 6) return;
  // These texts are a fixed list, while the coins come from rules::placePayout(); a change to one
  // has to be matched in the other.
  const char* amounts[] = {"1000 $", "500 $", "300 $", "100 $", "0 $", "0 $"};
  for (int i = 0; i < 6; ++i) setText(*column[i], amounts[i]);
  temp = saved::saturatingAdd(saved::coins().get(0), rules::placePayout(place));
  saved::coins().set(temp);
}

void GameControllerScript::payCheckpoints() {
  if (count != 0) return;
  count = 1;
  setActive(rewardHead, true);
  if (reward1) reward1->gameObject()->setActive(true);
  // Text and coins come from the same result, so the reward shown and the reward paid agree. The
  // remaining time is read as it stands when the race is first seen to be decided.
  const rules::TimePayout pay = rules::timeLeftPayout(timeLeft);
  setText(reward1, pay.text);
  temp = saved::saturatingAdd(saved::coins().get(0), pay.coins);
  saved::coins().set(temp);
}

// ---- Nitro.

float GameControllerScript::nitroGauge() const { return slidergo ? slidergo->value : 0.0f; }

// Every change of the gauge goes through here and is held to the slider's own range, so callers
// can add and subtract freely.
void GameControllerScript::setGauge(float value) {
  if (slidergo) slidergo->value = engine::Mathf::clamp(value, slidergo->minValue, slidergo->maxValue);
}

CarController* GameControllerScript::playerController() const {
  return Car ? Car->getComponent<CarController>() : nullptr;
}

// Pressing costs 2 at once, on top of the drain in update(). The sound needs more than 10 left
// after that cost: from 13 it plays, from 12 it does not.
void GameControllerScript::onnitropressqev() {
  setGauge(nitroGauge() - 2);
  if (UIController* press = pressController(nitrobtn)) press->pressing = true;
  sliderpressbool = true;
  if (nitroGauge() > 10) {
    nitrosound = getComponent<engine::AudioSource>();
    if (nitrosound) {
      nitrosound->setClip(nitroclipqev);
      nitrosound->play();
      nitrosound->setVolume(saved::soundVol().get(0.0f));
    }
  }
}

// Letting go does not end the nitro at once: sliderpressbool stays set for another 4 seconds, so
// the gauge keeps draining, and the button's flags are cleared after 5.
void GameControllerScript::onnitroReleaseqev() {
  if (CarController* car = playerController()) car->speed += 70;
  UIController* press = pressController(nitrobtn);
  if (press) press->needleSpeedControl = true;
  invoke("onsliderpressboolmedthods", 4);
  if (press) press->pressing = true;
  invoke("onnitroracepresinngoff", 5);
}

// Looks up the button and the car again instead of keeping pointers from the release, since either
// may be gone when the delay is over.
void GameControllerScript::onnitroracepresinngoff() {
  UIController* press = pressController(nitrobtn);
  if (press) press->pressing = false;
  if (CarController* car = playerController()) car->speed -= 50;
  if (press) press->needleSpeedControl = false;
}

// Clearing both flags stops the drain and lets update() refill the gauge.
void GameControllerScript::onsliderpressboolmedthods() {
  sliderpressbool = false;
  nitropickup = false;
}

void GameControllerScript::onslidervaluedown() { sliderpressbool = true; }
void GameControllerScript::slider() { setGauge(100); }

// ---- Time bonus, top speed, pause.

void GameControllerScript::add_time() {
  if (LevelSuccessScript::game_failed) return;
  setActive(Timer_add, true);
  timeLeft += 10;
  invoke("Eleminate", 10);
  invoke("hide_watch", 1.8f);
}

void GameControllerScript::hide_watch() { setActive(Timer_add, false); }
void GameControllerScript::Eleminate() { raiseElimination(Car.get()); }

void GameControllerScript::showMaxSpeedftn() {
  // The rounded value is stored back in topspeed, not only shown. Halves go to the even neighbour:
  // 152.5 becomes 152 and 153.5 becomes 154.
  topspeed = engine::Mathf::roundHalfEven(topspeed);
  setText(topspeedText, rules::topSpeedReadout(topspeed));
}

// Shows the panel first and leaves the freeze to the scheduled step, unlike focusLossPause(),
// which stops time at once.
void GameControllerScript::onpausehomepresstedtingqev() {
  setActive(pausepanelonhomepressgo, true);
  schedulePauseFreeze(*this);
}

void GameControllerScript::ontimescalezeroqevii() { engine::Time::setTimeScale(0); }

// Both this and the loss of focus lead to focusLossPause(). It sets fixed values only, so being
// called by both changes nothing more.
void GameControllerScript::onApplicationPause(bool paused) {
  if (paused) focusLossPause();
}
void GameControllerScript::onApplicationFocus(bool focused) {
  if (!focused) focusLossPause();
}

void GameControllerScript::focusLossPause() {
  // With a result or the pause menu already up, time, sound and panels are left as that screen set
  // them.
  if (const ButtonsScript* buttons = ButtonsScript::instance.get())
    if (buttons->compeleteboolqev || buttons->failboolqev || buttons->pauseboolqev) return;
  setActive(pausepanelonhomepressgo, true);
  saved::continuegame().set(0);
  engine::Time::setTimeScale(0);
  engine::AudioListener::setVolume(0);
}

// ---- Appearance: the garage's rules on the player's car entry, found through the lists.

appearance::Applier GameControllerScript::appearance() {
  // Built anew on each call, so it follows a changed car choice. Before "::" C++ looks only for
  // namespaces and types, so the name here means the namespace and not this method.
  return appearance::applierOf(*this, appearance::kRaceTwin, car_selection::COUNT);
}

void GameControllerScript::changecar_Materialftn() { appearance().dressAll(); }
void GameControllerScript::changeCarColor() { appearance().changeCarColor(); }
void GameControllerScript::changewheels(int style) { appearance().changewheels(style); }
void GameControllerScript::WindowsColorFtn(int tint) { appearance().WindowsColorFtn(tint); }
void GameControllerScript::changespoilersFtn(int index) { appearance().changespoilersFtn(index); }
void GameControllerScript::changedecalsFtn(int index) { appearance().changedecalsFtn(index); }

VELKARO_REGISTER(GameControllerScript) {
  // A class cannot have a field and a method of the same name, so the field registered as "start"
  // is called startMarker in the code.
  r.field("start", &GameControllerScript::startMarker);
  r.field("End", &GameControllerScript::End);
  r.field("Car", &GameControllerScript::Car);
  r.field("EnmeyCars", &GameControllerScript::EnmeyCars);
  r.field("checkPoint", &GameControllerScript::checkPoint);
  r.field("totalCheckPoints", &GameControllerScript::totalCheckPoints);
  r.field("RemainTime", &GameControllerScript::RemainTime);
  r.field("pic", &GameControllerScript::pic);
  r.field("enemy_AI", &GameControllerScript::enemy_AI);
  r.field("CARS", &GameControllerScript::CARS);
  r.field("Skybox", &GameControllerScript::Skybox);
  r.field("slidergo", &GameControllerScript::slidergo);
  r.field("musicAudioSource", &GameControllerScript::musicAudioSource);
  r.field("topspeed", &GameControllerScript::topspeed);
  r.field("count", &GameControllerScript::count);
  r.field("TimeText", &GameControllerScript::TimeText);
  r.field("Timer_add", &GameControllerScript::Timer_add);
  r.field("timeleft_position", &GameControllerScript::timeleft_position);
  r.field("score_text", &GameControllerScript::score_text);
  r.field("topspeedText", &GameControllerScript::topspeedText);
  r.field("flames", &GameControllerScript::flames);
  r.field("sliderpressbool", &GameControllerScript::sliderpressbool);
  r.field("IsGameOver", &GameControllerScript::IsGameOver);
  r.field("nitrobtn", &GameControllerScript::nitrobtn);
  r.field("nitrosound", &GameControllerScript::nitrosound);
  r.field("nitroclipqev", &GameControllerScript::nitroclipqev);
  r.field("pausepanelonhomepressgo", &GameControllerScript::pausepanelonhomepressgo);
  r.field("rewardHead", &GameControllerScript::rewardHead);
  r.field("reward1", &GameControllerScript::reward1);
  r.field("reward_Head", &GameControllerScript::reward_Head);
  r.field("reward_1", &GameControllerScript::reward_1);
  r.field("reward_2", &GameControllerScript::reward_2);
  r.field("reward_3", &GameControllerScript::reward_3);
  r.field("reward_4", &GameControllerScript::reward_4);
  r.field("reward_5", &GameControllerScript::reward_5);
  r.field("reward_6", &GameControllerScript::reward_6);
  r.field("temp", &GameControllerScript::temp);
  r.field("Car_glass", &GameControllerScript::Car_glass);
  r.field("decalarray_04", &GameControllerScript::decalarray_04);
  r.field("decalarray_06", &GameControllerScript::decalarray_06);
  r.field("decalarray_12", &GameControllerScript::decalarray_12);
  r.field("decalarray_18", &GameControllerScript::decalarray_18);
  r.field("decalarray_40", &GameControllerScript::decalarray_40);
  r.field("decalarray_60", &GameControllerScript::decalarray_60);
  r.field("decalarray_23", &GameControllerScript::decalarray_23);
  r.field("decalarray_49", &GameControllerScript::decalarray_49);
  r.field("decalarray_29", &GameControllerScript::decalarray_29);
  r.field("decalarray_54", &GameControllerScript::decalarray_54);
  r.field("r", &GameControllerScript::r);
  r.field("g", &GameControllerScript::g);
  r.field("b", &GameControllerScript::b);
  r.field("MyCar", &GameControllerScript::MyCar);
  r.field("currentMat", &GameControllerScript::currentMat);
  // The names given to invoke() above, such as "Enable" and "hide_watch", are all registered here
  // as ops; keep the strings the same in both places.
  r.op("ontimescaleoneqev", &GameControllerScript::ontimescaleoneqev);
  r.op("Disablepic", &GameControllerScript::Disablepic);
  r.op("Enable", &GameControllerScript::Enable);
  r.op("onnitropressqev", &GameControllerScript::onnitropressqev);
  r.op("onnitroReleaseqev", &GameControllerScript::onnitroReleaseqev);
  r.op("onnitroracepresinngoff", &GameControllerScript::onnitroracepresinngoff);
  r.op("onsliderpressboolmedthods", &GameControllerScript::onsliderpressboolmedthods);
  r.op("onslidervaluedown", &GameControllerScript::onslidervaluedown);
  r.op("slider", &GameControllerScript::slider);
  r.op("add_time", &GameControllerScript::add_time);
  r.op("hide_watch", &GameControllerScript::hide_watch);
  r.op("Eleminate", &GameControllerScript::Eleminate);
  r.op("showMaxSpeedftn", &GameControllerScript::showMaxSpeedftn);
  r.op("onpausehomepresstedtingqev", &GameControllerScript::onpausehomepresstedtingqev);
  r.op("ontimescalezeroqevii", &GameControllerScript::ontimescalezeroqevii);
  r.op("changecar_Materialftn", &GameControllerScript::changecar_Materialftn);
  r.op("changeCarColor", &GameControllerScript::changeCarColor);
  r.op("changewheels", &GameControllerScript::changewheels);
  r.op("WindowsColorFtn", &GameControllerScript::WindowsColorFtn);
  r.op("changespoilersFtn", &GameControllerScript::changespoilersFtn);
  r.op("changedecalsFtn", &GameControllerScript::changedecalsFtn);
}

}  // namespace game
