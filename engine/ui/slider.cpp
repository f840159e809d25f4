/*
 * Keeps a value in range, moves the fill and handle anchors to match it, and turns pointer
 * positions into values. A press or drag becomes a fraction in alongTrack(), then passes through
 * setNormalizedValue() to setValue(), which notifies listeners. The press sets grabOffset_, and
 * the drags that follow reuse it.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace engine {

namespace {
bool horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
bool reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
}  // namespace

float Slider::clamped(float v) const {
  // Takes the limits in either order: minValue 10 and maxValue 0 still clamp to 0..10.
  const float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  // NaN would otherwise get through the comparisons and never equal the stored value; infinities
  // also go to the low end.
  if (!std::isfinite(v)) v = lo;
  v = Mathf::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::setValueWithoutNotify(float v) { value = clamped(v); }

void Slider::setValue(float v) {
  const float next = clamped(v);
  // Compares after rounding, so with whole numbers a drag from 2.2 to 2.4 stays at 2 and is not
  // reported.
  if (next == value) return;
  value = next;
  // Done before the event, so listeners find the fill and handle already in place.
  syncVisuals();
  onValueChanged.invoke(value);
}

float Slider::normalizedValue() const { return Mathf::inverseLerp(minValue, maxValue, clamped(value)); }

void Slider::setNormalizedValue(float t) { setValue(Mathf::lerp(minValue, maxValue, Mathf::clamp01(t))); }

void Slider::syncVisuals() {
  value = clamped(value);
  const float t = normalizedValue();
  const bool across = horizontal(direction);
  const int axis = across ? 0 : 1;
  if (RectTransform* fill = fillRect.get()) {
    // Starting from a full stretch clears what another direction left behind. At 0.25 the fill
    // then spans 0..0.25, or 0.75..1 when reversed.
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    if (reversed(direction))
      fill->anchorMin[axis] = 1.0f - t;
    else
      fill->anchorMax[axis] = t;
  }
  if (RectTransform* handle = handleRect.get()) {
    handle->anchorMin = {0, 0};
    handle->anchorMax = {1, 1};
    const float at = reversed(direction) ? 1.0f - t : t;
    handle->anchorMin[axis] = handle->anchorMax[axis] = at;
  }
}

PointerEventMask Slider::handledPointerEvents() const {
  return Selectable::handledPointerEvents() | PointerEventKind::BeginDrag | PointerEventKind::Drag |
         PointerEventKind::EndDrag;
}

namespace {
// The track the value runs along, and how far along it a screen point lies (0..1, unclamped).
std::optional<float> alongTrack(const Slider& s, Vector2 screen) {
  // The handle's and fill's anchors are fractions of their parent's rect, so the pointer is
  // measured against that same rect.
  const GameObject* track = s.gameObject();
  if (RectTransform* h = s.handleRect.get(); h && h->gameObject()->parentObject())
    track = h->gameObject()->parentObject();
  else if (RectTransform* f = s.fillRect.get(); f && f->gameObject()->parentObject())
    track = f->gameObject()->parentObject();
  auto frame = track->getComponent<RectTransform>() ? track->getComponent<RectTransform>()->frame() : std::nullopt;
  if (!frame) return std::nullopt;
  const Vector2 p = frame->toLocal(screen);
  const Rect& r = frame->local;
  const bool across = horizontal(s.direction);
  const float length = across ? r.width : r.height;
  if (length <= 0) return std::nullopt;
  const float t = across ? (p.x - r.x) / length : (p.y - r.y) / length;
  return reversed(s.direction) ? 1.0f - t : t;
}
}  // namespace

void Slider::onPointerDown(const PointerEventData& e) {
  // Counted even when not interactable, so the matching release finds its press.
  Selectable::onPointerDown(e);
  if (!isInteractable()) return;
  grabOffset_ = 0;
  if (RectTransform* handle = handleRect.get()) {
    auto frame = handle->frame();
    auto at = alongTrack(*this, e.position);
    // With the handle at 0.50 and the press at 0.53 the offset is -0.03, so the value stays at
    // 0.50. A press off the handle keeps 0 and jumps to the pointer.
    if (frame && at && frame->contains(e.position)) grabOffset_ = normalizedValue() - *at;
  }
  setFromPointer(e.position);
}

void Slider::onDrag(const PointerEventData& e) {
  if (isInteractable()) setFromPointer(e.position);
}

void Slider::setFromPointer(Vector2 screen) {
  if (auto at = alongTrack(*this, screen)) setNormalizedValue(*at + grabOffset_);
}

VELKARO_REGISTER(Slider) {
  r.field("value", &Slider::value);
  r.field("minValue", &Slider::minValue);
  r.field("maxValue", &Slider::maxValue);
  r.field("wholeNumbers", &Slider::wholeNumbers);
  r.field("interactable", static_cast<bool Slider::*>(&Slider::interactable));
  r.op("SetValue", &Slider::setValue);
}

}  // namespace engine
