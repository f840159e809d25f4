// AdOverlay: the full-screen panel an advert or the leaderboard screen shows over the game — a dark
// backing that takes every press (nothing beneath gets one), a bold title ("Advert"), a body line
// and a close button at the top right. A video's close button counts down (video_seconds, 5 s by
// default) before it works; until then the overlay cannot be closed by the player, only skipped.
// It lives in the persistent scene on a canvas above every other (sort order 30000) and counts in
// real time, so scene loads and a time scale of 0 do not touch it. The caller pauses the game.
//
// Scripts play the player's part by name: AdOverlay.Close (the close button), AdOverlay.Finish
// (watch to the end, then close), AdOverlay.Skip (leave at once; a video counts as unfinished).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class Button;
class Text;

struct OverlayContent {
  std::string title = "Advert";
  std::string body;
  float videoSeconds = 0;  // 0: closable at once, and "finished" means nothing
};

class AdOverlay final : public Behaviour {
  VELKARO_COMPONENT(AdOverlay)
public:
  AdOverlay() = default;

  // Builds the panel and its widgets in the persistent scene. `closed(finished)` runs once, when it
  // closes; the overlay object is destroyed at the end of that frame.
  static AdOverlay* open(const OverlayContent& content, std::function<void(bool finished)> closed);

  bool closable() const;
  bool finished() const;  // the video ran to its end (always true without a video)
  float secondsLeft() const;
  bool isOpen() const { return !closed_; }
  Ref<Button> closeButton() const { return closeButton_; }
  Ref<Text> body() const { return body_; }

  void close();   // ignored while the countdown runs
  void finish();
  void skip();

protected:
  void update() override { refresh(); }

private:
  // Keeps the countdown label and the button's state current.
  void refresh();
  void end(bool finished);

  std::int64_t openedAtMicros_ = 0;
  float videoSeconds_ = 0;
  bool watchedToEnd_ = false;
  bool closed_ = false;
  std::function<void(bool)> closedCallback_;
  Ref<Button> closeButton_;
  Ref<Text> closeLabel_;
  Ref<Text> body_;
};

}  // namespace engine
