/*
 * Per-frame glue between the menu scenes' widgets and the state behind them. The bar, the track
 * picker and the padlocks poll their sources each frame and write the result into images, buttons
 * and texts, so nothing has to notify them. The rating follow-up instead acts when its operation
 * is called. The registrations at the end bind the fields and that operation to their names.
 */
#include "game/scenes/menu_scene_parts.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/menus/buttons_script.h"
#include "game/menus/load_main_menu_script.h"
#include "game/race/game_controller_script.h"
#include "game/state/saved_state.h"

namespace game {

void StartupProgress::update() {
  if (!bar) return;
  // Before the loader starts, the bar gains 0.1 a second and waits at 0.3.
  float target = std::min(0.3f, shown + engine::Time::deltaTime() * 0.1f);
  // A totalTime of 4 gives 0.3, 2 gives 0.65 and 0 gives 1; the clamp holds times outside that
  // range at the ends.
  if (loader && loadMainMenuScript::startScene) target = 0.3f + 0.7f * std::clamp(1 - loader->totalTime / 4, 0.0f, 1.0f);
  shown = std::max(shown, target);
  bar->fillAmount = shown;
}

void RatingFollowUp::OnRating(int rating) {
  // The first call is dropped whatever its rating, and so is any later 0.
  if (!std::exchange(heardStart, true) || rating == 0) return;
  const bool review = rating >= 4;
  if (reviewPrompt) reviewPrompt->setActive(review);
  if (mailPanel) mailPanel->setActive(!review);
  if (starsPanel && !review) starsPanel->setActive(false);
}

void TrackPicker::lateUpdate() {
  const int mode = GameControllerScript::whichlevel;
  const int track = ButtonsScript::Levels;
  // The highest open index, counted from 0: a stored 2 opens tracks 1 to 3. A mode out of range
  // leaves only the first track open.
  const int open = mode >= 1 && mode <= kModeCount ? saved::unlock(mode).get(0) : 0;
  const bool chosen = track >= 0 && track < int(tracks.size()) && tracks[std::size_t(track)];
  if (ring) {
    ring->gameObject()->setActive(chosen && track <= open);
    if (chosen) ring->anchoredPosition = tracks[std::size_t(track)]->getComponent<engine::RectTransform>()->anchoredPosition;
  }
  if (start) start->interactable = chosen && track <= open;
  if (title && chosen) title->text = "Track " + std::to_string(track + 1);
}

void LockMark::lateUpdate() {
  if (button && padlock) padlock->setActive(!button->interactable);
}

void SlowTurn::update() { transform()->rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}, engine::Space::World); }

VELKARO_REGISTER(StartupProgress) {
  r.field("loader", &StartupProgress::loader);
  r.field("bar", &StartupProgress::bar);
  r.field("shown", &StartupProgress::shown);
}
VELKARO_REGISTER(RatingFollowUp) {
  r.field("reviewPrompt", &RatingFollowUp::reviewPrompt);
  r.field("mailPanel", &RatingFollowUp::mailPanel);
  r.field("starsPanel", &RatingFollowUp::starsPanel);
  r.field("heardStart", &RatingFollowUp::heardStart);
  r.op("OnRating", &RatingFollowUp::OnRating);
}
VELKARO_REGISTER(TrackPicker) {
  r.field("tracks", &TrackPicker::tracks);
  r.field("ring", &TrackPicker::ring);
  r.field("start", &TrackPicker::start);
  r.field("title", &TrackPicker::title);
}
VELKARO_REGISTER(LockMark) {
  r.field("button", &LockMark::button);
  r.field("padlock", &LockMark::padlock);
}
VELKARO_REGISTER(SlowTurn) { r.field("degreesPerSecond", &SlowTurn::degreesPerSecond); }

}  // namespace game
