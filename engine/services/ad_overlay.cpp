/*
 * Builds the advert panel and runs its countdown from a stored start time. update() keeps the
 * button and its label current, while close(), finish() and skip() lead to end(), which reports
 * whether the content counts as watched. closed_ guards all three, so a further call after closing
 * does nothing.
 */
#include "engine/services/ad_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

constexpr int kOverlaySortingOrder = 30000;

std::int64_t nowMicros() { return Engine::current().time().unscaledMicros(); }

GameObject* child(const char* name, GameObject* parent) {
  GameObject* o = GameObject::create(name, parent->transform());
  o->addComponent<RectTransform>();
  return o;
}

Text* label(GameObject* o, std::string text, int fontSize, bool bold) {
  auto* t = o->addComponent<Text>(std::move(text));
  t->fontSize = fontSize;
  t->bold = bold;
  return t;
}

}  // namespace

AdOverlay* AdOverlay::open(const OverlayContent& content, std::function<void(bool)> closed) {
  GameObject* root = GameObject::create("AdOverlay");
  root->addComponent<RectTransform>();
  root->addComponent<Canvas>()->sortingOrder = kOverlaySortingOrder;
  root->addComponent<CanvasScaler>();

  GameObject* backing = child("Backing", root);
  backing->getComponent<RectTransform>()->stretch();
  backing->addComponent<Image>()->color = Color{0.04f, 0.05f, 0.07f, 0.94f};

  GameObject* title = child("Title", backing);
  title->getComponent<RectTransform>()->place({0.5f, 1}, {1000, 90}, {0, -60});
  label(title, content.title, 48, true);

  GameObject* body = child("Body", backing);
  body->getComponent<RectTransform>()->place({0.5f, 0.5f}, {1000, 420});

  GameObject* close = child("Close", backing);
  close->getComponent<RectTransform>()->place({1, 1}, {140, 64}, {-24, -24});
  auto* closeImage = close->addComponent<Image>();
  closeImage->color = Color{0.96f, 0.55f, 0.12f, 1};
  closeImage->cornerRadius = 12;
  auto* button = close->addComponent<Button>();
  GameObject* closeText = child("Label", close);
  closeText->getComponent<RectTransform>()->stretch();

  auto* overlay = root->addComponent<AdOverlay>();
  overlay->openedAtMicros_ = nowMicros();
  // A negative length counts as no video.
  overlay->videoSeconds_ = std::max(0.0f, content.videoSeconds);
  overlay->closedCallback_ = std::move(closed);
  overlay->closeButton_ = button;
  overlay->closeLabel_ = label(closeText, "Close", 26, true);
  overlay->body_ = label(body, content.body, 28, false);
  // The click handler holds a Ref and checks it, so a press after the overlay is gone does
  // nothing.
  Ref<AdOverlay> self(overlay);
  button->onClick.addListener([self] {
    if (AdOverlay* o = self.get()) o->close();
  });
  // Sets the label and button before the first update(), so a video starts with its countdown
  // showing rather than Close.
  overlay->refresh();
  dontDestroyOnLoad(root);  // a scene load behind the advert leaves it up
  return overlay;
}

float AdOverlay::secondsLeft() const {
  // Subtracted as whole microseconds first, because a float cannot hold a large clock value that
  // finely. For a 5 s video, 1200000 microseconds after opening gives 1.2 elapsed and 3.8 left.
  const float elapsed = float(double(nowMicros() - openedAtMicros_) * 1e-6);
  return std::max(0.0f, videoSeconds_ - elapsed);
}

bool AdOverlay::finished() const { return watchedToEnd_ || secondsLeft() <= 0; }
bool AdOverlay::closable() const { return !closed_ && finished(); }

void AdOverlay::close() {
  if (closable()) end(true);
}

void AdOverlay::finish() {
  if (closed_) return;
  // Makes finished() true even with time left on the countdown.
  watchedToEnd_ = true;
  end(true);
}

void AdOverlay::skip() {
  // Leaving after the countdown has run out still counts as finished.
  if (!closed_) end(finished());
}

void AdOverlay::end(bool finishedNow) {
  // Set before the callback runs, so a close, finish or skip from inside it returns early instead
  // of ending twice.
  closed_ = true;
  auto callback = std::move(closedCallback_);
  engine::destroy(gameObject());
  if (callback) callback(finishedNow);
}

void AdOverlay::refresh() {
  Button* button = closeButton_.get();
  Text* text = closeLabel_.get();
  if (!button || !text) return;
  button->interactable = closable();
  // Rounded up: 3.8 s left reads 4 and 0.1 s reads 1, so 0 does not appear while the button is
  // locked.
  text->text = closable() ? "Close" : std::to_string(int(std::ceil(secondsLeft())));
}

VELKARO_REGISTER(AdOverlay) {
  r.op("Close", &AdOverlay::close);
  r.op("Finish", &AdOverlay::finish);
  r.op("Skip", &AdOverlay::skip);
}

}  // namespace engine
