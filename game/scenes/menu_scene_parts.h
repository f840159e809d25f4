// Small components the start-up and menu scenes wire their content with; the menus' rules live in
// game/menus, these only connect the scenes' objects to them.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class loadMainMenuScript;

// The start-up screen's bar: it creeps while the start interstitial is out, then fills as the
// loader counts its totalTime down.
class StartupProgress : public engine::Behaviour {
  VELKARO_COMPONENT(StartupProgress)
public:
  StartupProgress() = default;
  StartupProgress(const StartupProgress&) = default;
  engine::Ref<loadMainMenuScript> loader;
  engine::Ref<engine::Image> bar;  // a horizontally filled image
  float shown = 0;

protected:
  void update() override;
};

// The rating panel's answer to a rating: four or five stars ask for a store review, one to three
// offer the feedback mail instead. The stored rating the bar raises when it starts only shows the
// stars; a tap brings the answer.
class RatingFollowUp : public engine::Behaviour {
  VELKARO_COMPONENT(RatingFollowUp)
public:
  RatingFollowUp() = default;
  RatingFollowUp(const RatingFollowUp&) = default;
  engine::Ref<engine::GameObject> reviewPrompt, mailPanel, starsPanel;
  bool heardStart = false;
  void OnRating(int rating);
};

// A track panel's selection: a ring on the chosen track (ButtonsScript::Levels) and the start
// button pressable only while that track is open in the current mode.
class TrackPicker : public engine::Behaviour {
  VELKARO_COMPONENT(TrackPicker)
public:
  TrackPicker() = default;
  TrackPicker(const TrackPicker&) = default;
  std::vector<engine::Ref<engine::Button>> tracks;
  engine::Ref<engine::RectTransform> ring;
  engine::Ref<engine::Button> start;
  engine::Ref<engine::Text> title;

protected:
  void lateUpdate() override;
};

// A locked track button's padlock shows while the button cannot be pressed.
class LockMark : public engine::Behaviour {
  VELKARO_COMPONENT(LockMark)
public:
  LockMark() = default;
  LockMark(const LockMark&) = default;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::GameObject> padlock;

protected:
  void lateUpdate() override;
};

// Turns its object slowly about the vertical axis: the menus' camera drifting round the scene.
class SlowTurn : public engine::Behaviour {
  VELKARO_COMPONENT(SlowTurn)
public:
  SlowTurn() = default;
  SlowTurn(const SlowTurn&) = default;
  float degreesPerSecond = 3;

protected:
  void update() override;
};

}  // namespace game
