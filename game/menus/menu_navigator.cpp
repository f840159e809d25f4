/*
 * Lets the arrow keys, Tab, Return and a gamepad work the menu's widgets. update turns key presses
 * into a new focus, a slider step or a press; lateUpdate handles the back key, drops a focus that
 * is no longer usable and places the highlight. Both rely on candidates, which lists the usable
 * widgets of the first active panel in reading order. keyboardUsed_ tells whether keys or the
 * pointer came last and decides if the highlight shows.
 */
#include "game/menus/menu_navigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace game {

namespace {

using engine::KeyCode;

// May be null, so callers test it.
engine::UiSystem* widgets() { return engine::Engine::current().service<engine::UiSystem>(); }

std::optional<engine::Rect> rectOf(const engine::Selectable& s) { return engine::screenRectOf(*s.gameObject()); }

engine::Vector2 centre(const engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Not covered: what the pointer would hit at its centre is the widget or a part of it.
bool uncovered(const engine::Selectable& s, const engine::Rect& r) {
  engine::UiSystem* ui = widgets();
  if (!ui) return true;
  // Climbs from the object hit to its parents, so a label inside a button counts as the button,
  // while a dialog lying over it does not.
  for (engine::GameObject* hit = ui->raycast(centre(r)); hit; hit = hit->parentObject())
    if (hit == s.gameObject()) return true;
  return false;
}

bool anyDown(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys)
    if (engine::Input::getKeyDown(k)) return true;
  return false;
}

}  // namespace

int MenuNavigator::currentPanel() const {
  // The first active panel wins, so a panel that opens over another must stand before it in the
  // list.
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (panels[i] && panels[i]->activeInHierarchy()) return int(i);
  return -1;
}

std::vector<engine::Selectable*> MenuNavigator::candidates() const {
  std::vector<std::pair<engine::Rect, engine::Selectable*>> found;
  const int panel = currentPanel();
  if (panel < 0) return {};
  for (engine::Selectable* s : panels[std::size_t(panel)]->getComponentsInChildren<engine::Selectable>()) {
    if (!s->isActiveAndEnabled() || !s->isInteractable()) continue;
    auto r = rectOf(*s);
    if (r && uncovered(*s, *r)) found.push_back({*r, s});
  }
  // Reading order: rows from the top (within half a row), then left to right.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    // Compares top edges, y growing upwards. With widgets 40 high, tops at 500 and 485 differ by
    // 15, within 20, so they share a row and x decides; tops at 500 and 470 make two rows.
    const float ay = a.first.y + a.first.height, by = b.first.y + b.first.height;
    if (std::fabs(ay - by) > std::min(a.first.height, b.first.height) / 2) return ay > by;
    return a.first.x < b.first.x;
  });
  std::vector<engine::Selectable*> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

void MenuNavigator::move(engine::Vector2 direction) {
  const auto all = candidates();
  if (all.empty()) return;
  engine::Selectable* now = focused.get();
  const auto from = now ? rectOf(*now) : std::nullopt;
  // With no focus, or one that is no longer usable, any direction just picks the first widget.
  if (!from || std::find(all.begin(), all.end(), now) == all.end()) {
    focused = all.front();
    return;
  }
  const engine::Vector2 here = centre(*from);
  engine::Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (engine::Selectable* s : all) {
    if (s == now) continue;
    const engine::Vector2 d = centre(*rectOf(*s)) - here;
    const float along = d.x * direction.x + d.y * direction.y;
    // Only widgets more than one unit ahead count; a zero direction gives 0 for all of them and so
    // leaves a valid focus alone.
    if (along <= 1) continue;
    const float across = std::fabs(d.x * direction.y - d.y * direction.x);
    // Sideways distance counts double, which favours widgets in line. Moving right, one at (100,
    // 0) from here scores 100 and beats a nearer one at (40, 40), which scores 40 + 80 = 120.
    const float score = along + 2 * across;
    if (score < bestScore) bestScore = score, best = s;
  }
  if (best) focused = best;
}

void MenuNavigator::press() {
  engine::Selectable* s = focused.get();
  if (!s) return;
  // Other widgets do not react; a slider is worked with left and right instead.
  if (auto* button = dynamic_cast<engine::Button*>(s)) button->press();
  else if (auto* field = dynamic_cast<engine::InputField*>(s)) field->activate();
}

void MenuNavigator::update() {
  if (engine::Input::getMouseButtonDown(0) || engine::Input::touchCount() > 0) keyboardUsed_ = false;
  // A text field being edited keeps the keys to itself. The pointer test comes first, so a click
  // hides the highlight even then.
  if (paused || (widgets() && widgets()->focusedField())) return;
  auto* slider = dynamic_cast<engine::Slider*>(focused.get());
  const bool left = anyDown({KeyCode::LeftArrow, KeyCode::GamepadDpadLeft});
  const bool right = anyDown({KeyCode::RightArrow, KeyCode::GamepadDpadRight});
  bool used = true;
  // One step is a tenth of the range: 0.5 on a 0..1 slider becomes 0.6. Up and down still move the
  // focus away.
  if (slider && (left || right)) slider->setValue(slider->value + (right ? 0.1f : -0.1f) * (slider->maxValue - slider->minValue));
  else if (left) move({-1, 0});
  else if (right) move({1, 0});
  else if (anyDown({KeyCode::UpArrow, KeyCode::GamepadDpadUp})) move({0, 1});
  else if (anyDown({KeyCode::DownArrow, KeyCode::GamepadDpadDown})) move({0, -1});
  else if (anyDown({KeyCode::Tab})) {
    const auto all = candidates();
    auto at = std::find(all.begin(), all.end(), focused.get());
    // Tab follows reading order, wraps from the last widget to the first, and starts at the first
    // without a focus.
    if (!all.empty()) focused = at == all.end() || at + 1 == all.end() ? all.front() : *(at + 1);
  } else if (anyDown({KeyCode::Return, KeyCode::KeypadEnter, KeyCode::Space, KeyCode::GamepadA})) {
    // After pointer use the highlight is hidden, so the first Return only brings it up, on the old
    // focus or the first widget; the next one presses.
    if (keyboardUsed_ && focused) press();
    else move({0, 0});
  } else used = false;
  if (used) keyboardUsed_ = true;
}

void MenuNavigator::lateUpdate() {
  if (!paused && engine::Input::backPressed()) {
    const int panel = currentPanel();
    // backButtons runs parallel to panels and may be shorter or hold empty entries; such panels
    // ignore the back key here.
    if (panel >= 0 && std::size_t(panel) < backButtons.size())
      if (engine::Button* back = backButtons[std::size_t(panel)].get(); back && back->isActiveAndEnabled()) back->press();
  }
  // Listed after the back button has acted, since that may have closed the panel that held the
  // focus.
  const auto all = candidates();
  if (focused && std::find(all.begin(), all.end(), focused.get()) == all.end()) focused = nullptr;
  showHighlight();
}

void MenuNavigator::showHighlight() {
  if (!highlight) return;
  const auto r = focused && keyboardUsed_ ? rectOf(*focused) : std::nullopt;
  highlight->setActive(r.has_value());
  if (!r) return;
  // The frame's canvas counts in pixels, so the widget's screen rect places it as it is.
  auto* rect = highlight->getComponent<engine::RectTransform>();
  // With anchors and pivot at the lower left, the position is the frame's corner. A widget at
  // (100, 50) sized 200 x 40 gets a frame at (94, 44) sized 212 x 52, a margin of 6 on each side.
  rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
  rect->anchoredPosition = {r->x - 6, r->y - 6};
  rect->sizeDelta = {r->width + 12, r->height + 12};
}

VELKARO_REGISTER(MenuNavigator) {
  r.field("panels", &MenuNavigator::panels);
  r.field("backButtons", &MenuNavigator::backButtons);
  r.field("highlight", &MenuNavigator::highlight);
  r.field("focused", &MenuNavigator::focused);
  r.op("move", &MenuNavigator::move);
}

}  // namespace game
