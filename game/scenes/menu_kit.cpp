/*
 * Builds the menus' widgets as small trees of game objects: node and fill place a rect under a
 * parent, card gives it a coloured face, and the panels, dialogs, buttons, sliders and padlocks
 * are put together from those. These builders attach to the parent at once, so the order of calls
 * becomes the sibling order. The raw pointers they return refer into the scene and own nothing.
 * starTexture stands apart: it computes one image and shares it between its callers.
 */
#include "game/scenes/menu_kit.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/render/texture.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"

namespace game::kit {

using namespace engine;

GameObject* canvas(const char* name, int sortingOrder) {
  GameObject* c = GameObject::create(name);
  c->addComponent<RectTransform>();
  c->addComponent<Canvas>()->sortingOrder = sortingOrder;
  c->addComponent<CanvasScaler>();
  return c;
}

// No CanvasScaler is added here, unlike in canvas, so the bars stay 4 pixels thick. The return
// value is the inner frame, so toggling it leaves the canvas object itself active.
GameObject* focusFrame() {
  GameObject* top = GameObject::create("Focus");
  top->addComponent<RectTransform>();
  top->addComponent<Canvas>()->sortingOrder = 100;
  GameObject* frame = GameObject::create("Frame", top->transform());
  frame->addComponent<RectTransform>();
  struct Bar {
    const char* name;
    Vector2 anchorMin, anchorMax, size;
  };
  // The anchors stretch each bar along one edge, so its size is no extra length by 4 of thickness.
  // The centred pivot lays it astride the edge, 2 inside and 2 outside, and the bars follow when
  // the frame is resized.
  for (const Bar& b : {Bar{"Top", {0, 1}, {1, 1}, {0, 4}}, Bar{"Bottom", {0, 0}, {1, 0}, {0, 4}},
                       Bar{"Left", {0, 0}, {0, 1}, {4, 0}}, Bar{"Right", {1, 0}, {1, 1}, {4, 0}}}) {
    GameObject* o = GameObject::create(b.name, frame->transform());
    auto* rect = o->addComponent<RectTransform>();
    rect->anchorMin = b.anchorMin;
    rect->anchorMax = b.anchorMax;
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = b.size;
    kit::card(o, Color::white(), 2)->raycastTarget = false;
  }
  frame->setActive(false);
  return frame;
}

GameObject* node(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset) {
  GameObject* o = GameObject::create(name, parent->transform());
  o->addComponent<RectTransform>()->place(anchor, size, offset);
  return o;
}

GameObject* fill(const std::string& name, GameObject* parent) {
  GameObject* o = GameObject::create(name, parent->transform());
  o->addComponent<RectTransform>()->stretch();
  return o;
}

Image* card(GameObject* o, Color color, float radius) {
  auto* image = o->addComponent<Image>();
  image->color = color;
  image->cornerRadius = radius;
  return image;
}

GameObject* panel(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 offset, bool shown) {
  GameObject* p = node(name, parent, anchor, size, offset);
  card(p, kBacking, 22);
  p->setActive(shown);
  return p;
}

// Returns the dim rather than the panel, so hiding the result hides both. Callers reach the panel
// as child 0, so nothing may be put under the dim ahead of it.
GameObject* dialog(const std::string& name, GameObject* parent, Vector2 size) {
  GameObject* dim = fill(name, parent);
  card(dim, kDim, 0);
  panel("Panel", dim, {0.5f, 0.5f}, size);
  dim->setActive(false);
  return dim;
}

Text* text(const std::string& name, GameObject* parent, const std::string& content, Vector2 anchor, Vector2 size,
           Vector2 offset, int fontSize, TextAnchor align, bool bold) {
  auto* t = node(name, parent, anchor, size, offset)->addComponent<Text>(content);
  t->fontSize = fontSize;
  t->alignment = align;
  t->bold = bold;
  return t;
}

Text* heading(GameObject* panel, const std::string& title, int fontSize) {
  auto* rect = panel->getComponent<RectTransform>();
  // Leaves 24 units on either side: a panel 760 wide gets a title 712 wide. sizeDelta equals the
  // width only for a rect fixed to one anchor point, as node makes them, not for a stretched one.
  const float width = rect ? rect->sizeDelta.x - 48 : 600;
  return text("Heading", panel, title, {0.5f, 1}, {width, 64}, {0, -20}, fontSize, TextAnchor::MiddleCenter, true);
}

// Returns the widget it was called on, often a temporary in a chain, so keep the result by value;
// a reference would dangle once the statement ends.
const ButtonWidget& ButtonWidget::onClick(Object* target, const std::string& operation, Value argument) const {
  button->onClick.add(target, operation, std::move(argument));
  return *this;
}

const ButtonWidget& ButtonWidget::shows(GameObject* target, bool on) const { return onClick(target, "GameObject.SetActive", on); }

ButtonWidget button(const std::string& name, GameObject* parent, const std::string& label, Vector2 anchor, Vector2 size,
                    Vector2 offset, Look look, int fontSize) {
  ButtonWidget w;
  w.object = node(name, parent, anchor, size, offset);
  w.face = card(w.object, look == Look::Accent ? kAccent : kQuiet);
  w.button = w.object->addComponent<Button>();
  // The label is 8 units narrower than the face at each end, and with wrapping off a long caption
  // stays on one line.
  w.label = text("Label", w.object, label, {0.5f, 0.5f}, {size.x - 16, size.y}, {}, fontSize, TextAnchor::MiddleCenter,
                 look == Look::Accent);
  w.label->wrap = false;
  return w;
}

ButtonWidget captioned(const std::string& name, GameObject* parent, const std::string& caption, Vector2 anchor,
                       Vector2 size, Vector2 offset, Color face, int fontSize) {
  ButtonWidget w;
  w.object = node(name, parent, anchor, size, offset);
  w.face = card(w.object, face);
  w.button = w.object->addComponent<Button>();
  // Unlike the label in button, this one stretches with the face and needs no size of its own.
  w.label = fill("Label", w.object)->addComponent<Text>(caption);
  w.label->fontSize = fontSize;
  w.label->bold = true;
  return w;
}

Slider* slider(const std::string& name, GameObject* parent, Vector2 anchor, float width, Vector2 offset) {
  GameObject* o = node(name, parent, anchor, {width, 48}, offset);
  card(o, {1, 1, 1, 0.001f}, 0);  // the whole height takes the finger
  // Track and fill ignore presses so that these reach the strip behind them; the target stays 48
  // high although the track is only 10.
  GameObject* track = node("Track", o, {0.5f, 0.5f}, {width, 10});
  card(track, kQuiet, 5)->raycastTarget = false;
  GameObject* fillArea = fill("Fill Area", track);
  GameObject* fillRect = node("Fill", fillArea, {0, 0.5f}, {0, 10});
  card(fillRect, kAccent, 5)->raycastTarget = false;
  GameObject* handleArea = fill("Handle Area", track);
  GameObject* handle = node("Handle", handleArea, {0, 0.5f}, {36, 36});
  auto* face = card(handle, Color::white(), 18);
  auto* s = o->addComponent<Slider>();
  s->fillRect = fillRect->getComponent<RectTransform>();
  s->handleRect = handle->getComponent<RectTransform>();
  s->targetGraphic = face;
  return s;
}

// All parts scale with size. At 100 the shackle spans -12 to 48 vertically and the body -40 to 10,
// so the body overlaps the shackle's lower 22 units and hides where it ends.
GameObject* padlock(GameObject* parent, float size) {
  GameObject* lock = node("Padlock", parent, {0.5f, 0.5f}, {size, size});
  GameObject* shackle = node("Shackle", lock, {0.5f, 0.5f}, {size * 0.5f, size * 0.6f}, {0, size * 0.18f});
  card(shackle, kMuted, size * 0.25f)->raycastTarget = false;
  // The opening is painted, not cut out: it looks like a gap only on a face coloured kLocked.
  GameObject* hole = node("Hole", shackle, {0.5f, 0.5f}, {size * 0.26f, size * 0.4f}, {0, size * 0.04f});
  card(hole, kLocked, size * 0.13f)->raycastTarget = false;
  GameObject* body = node("Body", lock, {0.5f, 0.5f}, {size * 0.7f, size * 0.5f}, {0, -size * 0.15f});
  card(body, kMuted, size * 0.08f)->raycastTarget = false;
  return lock;
}

std::shared_ptr<Texture> starTexture() {
  static const std::shared_ptr<Texture> star = [] {
    constexpr int n = 128;
    // Everything starts as opaque white; the loop below rewrites only the alpha byte of each
    // pixel, which leaves the colour to the image's tint.
    std::vector<std::uint8_t> pixels(std::size_t(n) * n * 4, 255);
    // The outline: ten corners, the points (radius 0.95) and the notches (0.4) in turn, the
    // first point at the top; a pixel's cover is sampled 4 x 4 for the soft edge.
    std::vector<Vector2> corners;
    for (int i = 0; i < 10; ++i) {
      // Corners are 36 degrees apart. Sine for x and cosine for y put corner 0 at (0, 0.95) and
      // run clockwise.
      const float a = float(i) * Mathf::kPi / 5;
      const float r = i % 2 == 0 ? 0.95f : 0.4f;
      corners.push_back({r * std::sin(a), r * std::cos(a)});
    }
    auto inside = [&corners](float x, float y) {
      bool in = false;
      for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Vector2 a = corners[i], b = corners[j];
        // Even-odd test: each edge crossed to the right of the point flips the answer. The first
        // condition also skips horizontal edges, so the division never has a zero divisor, and
        // counts a corner shared by two edges correctly.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
      }
      return in;
    };
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            hits += inside((float(x) + (float(sx) + 0.5f) / 4) / n * 2 - 1, (float(y) + (float(sy) + 0.5f) / 4) / n * 2 - 1);
        // 16 hits give 255 and 8 give 127. Row 0 samples y near -1, the star's lower side, so rows
        // run from the bottom up.
        pixels[(std::size_t(y) * n + std::size_t(x)) * 4 + 3] = std::uint8_t(hits * 255 / 16);
      }
    auto texture = std::make_shared<Texture>(n, n, std::move(pixels));
    texture->setFilterMode(FilterMode::Bilinear);
    return texture;
  }();
  return star;
}

}  // namespace game::kit
